// The picture a run ends with: the screen as the program last showed it
// (at a frame or a key), kept from the moment the program goes back to text
// mode, since it clears the screen just before. The headless target's end:
// shot and the end of a recording both take it.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

class EndPicture {
 public:
  explicit EndPicture(bool wanted) : wanted_(wanted) {
    if (wanted) pixels_.assign(320 * 200, 0);
  }

  // At every frame and key: what the player sees now.
  void remember(const uint8_t *pixels, const uint8_t (*dac)[3]) {
    if (!wanted_ || text_mode_) return;
    std::memcpy(pixels_.data(), pixels, pixels_.size());
    std::memcpy(dac_, dac, sizeof dac_);
  }
  void video_mode(uint8_t mode) { text_mode_ = mode != 0x13; }

  // The screen as it stands, or the one remembered once the program has
  // cleared it on its way out.
  const uint8_t *pixels(const uint8_t *now) const { return text_mode_ ? pixels_.data() : now; }
  const uint8_t (*dac(const uint8_t (*now)[3]) const)[3] { return text_mode_ ? dac_ : now; }

 private:
  bool wanted_;
  bool text_mode_ = false;
  std::vector<uint8_t> pixels_;
  uint8_t dac_[256][3] = {};
};
