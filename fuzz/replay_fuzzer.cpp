// Recordings: what --replay does with a file's bytes, in-process: the header's
// checks, the event stream's inflating and walking, the end, and the replay
// of whatever passes them on the headless virtual PC. The first byte says
// how the rest becomes the file, so that most inputs get past the checks
// that a random file never passes:
//   0  the file itself
//   1  this build's header, then the rest as the zlib stream
//   2  this build's header, then the rest deflated (events and end)
//   3  this build's header, then the rest deflated with an end after it
// A replay may end as the program does, at its time limit or as one that
// went another way; anything else aborts.
#include <stdint.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/in_process_run.h"
#include "targets/host/session/session_codec.h"
#include "targets/host/session_files/session_replay.h"

namespace {

constexpr uint64_t LongestRunMs = 30000;

std::vector<uint8_t> header() {
  VirtualPcConfig pc;
  pc.lpt_base[0] = 0x378;
  const auto bytes = session::header(pc, session::Recorder::Headless);
  return {bytes.begin(), bytes.end()};
}

void deflate_into(std::vector<uint8_t> &out, const std::vector<uint8_t> &in) {
  uLongf size = compressBound(static_cast<uLong>(in.size()));
  const size_t at = out.size();
  out.resize(at + size);
  compress(out.data() + at, &size, in.data(), static_cast<uLong>(in.size()));
  out.resize(at + size);
}

// An end that the loader takes: exit code 0, a length no key or clock
// reading before it passes, a state, a picture.
void append_end(std::vector<uint8_t> &events) {
  static const uint8_t picture[session::PictureBytes + session::DacBytes] = {};
  session::EventWriter(events).write(session::End{0,
                                                  session::MaxSessionMs,
                                                  {reinterpret_cast<const uint8_t *>("{}"), 2},
                                                  {picture, session::PictureBytes},
                                                  {picture, session::DacBytes}});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  const std::vector<uint8_t> rest(data + 1, data + size);
  std::vector<uint8_t> file;
  switch (data[0] % 4) {
    case 0:
      file = rest;
      break;
    case 1:
      file = header();
      file.insert(file.end(), rest.begin(), rest.end());
      break;
    case 2:
      file = header();
      deflate_into(file, rest);
      break;
    default: {
      std::vector<uint8_t> events = rest;
      append_end(events);
      file = header();
      deflate_into(file, events);
    }
  }
  SessionReplay replay;
  std::string error;
  if (!replay.load(file.data(), file.size(), "the input", error)) return 0;
  // The high score of the last run stays out of this one.
  unlink("krambolo.hig");
  HeadlessOptions options;
  options.until_us = LongestRunMs * 1000;
  const int code = replay_in_process(options, replay);
  if (code != 0 && code != 1 && code != 3 && code != 124) {
    std::fprintf(stderr, "replay: exit code %d\n", code);
    std::abort();
  }
  return 0;
}
