/*
 * Turns timed sound events into samples and writes them in chunks behind a WAV header. Events and
 * advance() push rendering forward, and finish() renders the rest and fills in the size, so it
 * comes last.
 */
#include "targets/headless/wav_stream.h"

#include <algorithm>

namespace {

constexpr size_t ChunkFrames = 4096;

}  // namespace

WavStream::WavStream(std::FILE *file, const SoundRendererConfig &config)
    : file_(file), renderer_(config), buffer_(ChunkFrames * 2) {
  uint8_t header[WavHeaderBytes];
  // Reserves the header's place with size 0 until the length is known.
  make_wav_header(header, 0);
  write_failed_ = std::fwrite(header, 1, sizeof header, file_) != sizeof header;
}

void WavStream::sound_event(const SoundEvent &event) {
  advance(event.time_us);
  renderer_.sound_event(event);
}

void WavStream::advance(uint64_t time_us) {
  const uint64_t target = frame_of(time_us);
  // With 10000 frames rendered, a target of 14095 waits and 14096 renders.
  if (target >= renderer_.frames_rendered() + ChunkFrames) render_until(target);
}

void WavStream::render_until(uint64_t frame) {
  while (renderer_.frames_rendered() < frame) {
    // The last chunk may be short: 10000 frames go out as 4096, 4096 and 1808.
    const size_t n =
        static_cast<size_t>(std::min<uint64_t>(ChunkFrames, frame - renderer_.frames_rendered()));
    renderer_.render(buffer_.data(), n);
    // WAV samples are little-endian, as this host's are.
    if (std::fwrite(buffer_.data(), 4, n, file_) != n) write_failed_ = true;
  }
}

bool WavStream::finish(uint64_t end_us) {
  const uint64_t frames = frame_of(end_us);
  render_until(frames);
  uint8_t header[WavHeaderBytes];
  // A run longer than the 4 GB a WAV can hold keeps a capped size field.
  make_wav_header(header, static_cast<uint32_t>(std::min<uint64_t>(frames * 4, 0xFFFFFFFFu - 36)));
  bool ok = !write_failed_ && std::fseek(file_, 0, SEEK_SET) == 0 &&
            std::fwrite(header, 1, sizeof header, file_) == sizeof header;
  // Flushes even after an earlier failure, which ok still reports.
  return std::fflush(file_) == 0 && ok;
}
