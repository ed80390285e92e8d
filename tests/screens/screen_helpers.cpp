/*
 * Reads the 320 by 200 framebuffer back as text, pixel counts or an image, and changes
 * process-wide state for the lifetime of two helper classes. The readers go through
 * host_platform(), so they see whichever platform is installed at the time. Paced keys wait in
 * their own queue until ticks reaches their time, then pass to the base class, which does the
 * actual reading.
 */
#include "screen_helpers.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "gfx/font8x8.h"
#include "support/test_platform.h"

bool text_drawn(int x, int y, const std::string &text, uint8_t colour) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto code = static_cast<unsigned char>(text[i]);
    // A character outside the font is not compared but still takes up its 8-pixel cell.
    if (code < FontFirstCode || code > FontLastCode) continue;
    const FontGlyph &glyph = Font8x8[code - FontFirstCode];
    for (int j = 0; j < 8; ++j)
      for (int k = 0; k < 8; ++k) {
        const int px = x + 8 * static_cast<int>(i) + j;
        const int py = y + k;
        if (px >= 320 || py >= 200) continue;
        // Glyphs are stored by column, with bit k for row k from the top. Only ink is compared, so
        // the background may have any colour.
        if ((glyph.columns[j] >> k & 1) && host_platform().screen().pixels[py * 320 + px] != colour)
          return false;
      }
  }
  return true;
}

// The rectangle is not clipped, so it must lie inside the screen.
int lit_pixels(int x, int y, int width, int height) {
  int count = 0;
  for (int py = y; py < y + height; ++py)
    for (int px = x; px < x + width; ++px)
      count += host_platform().screen().pixels[py * 320 + px] != 0;
  return count;
}

void dump_screen(const std::string &name) {
  const char *folder = std::getenv("KRAMBOLO_SCREEN_DUMPS");
  if (folder == nullptr) return;
  const std::string path = std::string(folder) + "/" + name + ".ppm";
  FILE *out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return;
  std::fprintf(out, "P6\n320 200\n255\n");
  HostPlatform &platform = host_platform();
  for (int i = 0; i < 320 * 200; ++i) {
    const uint8_t *rgb = platform.screen().dac[platform.screen().pixels[i]];
    for (int c = 0; c < 3; ++c) std::fputc(widen_dac_component(rgb[c]), out);
  }
  std::fclose(out);
}

// previous_ is declared before folder_, so it holds the old directory before the folder is made.
TempDirectory::TempDirectory() : previous_(std::filesystem::current_path().string()) {
  std::filesystem::current_path(folder_.path());
}

// This body runs before folder_ is destroyed, so the process has already left the folder by then.
TempDirectory::~TempDirectory() { std::filesystem::current_path(previous_); }

// Keys must be added in order of time, because only the front one is tested for being due.
void PacedKeysPlatform::add_key(uint32_t at, KeyCode key) { paced.emplace_back(at, key); }

void PacedKeysPlatform::release_due_keys() {
  while (!paced.empty() && paced.front().first <= ticks) {
    keys.push_back(paced.front().second);
    paced.pop_front();
  }
}

uint16_t PacedKeysPlatform::key_ready() {
  ticks += 1;
  release_due_keys();
  return TestPlatform::key_ready();
}

// Waiting for a key moves the clock on to it.
KeyCode PacedKeysPlatform::read_key() {
  // Keys already released are read first, without moving the clock. With none left, ticks at 40
  // and the next key at 100, the clock jumps to 100.
  if (keys.empty() && !paced.empty() && ticks < paced.front().first) ticks = paced.front().first;
  release_due_keys();
  return TestPlatform::read_key();
}

void PacedKeysPlatform::set_video_mode(uint8_t mode) {
  TestPlatform::set_video_mode(mode);
  mode_changes.emplace_back(mode, ports.size());
}

PacedKeysPlatform::PacedKeysPlatform() { install_host_platform(this); }
PacedKeysPlatform::~PacedKeysPlatform() { install_host_platform(&test_platform()); }
