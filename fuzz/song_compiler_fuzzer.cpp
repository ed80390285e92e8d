// The song compiler: any score source gives either streams that keep every
// invariant of the song format (read back by a walker written apart from
// the compiler's own checks) or an error that names the score's line.
#include <stdint.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "compile.h"
#include "songs/song_stream_walk.h"

namespace {

[[noreturn]] void broken(const std::string &what) {
  std::fprintf(stderr, "song_compiler: %s\n", what.c_str());
  std::abort();
}

// "fuzz.score:<line>: ..." with a line from 1 on.
bool names_a_line(const std::string &message) {
  const std::string prefix = "fuzz.score:";
  if (message.compare(0, prefix.size(), prefix) != 0) return false;
  size_t i = prefix.size();
  if (i >= message.size() || message[i] < '1' || message[i] > '9') return false;
  while (i < message.size() && message[i] >= '0' && message[i] <= '9') ++i;
  return i < message.size() && message[i] == ':';
}

WalkResult walk(const std::vector<uint8_t> &bytes, bool opl) {
  if (bytes.size() > 0xFFFF) broken("a stream longer than its 16-bit length");
  const SongStream stream = {bytes.data(), static_cast<uint16_t>(bytes.size())};
  WalkResult result = opl ? walk_opl(stream) : walk_midi(stream);
  if (!result.fault.empty()) broken(std::string(opl ? "OPL-2" : "MIDI") + ": " + result.fault);
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string text(reinterpret_cast<const char *>(data), size);
  try {
    const song::CompiledSong compiled = song::compile_song(text, "fuzz.score", "song_fuzz");
    const WalkResult opl = walk(compiled.streams.opl.bytes(), true);
    const WalkResult midi = walk(compiled.streams.midi.bytes(), false);
    // The two renditions keep time together: the same waits in order.
    if (opl.waits != midi.waits) broken("the renditions' waits differ");
  } catch (const song::SongError &e) {
    if (!names_a_line(e.what())) broken(std::string("an error without its line: ") + e.what());
  }
  return 0;
}
