// Writes 16-bit stereo PCM at 48 kHz as a canonical 44-byte-header WAV.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/virtual_pc/sound_renderer.h"

inline bool write_wav(const char *path, const std::vector<int16_t> &stereo) {
  const uint32_t data = static_cast<uint32_t>(stereo.size() * 2);
  // Everything little-endian, as WAV wants, whatever the host.
  std::vector<uint8_t> bytes(44 + data);
  uint8_t *p = bytes.data();
  auto u16 = [&p](uint32_t v) {
    *p++ = static_cast<uint8_t>(v);
    *p++ = static_cast<uint8_t>(v >> 8);
  };
  auto u32 = [&u16](uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  auto tag = [&p](const char *t) {
    std::memcpy(p, t, 4);
    p += 4;
  };
  tag("RIFF");
  u32(36 + data);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(1);  // PCM
  u16(2);  // channels
  u32(kSampleRate);
  u32(kSampleRate * 4);
  u16(4);   // bytes per frame
  u16(16);  // bits per sample
  tag("data");
  u32(data);
  for (int16_t s : stereo) u16(static_cast<uint16_t>(s));

  std::FILE *f = std::fopen(path, "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}
