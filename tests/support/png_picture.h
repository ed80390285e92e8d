// An 8-bit indexed PNG as the headless target's shots write it: the indices
// and the palette exactly as stored.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;   // palette indices, row-major
  std::vector<uint8_t> palette;  // 3 bytes per entry
  uint8_t at(int x, int y) const { return pixels.at(static_cast<size_t>(y * width + x)); }
  // The 8-bit red, green and blue of palette entry i.
  uint32_t rgb(int i) const;
};

// Throws std::runtime_error unless the file is an 8-bit indexed PNG.
Picture read_png(const std::filesystem::path &path);
