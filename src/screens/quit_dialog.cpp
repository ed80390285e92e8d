/*
 * Draws a yes/no question once over a full-screen backdrop, then polls the keyboard until an
 * answer comes, while a 50-tick timer moves the palette phase so that the still picture keeps
 * changing colour.
 */
#include "screens/quit_dialog.h"

#include <stdint.h>

#include "gfx/backdrop.h"
#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "gfx/text.h"
#include "platform/interval_timer.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "settings/settings.h"

namespace {

void draw_dialog(const char *message, uint16_t kind) {
  const int16_t n = static_cast<int16_t>(text_length(message));
  // Eight pixels per character centre both parts on x = 160: with n = 10 the box runs from 110 for
  // 100 pixels and the text from 120 for 80, leaving 10 pixels at either side.
  fill_backdrop(0, 0, 320, 200, kind, ShadeBright);
  draw_corners(0, 8, 0);
  fill_backdrop(static_cast<int16_t>(150 - 4 * n), 80, static_cast<int16_t>(8 * n + 20), 40, kind,
                ShadeDim);
  draw_text(static_cast<int16_t>(160 - 4 * n), 90, message, 9);
  // Both shadows first, then both answers, each shadow on its outer side.
  draw_text(121, 104, "[Y]es", 5);
  draw_text(169, 104, "[N]o", 6);
  draw_text(120, 104, "[Y]es", 1);
  draw_text(170, 104, "[N]o", 2);
}

}  // namespace

bool confirm_quit(const char *message) {
  uint16_t phase = 0;
  IntervalTimer phase_timer(50);
  uint32_t last = read_ticks();
  // Rings is asked for on SpeedMedium too; the backdrop code swaps it there.
  const uint16_t kind = settings.machine_speed == SpeedSlow ? Flat : Rings;
  draw_dialog(message, kind);

  for (;;) {
    const uint32_t now = read_ticks();
    phase_timer.add(now - last);
    last = now;
    while (phase_timer.fire()) ++phase;

    // read_key blocks, so it is called only once a key is waiting; otherwise the palette would
    // stop.
    if (key_ready()) {
      const KeyCode key = read_key();
      if (key == 'Y' || key == 'y') return true;
      if (key == 'N' || key == 'n' || is_quit_key(key)) return false;
    }

    wait_retrace();
    cycle_palette(phase);
  }
}
