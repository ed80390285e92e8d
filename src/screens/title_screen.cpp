/*
 * Runs the title screen as one loop driven by elapsed time. The texts are drawn once beforehand;
 * after that each pass feeds the same elapsed ticks to five timers, which move the scroll, theme,
 * block pattern, palette phase and drum beat independently. Then a waiting key is handled, the
 * block fields are drawn and the palette is cycled. The theme index and drum step live outside the
 * function and carry over to a later visit.
 */
#include "screens/title_screen.h"

#include "audio/music_player.h"
#include "gfx/framebuffer.h"
#include "gfx/game_screen.h"
#include "gfx/glyphs.h"
#include "gfx/palette.h"
#include "gfx/text.h"
#include "platform/interval_timer.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "settings/settings.h"

// Bass, -, bass, bass, -, snare, snare, hi-hat: one step every 140 ms.
const uint8_t TitleDrumPattern[8] = {DrumBass, 0,         DrumBass,  DrumBass,
                                     0,        DrumSnare, DrumSnare, DrumHiHat};

uint16_t title_drum_step = 0;

namespace {

void draw_title_content() {
  draw_border(5, 63);
  draw_corners(63, 8, 5);
  draw_text(93, 78, "Plinkwise", 11);
  // Two offset copies in gradient colours behind the white one give the name
  // a cycling rim.
  draw_text_scaled(64, 30, game_header, 79, 2);
  draw_text_scaled(66, 30, game_header, 69, 2);
  draw_text_scaled(65, 30, game_header, 9, 2);
  draw_text(115, 90, "VGA", 157);
  draw_text(116, 90, "VGA", 153);
  draw_text(148, 90, "/", 10);
  // Every device other than MIDI is labelled OPL-2, None included.
  const char *device = settings.audio_device == AudioMidi ? "MIDI" : "OPL-2";
  draw_text(165, 90, device, 156);
  draw_text(164, 90, device, 152);
  draw_text(110, 105, "SPACE = start", 11);
  draw_text(132, 115, "Q = quit", 11);
  draw_text(36, 178, "Made with care in C++, 2026", 11);
  draw_text(286, 10, version_tag, 174);
}

}  // namespace

bool run_title_screen(MusicPlayer &player) {
  clear_screen();
  uint16_t phase = 0;
  uint32_t last = read_ticks();
  IntervalTimer scroll_timer(70);
  IntervalTimer theme_timer(3000);
  IntervalTimer pattern_timer(7000);
  IntervalTimer phase_timer(10);
  IntervalTimer drum_timer(140);
  int16_t scroll = 0;
  FloorMap map;
  compute_floor_map(map);
  draw_title_content();
  bool frame_done = false;

  for (;;) {
    const uint32_t now = read_ticks();
    // Unsigned subtraction keeps the difference right even when the tick counter wraps past its
    // maximum.
    const uint32_t elapsed = now - last;
    last = now;
    scroll_timer.add(elapsed);
    theme_timer.add(elapsed);
    pattern_timer.add(elapsed);
    phase_timer.add(elapsed);
    drum_timer.add(elapsed);

    // After about 38 minutes scroll goes negative; the map row formula
    // copes with that.
    while (scroll_timer.fire()) scroll = static_cast<int16_t>(scroll + 1);
    while (theme_timer.fire()) {
      // The new theme reaches the screen only through setup_palette, so index and palette are
      // changed together.
      title_theme_index = static_cast<uint16_t>((title_theme_index + 1) % ThemeCount);
      setup_palette(title_theme_index);
    }
    while (pattern_timer.fire()) next_block_pattern();
    while (phase_timer.fire()) ++phase;
    while (drum_timer.fire()) {
      // Starting from 0, the first firing reads entry 1, which is silent, and the second reads
      // entry 2, the first bass stroke.
      title_drum_step = static_cast<uint16_t>((title_drum_step + 1) % 8);
      const uint8_t drums = TitleDrumPattern[title_drum_step];
      if (drums != 0) player.hit_drum(drums);
    }

    if (key_ready()) {
      const KeyCode key = read_key();
      if (is_quit_key(key)) return false;
      if (is_confirm_key(key)) return true;
    }

    draw_block_field(map, scroll, frame_done);
    // Set after the first drawing, this lets SpeedSlow keep that one field picture, while the
    // palette and drums go on.
    frame_done = true;
    cycle_palette(phase);
    wait_retrace();
  }
}
