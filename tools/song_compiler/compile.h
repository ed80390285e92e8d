// The whole compiler as one call, so that tests can run it on score text.
#pragma once

#include <string>

#include "check.h"
#include "render.h"

namespace song {

struct CompiledSong {
  std::string title;
  SongStreams streams;
  StreamFacts opl;
  StreamFacts midi;
  std::string cpp;  // the generated source
};

// Throws SongError on any fault of the score or of the streams made from it.
CompiledSong compile_song(const std::string &text, const std::string &file,
                          const std::string &symbol);

}  // namespace song
