/*
 * Takes score text through parsing, arranging and rendering, then reads both finished streams back
 * to compare their waits with each other and the OPL-2 pass length with the rendered one, and only
 * then emits the C++ source.
 */
#include "compile.h"

#include "arrange.h"
#include "emit.h"
#include "score.h"

namespace song {

CompiledSong compile_song(const std::string &text, const std::string &file,
                          const std::string &symbol) {
  Score score = parse_score(text, file);
  Arrangement arrangement = arrange(score);
  CompiledSong out;
  out.title = score.title;
  out.streams = render(score, arrangement);
  try {
    out.opl = check_opl_stream(out.streams.opl.bytes());
    out.midi = check_midi_stream(out.streams.midi.bytes());
  } catch (const SongError &e) {
    // The stream checkers see only bytes, so the score's file name is added here.
    throw SongError(file + ": " + e.what());
  }
  if (out.opl.waits != out.midi.waits)
    throw SongError(file + ": error: the two renditions do not share their waits");
  if (out.opl.pass_ticks != out.streams.pass_ticks)
    throw SongError(file + ": error: a pass lasts " + std::to_string(out.opl.pass_ticks) +
                    " ticks, the score " + std::to_string(out.streams.pass_ticks));
  out.cpp = emit_cpp(symbol, score.title, file, out.streams);
  return out;
}

}  // namespace song
