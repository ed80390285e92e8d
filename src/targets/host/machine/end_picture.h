// The picture a run ends with: the screen as the program last showed it
// (at a frame or a key), kept from the moment the program goes back to text
// mode, since it clears the screen just before. The headless target's end:
// shot and the end of a recording both take it, from the one kept where
// the machine interface's calls are dispatched (host_platform.h).
#pragma once

#include <cstdint>
#include <memory>

#include "targets/host/machine/vga_screen.h"

class EndPicture {
 public:
  // Kept only once someone wants it: until then it is the screen as it
  // stands, and costs no copy.
  void want() {
    if (!kept_) kept_ = std::make_unique<VgaScreen>();
  }
  // A new run: nothing shown yet, in the graphics mode.
  void begin() {
    text_mode_ = false;
    if (kept_) *kept_ = VgaScreen{};
  }

  // At every frame and key: what the player sees now.
  void remember(const VgaScreen &now) {
    if (kept_ && !text_mode_) *kept_ = now;
  }
  void video_mode(uint8_t mode) { text_mode_ = mode != 0x13; }

  // The screen as it stands, or the one remembered once the program has
  // cleared it on its way out.
  const VgaScreen &shown(const VgaScreen &now) const { return text_mode_ && kept_ ? *kept_ : now; }

 private:
  bool text_mode_ = false;
  std::unique_ptr<VgaScreen> kept_;
};
