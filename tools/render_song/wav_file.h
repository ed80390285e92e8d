// Writes 16-bit stereo PCM at 48 kHz as a canonical 44-byte-header WAV.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "virtual_pc/wav_header.h"

inline bool write_wav(const char *path, const std::vector<int16_t> &stereo) {
  const uint32_t data = static_cast<uint32_t>(stereo.size() * 2);
  std::vector<uint8_t> bytes(WavHeaderBytes + data);
  make_wav_header(bytes.data(), data);
  // Samples little-endian too, whatever the host.
  uint8_t *p = bytes.data() + WavHeaderBytes;
  for (int16_t s : stereo) {
    *p++ = static_cast<uint8_t>(s);
    *p++ = static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8);
  }

  std::FILE *f = std::fopen(path, "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}
