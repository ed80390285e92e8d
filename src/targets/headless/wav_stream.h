// The sound of a headless run, rendered against virtual time and streamed to
// a WAV file as it goes, so a long run never holds its whole recording.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "virtual_pc/sound_renderer.h"
#include "virtual_pc/wav_header.h"

class WavStream : public SoundEventSink {
 public:
  // Writes into file (open for writing, seekable, closed by its owner).
  WavStream(std::FILE *file, const SoundRendererConfig &config);
  ~WavStream() override = default;
  WavStream(const WavStream &) = delete;
  WavStream &operator=(const WavStream &) = delete;

  const SoundRenderer &renderer() const { return renderer_; }

  void sound_event(const SoundEvent &event) override;
  // No event will come before time_us: renders what lies wholly before it
  // once enough has gathered to be worth a call.
  void advance(uint64_t time_us);
  // Renders up to end_us and completes the header (the file flushed, not
  // closed). False on a write error.
  bool finish(uint64_t end_us);

 private:
  void render_until(uint64_t frame);

  std::FILE *file_;
  SoundRenderer renderer_;
  std::vector<int16_t> buffer_;
  bool write_failed_ = false;
};
