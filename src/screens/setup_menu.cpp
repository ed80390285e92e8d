/*
 * Walks the user through the settings one step at a time, writing each change straight into the
 * shared settings record. A step number and that record together decide what is on screen, and the
 * same drawing code both shows and erases it. Each pass of the loop draws the current state,
 * blocks for a key, and erases the old state before changing the step or a setting. The OPL-2 list
 * is built once from the ports found, and choices there go through it rather than through the raw
 * option numbers.
 */
#include "screens/setup_menu.h"

#include "audio/opl_output.h"
#include "gfx/framebuffer.h"
#include "gfx/game_screen.h"
#include "gfx/text.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "settings/settings.h"

const char *const machine_speed_names[3] = {"Fast (486+)", "Medium (386)", "Slow (286)"};
const char *const audio_device_names[3] = {"None", "OPL-2", "General MIDI"};
const char *const opl_option_names[3] = {"Adlib at 388h", "OPL2LPT at LPT1", "OPL2LPT at LPT2"};
const char *const midi_option_names[4] = {"MPU-401 330h", "MPU-401 300h", "SB-MIDI 220h",
                                          "SB-MIDI 240h"};

namespace {

// The order carries meaning: the loop moves with ++ and --, and items are shown by comparing with
// >, so the values must stay consecutive and in screen order.
enum : int16_t { StepSpeed = 0, StepDevice = 1, StepOptions = 2, StepQuestion = 3, StepDone = 4 };

const char MenuKeyHelp[] = "RET Confirm / UP/DN Select / ESC Back";
const char menu_question[] = "Use these settings? (Y/n)";

enum : int16_t { BottomX = 10, BottomY = 180 };

void draw_bottom_line(const char *text) {
  // The shadow goes first, one pixel to the right, so that the text lies on top of it.
  draw_text(BottomX + 1, BottomY, text, 5);
  draw_text(BottomX, BottomY, text, 1);
}

// Blanks the bottom line over the width of the text it shows, shadow included.
void blank_bottom_line(const char *text) {
  // The extra pixel covers the shadow's offset: the 37 characters of the key help clear 8 * 37 + 1
  // = 297 pixels.
  fill_rect(BottomX, BottomY, static_cast<int16_t>(8 * text_length(text) + 1), 8, 0);
}

// Where the chosen OPL-2 option sits in the offer; 0 if it is not offered.
int16_t offered_index(const OplOffer &opl) {
  for (int16_t i = 0; i < opl.count; ++i)
    if (opl.values[i] == settings.opl_option) return i;
  return 0;
}

// One step with wrap-around over count values.
uint8_t stepped(uint8_t value, int16_t direction, int16_t count) {
  // With count 3, up from 0 gives 2 and down from 2 gives 0. The value must be below count,
  // because only an exact match with last wraps forward. A direction of 0 would step forward too,
  // so the caller filters it out.
  const uint8_t last = static_cast<uint8_t>(count - 1);
  if (direction < 0) return value == 0 ? last : static_cast<uint8_t>(value - 1);
  return value == last ? 0 : static_cast<uint8_t>(value + 1);
}

// The setting a direction key changes at this step, with its number of values;
// none at the question. OPL-2 is stepped over its offer, not here.
uint8_t *step_setting(int16_t step, int16_t &count) {
  if (step == StepSpeed) {
    count = 3;
    return &settings.machine_speed;
  }
  if (step == StepDevice) {
    count = 3;
    return &settings.audio_device;
  }
  if (step == StepOptions && settings.audio_device == AudioMidi) {
    count = 4;
    return &settings.midi_option;
  }
  count = 0;
  return nullptr;
}

}  // namespace

OplOffer offer_opl_options() {
  OplOffer opl = {1, {OplAdlib388}, {opl_option_names[OplAdlib388]}};
  const uint8_t lpt_options[2] = {OplLpt1, OplLpt2};
  for (int16_t port = 0; port < 2; ++port) {
    // A base of 0 marks an absent port. With only the second one present, values becomes {0, 2}
    // and count 2, so an entry's index and its option number differ.
    if (OplOutput::lpt_base(port) == 0) continue;
    opl.values[opl.count] = lpt_options[port];
    opl.names[opl.count] = opl_option_names[lpt_options[port]];
    ++opl.count;
  }
  return opl;
}

// An active item lists all its options from y + 14 down, with the chosen one marked; an inactive
// item shrinks to its title and the chosen option.
void draw_setup_item(int16_t x, int16_t y, const char *title, int16_t option_count,
                     int16_t selected, const char *const *names, bool active, bool erase) {
  draw_text(x, y, title, erase ? 0 : active ? 2 : 11);
  int16_t r = static_cast<int16_t>(y + 14);
  for (int16_t i = 0; i < option_count; ++i) {
    const bool chosen = i == selected;
    uint8_t value_colour = active ? (chosen ? 4 : 6) : 10;
    uint8_t shadow_colour = active ? 6 : 11;
    // Erasing follows the same branches and positions as drawing, so it removes the old text only
    // if step and settings are still those it was drawn with.
    if (erase) value_colour = shadow_colour = 0;
    if (chosen) draw_text(static_cast<int16_t>(x + 11), r, names[i], shadow_colour);
    if (active || chosen) draw_text(static_cast<int16_t>(x + 10), r, names[i], value_colour);
    if (chosen && active) {
      draw_text(x, r, ">", value_colour);
      draw_text(static_cast<int16_t>(x + 140), r, "<", value_colour);
    }
    // Inactive items stay on one row, so the chosen value lands at y + 14 whatever its index.
    if (active) r = static_cast<int16_t>(r + 10);
  }
}

