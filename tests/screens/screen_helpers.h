// Looking at the TestPlatform's screen from the screen tests.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_folder.h"
#include "support/test_platform.h"

// True when every ink pixel of text drawn at (x, y) has the colour: the text
// stands there, drawn last in that colour.
bool text_drawn(int x, int y, const std::string &text, uint8_t colour);

// Non-zero pixels in the rectangle.
int lit_pixels(int x, int y, int width, int height);

// Writes the framebuffer through the DAC as a PPM image when the environment
// names a folder in KRAMBOLO_SCREEN_DUMPS; does nothing otherwise.
void dump_screen(const std::string &name);

// Keeps the current directory of a test in a fresh temporary folder.
class TempDirectory {
 public:
  TempDirectory();
  ~TempDirectory();
  std::string path() const { return folder_.path().string(); }

 private:
  std::string previous_;
  TempFolder folder_;
};

// A TestPlatform whose keys arrive at given clock readings. Every key_ready
// costs a millisecond, so a screen that only polls for a key still moves the
// clock on. Installs itself for its lifetime; records each video mode change
// with the number of port accesses before it.
class PacedKeysPlatform : public TestPlatform {
 public:
  PacedKeysPlatform();
  ~PacedKeysPlatform() override;
  void add_key(uint32_t at, KeyCode key);
  uint16_t key_ready() override;
  KeyCode read_key() override;
  void set_video_mode(uint8_t mode) override;

  std::deque<std::pair<uint32_t, KeyCode>> paced;
  std::vector<std::pair<int, size_t>> mode_changes;

 private:
  void release_due_keys();
};
