#include "platform/headless/wav_stream.h"

#include <algorithm>

namespace {

constexpr size_t kChunkFrames = 4096;
constexpr uint32_t kHeaderBytes = 44;

void put_u16(uint8_t *p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void put_u32(uint8_t *p, uint32_t v) {
  put_u16(p, v & 0xFFFF);
  put_u16(p + 2, v >> 16);
}

// A canonical 44-byte header for 16-bit stereo PCM; the sizes are filled in
// at the end, when they are known.
void make_header(uint8_t *h, uint32_t data_bytes) {
  std::copy_n("RIFF", 4, h);
  put_u32(h + 4, 36 + data_bytes);
  std::copy_n("WAVEfmt ", 8, h + 8);
  put_u32(h + 16, 16);
  put_u16(h + 20, 1);  // PCM
  put_u16(h + 22, 2);  // channels
  put_u32(h + 24, kSampleRate);
  put_u32(h + 28, kSampleRate * 4);
  put_u16(h + 32, 4);   // bytes per frame
  put_u16(h + 34, 16);  // bits per sample
  std::copy_n("data", 4, h + 36);
  put_u32(h + 40, data_bytes);
}

}  // namespace

WavStream::WavStream(std::FILE *file, const SoundRendererConfig &config)
    : file_(file), renderer_(config), buffer_(kChunkFrames * 2) {
  uint8_t header[kHeaderBytes];
  make_header(header, 0);
  write_failed_ = std::fwrite(header, 1, sizeof header, file_) != sizeof header;
}

WavStream::~WavStream() {
  if (file_) std::fclose(file_);
}

void WavStream::sound_event(const SoundEvent &event) {
  advance(event.time_us);
  renderer_.sound_event(event);
}

void WavStream::advance(uint64_t time_us) {
  const uint64_t target = frame_of(time_us);
  if (target >= renderer_.frames_rendered() + kChunkFrames) render_until(target);
}

void WavStream::render_until(uint64_t frame) {
  while (renderer_.frames_rendered() < frame) {
    const size_t n =
        static_cast<size_t>(std::min<uint64_t>(kChunkFrames, frame - renderer_.frames_rendered()));
    renderer_.render(buffer_.data(), n);
    // WAV samples are little-endian, as this host's are.
    if (std::fwrite(buffer_.data(), 4, n, file_) != n) write_failed_ = true;
  }
}

bool WavStream::finish(uint64_t end_us) {
  const uint64_t frames = frame_of(end_us);
  render_until(frames);
  uint8_t header[kHeaderBytes];
  // A run longer than the 4 GB a WAV can hold keeps a capped size field.
  make_header(header, static_cast<uint32_t>(std::min<uint64_t>(frames * 4, 0xFFFFFFFFu - 36)));
  bool ok = !write_failed_ && std::fseek(file_, 0, SEEK_SET) == 0 &&
            std::fwrite(header, 1, sizeof header, file_) == sizeof header;
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  return ok;
}