// Items beyond the current step stay hidden, which leaves room for the open list: the speed
// options take rows 44, 54 and 64, past the next title's row 60. At the question no step matches,
// so the items shown are all collapsed.
void draw_setup_items(int16_t step, const OplOffer &opl, bool erase) {
  draw_setup_item(20, 30, "Machine Speed", 3, settings.machine_speed, machine_speed_names,
                  step == StepSpeed, erase);
  if (step > StepSpeed)
    draw_setup_item(20, 60, "Audio Device", 3, settings.audio_device, audio_device_names,
                    step == StepDevice, erase);
  if (step > StepDevice) {
    if (settings.audio_device == AudioOpl2)
      draw_setup_item(20, 90, "OPL-2 Options", opl.count, offered_index(opl), opl.names,
                      step == StepOptions, erase);
    else if (settings.audio_device == AudioMidi)
      draw_setup_item(20, 90, "MIDI Options", 4, settings.midi_option, midi_option_names,
                      step == StepOptions, erase);
  }
}

bool run_setup_menu() {
  clear_screen();
  const OplOffer opl = offer_opl_options();
  int16_t step = StepSpeed;
  // Starts as if the question showed, so the first pass puts up the key help.
  bool question_shown = true;

  draw_text(5, 5, game_header, 1);
  draw_text(static_cast<int16_t>(8 * text_length(game_header) + 13), 5, version_tag, 5);

  for (;;) {
    draw_setup_items(step, opl, false);
    // The bottom line is redrawn only when the step crosses into or out of the question;
    // question_shown remembers which text has to be blanked.
    if (step == StepQuestion && !question_shown) {
      blank_bottom_line(MenuKeyHelp);
      draw_bottom_line(menu_question);
      question_shown = true;
    } else if (step != StepQuestion && question_shown) {
      blank_bottom_line(menu_question);
      draw_bottom_line(MenuKeyHelp);
      question_shown = false;
    }

    wait_retrace();
    wait_retrace();
    const KeyCode key = read_key();
    const bool at_question = step == StepQuestion;

    if (is_quit_key(key) || (at_question && (key == 'N' || key == 'n'))) {
      if (step == StepSpeed) return false;
      // This must come before step changes, or the erase would miss text drawn for the old step.
      draw_setup_items(step, opl, true);
      // Going back from the question skips the options step when the way in
      // skipped it too.
      const bool skipped_options = settings.audio_device == AudioNone ||
                                   (settings.audio_device == AudioOpl2 && opl.count == 1);
      // These conditions mirror the skips on the way forward and must change together with them.
      // With audio device None, going back from step 3 leads to step 1, not to an empty step 2.
      if (at_question && skipped_options)
        step = StepDevice;
      else
        --step;
    } else if (is_confirm_key(key) || (at_question && (key == 'Y' || key == 'y'))) {
      draw_setup_items(step, opl, true);
      ++step;
      // Only confirming the device step arrives here; going back from the question to the options
      // keeps the option chosen earlier.
      if (step == StepOptions) {
        // Every pass over the device step starts its option list afresh.
        if (settings.audio_device == AudioNone) {
          step = StepQuestion;
        } else if (settings.audio_device == AudioOpl2) {
          settings.opl_option = OplAdlib388;
          if (opl.count == 1) step = StepQuestion;
        } else if (settings.audio_device == AudioMidi) {
          settings.midi_option = MidiMpu330;
        }
      }
      if (step == StepDone) return true;
    } else {
      const int16_t direction = is_up_key(key) ? -1 : is_down_key(key) ? 1 : 0;
      int16_t count = 0;
      uint8_t *setting = step_setting(step, count);
      const bool opl_options = step == StepOptions && settings.audio_device == AudioOpl2;
      // At the question there is neither a setting nor an offer, so direction keys do nothing
      // there, and unrelated keys give direction 0.
      if ((setting != nullptr || opl_options) && direction != 0) {
        draw_setup_items(step, opl, true);
        if (opl_options) {
          // Steps over the offered entries and stores the option the entry stands for.
          const uint8_t i = static_cast<uint8_t>(offered_index(opl));
          // With the offer {0, 2}, down from Adlib moves from index 0 to 1 and stores 2; stepping
          // the option itself would store 1, a port that is not there.
          settings.opl_option = opl.values[stepped(i, direction, opl.count)];
        } else {
          *setting = stepped(*setting, direction, count);
        }
      }
    }
  }
}
