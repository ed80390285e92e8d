// The canonical 44-byte WAV header for the renderer's output: 16-bit stereo
// PCM at 48 kHz, every field little-endian whatever the host.
#pragma once

#include <cstdint>
#include <cstring>

#include "virtual_pc/sound_renderer.h"

inline constexpr uint32_t WavHeaderBytes = 44;

inline void make_wav_header(uint8_t *h, uint32_t data_bytes) {
  auto u16 = [](uint8_t *p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
  };
  auto u32 = [&u16](uint8_t *p, uint32_t v) {
    u16(p, v & 0xFFFF);
    u16(p + 2, v >> 16);
  };
  std::memcpy(h, "RIFF", 4);
  u32(h + 4, 36 + data_bytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  u32(h + 16, 16);
  u16(h + 20, 1);  // PCM
  u16(h + 22, 2);  // channels
  u32(h + 24, SampleRate);
  u32(h + 28, SampleRate * 4);
  u16(h + 32, 4);   // bytes per frame
  u16(h + 34, 16);  // bits per sample
  std::memcpy(h + 36, "data", 4);
  u32(h + 40, data_bytes);
}
