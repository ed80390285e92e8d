/*
 * Plays key sequences into run_setup_menu and checks its result, the global settings and the texts
 * left on the screen. run_menu puts settings, palette and LPT ports into a known state, queues the
 * keys and turns the platform's exception for an empty key queue into an empty optional, so a menu
 * that still waits can be inspected too. The table menu_cases drives one parameterised test; the
 * tests after it cover the header, the retrace count, the listed options and what is erased on
 * leaving.
 */
#include "screens/setup_menu.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <vector>

#include "gfx/palette.h"
#include "platform/key_code.h"
#include "screen_helpers.h"
#include "settings/settings.h"
#include "support/test_platform.h"

namespace {

// Both lines stand at (10, 180), so the one found there tells whether the menu is selecting or
// asking.
const char KeyHelp[] = "RET Confirm / UP/DN Select / ESC Back";
const char question[] = "Use these settings? (Y/n)";

// The result, or nothing while the menu still waits for a key.
std::optional<bool> run_menu(const std::vector<KeyCode> &keys, uint16_t lpt1 = 0,
                             uint16_t lpt2 = 0) {
  // Settings outlive a run, so without the reset a case would start from the choices of the one
  // before it.
  settings = {};
  colour_theme_index = 2;
  setup_palette(2);
  TestPlatform &platform = test_platform();
  // Zero means the port is absent, and the OPL-2 options then leave out its entry.
  platform.lpt[0] = lpt1;
  platform.lpt[1] = lpt2;
  platform.keys.assign(keys.begin(), keys.end());
  try {
    return run_setup_menu();
  } catch (const std::runtime_error &) {  // no key left: the menu is waiting
    // The exception leaves settings and framebuffer as the menu had them, so the caller sees the
    // state at the moment of waiting.
    return std::nullopt;
  }
}

// Colour 2 marks the title of the active item; confirmed items show 11 for the title and 10 for
// the chosen option; the bottom line is in 1.
struct Shown {
  int x, y;
  const char *text;
  uint8_t colour;
};

struct MenuCase {
  // Becomes the test's name and part of the dump's name, so it must be unique and made of letters
  // and digits.
  const char *name;
  uint16_t lpt1, lpt2;
  std::vector<KeyCode> keys;
  std::optional<bool> result;
  // In the order speed, device, OPL-2 option, MIDI option. The menu stores a choice as the
  // selection moves, so UpOnFastIsSlow expects SpeedSlow without an Enter.
  Settings after;
  std::vector<Shown> shown;
};

// Rows of the active item: title at y, options from y + 14, 10 apart; the
// selected one in colour 4 with ">" and "<", the others in 6.
const MenuCase menu_cases[] = {
    {"EscFirst", 0, 0, {KeyEsc}, false, {0, 0, 0, 0}, {{20, 30, "Machine Speed", 2}}},
    {"QFirst", 0, 0, {'q'}, false, {0, 0, 0, 0}, {}},
    {"EnterTwiceAsks",
     0,
     0,
     {KeyEnter, KeyEnter},
     std::nullopt,
     {0, 0, 0, 0},
     {{10, 180, question, 1},
      {20, 30, "Machine Speed", 11},
      {30, 44, "Fast (486+)", 10},
      {30, 74, "None", 10}}},
    {"EnterThrice",
     0,
     0,
     {KeyEnter, KeyEnter, KeyEnter},
     true,
     {0, 0, 0, 0},
     {{10, 180, question, 1}}},
    {"UpOnFastIsSlow",
     0,
     0,
     {KeyUp},
     std::nullopt,
     {SpeedSlow, 0, 0, 0},
     {{30, 64, "Slow (286)", 4},
      {20, 64, ">", 4},
      {160, 64, "<", 4},
      {30, 44, "Fast (486+)", 6},
      {10, 180, KeyHelp, 1}}},
    {"DownOnSlowIsFast",
     0,
     0,
     {'k', 'j'},
     std::nullopt,
     {SpeedFast, 0, 0, 0},
     {{30, 44, "Fast (486+)", 4}, {30, 64, "Slow (286)", 6}}},
    {"Opl2WithoutPortsSkipsOptions",
     0,
     0,
     {KeyEnter, KeyDown, KeyEnter},
     std::nullopt,
     {0, AudioOpl2, OplAdlib388, 0},
     {{10, 180, question, 1}, {30, 74, "OPL-2", 10}}},
    {"NoAtQuestionBackToDevice",
     0,
     0,
     {KeyEnter, KeyDown, KeyEnter, 'n'},
     std::nullopt,
     {0, AudioOpl2, 0, 0},
     {{20, 60, "Audio Device", 2}, {30, 84, "OPL-2", 4}, {10, 180, KeyHelp, 1}}},
    // The entries are the ports present, so the adapter on LPT2 can be chosen
    // even when LPT1 is absent.
    {"OnlyLpt2OffersLpt2Second",
     0,
     0x278,
     {KeyEnter, KeyDown, KeyEnter},
     std::nullopt,
     {0, AudioOpl2, OplAdlib388, 0},
     {{20, 90, "OPL-2 Options", 2},
      {30, 104, "Adlib at 388h", 4},
      {30, 114, "OPL2LPT at LPT2", 6}}},
    {"OnlyLpt2WrapsOverTwo",
     0,
     0x278,
     {KeyEnter, KeyDown, KeyEnter, KeyUp},
     std::nullopt,
     {0, AudioOpl2, OplLpt2, 0},
     {{30, 114, "OPL2LPT at LPT2", 4}}},
    {"OnlyLpt2SecondEntryStoresLpt2",
     0,
     0x278,
     {KeyEnter, KeyDown, KeyEnter, KeyDown, KeyEnter, 'y'},
     true,
     {0, AudioOpl2, OplLpt2, 0},
     {}},
    {"OnlyLpt2DownTwiceWrapsToAdlib",
     0,
     0x278,
     {KeyEnter, KeyDown, KeyEnter, KeyDown, KeyDown},
     std::nullopt,
     {0, AudioOpl2, OplAdlib388, 0},
     {{30, 104, "Adlib at 388h", 4}, {30, 114, "OPL2LPT at LPT2", 6}}},
    {"OnlyLpt1OffersLpt1Second",
     0x378,
     0,
     {KeyEnter, KeyDown, KeyEnter, KeyDown, KeyEnter, 'y'},
     true,
     {0, AudioOpl2, OplLpt1, 0},
     {}},
    {"BothPortsOfferThree",
     0x378,
     0x278,
     {KeyEnter, KeyDown, KeyEnter, KeyUp},
     std::nullopt,
     {0, AudioOpl2, OplLpt2, 0},
     {{30, 124, "OPL2LPT at LPT2", 4}}},
    {"Lpt2OptionKeptToTheEnd",
     0x378,
     0x278,
     {KeyEnter, KeyDown, KeyEnter, KeyUp, KeyEnter, 'y'},
     true,
     {0, AudioOpl2, OplLpt2, 0},
     {}},
    {"MidiOptionStartsAfreshAfterBack",
     0,
     0,
     {KeyEnter, KeyUp, KeyEnter, KeyDown, KeyDown, KeyEsc, KeyEnter},
     std::nullopt,
     {0, AudioMidi, MidiMpu330, 0},
     {{20, 90, "MIDI Options", 2}, {30, 104, "MPU-401 330h", 4}, {30, 124, "SB-MIDI 220h", 6}}},
    {"MidiToTheEnd",
     0,
     0,
     {KeyEnter, KeyUp, KeyEnter, KeyUp, KeyEnter, 'Y'},
     true,
     {0, AudioMidi, 0, MidiSb240},
     {}},
    {"NoAtQuestionBackToMidiOptions",
     0,
     0,
     {KeyEnter, KeyUp, KeyEnter, KeyEnter, 'N'},
     std::nullopt,
     {0, AudioMidi, 0, 0},
     {{20, 90, "MIDI Options", 2}, {10, 180, KeyHelp, 1}}},
    {"YesNoDoNothingAtSpeed",
     0,
     0,
     {'Y', 'y', 'N', 'n'},
     std::nullopt,
     {0, 0, 0, 0},
     {{20, 30, "Machine Speed", 2}, {10, 180, KeyHelp, 1}}},
    {"YesNoDoNothingAtDevice",
     0,
     0,
     {KeyEnter, 'Y', 'n'},
     std::nullopt,
     {0, 0, 0, 0},
     {{20, 60, "Audio Device", 2}}},
    {"YesNoDoNothingAtOptions",
     0x378,
     0,
     {KeyEnter, KeyDown, KeyEnter, 'y', 'N'},
     std::nullopt,
     {0, AudioOpl2, 0, 0},
     {{20, 90, "OPL-2 Options", 2}}},
    {"OtherKeysDoNothing",
     0,
     0,
     {'Q', 'K', KeyF1, KeyLeft},
     std::nullopt,
     {0, 0, 0, 0},
     {{30, 44, "Fast (486+)", 4}}},
};

class SetupMenuPath : public testing::TestWithParam<MenuCase> {};

}  // namespace

// Take OnlyLpt2WrapsOverTwo: Enter accepts Fast, Down moves from None to OPL-2 and Enter opens its
// options with the entry at y 104 selected. Up wraps to the last of the two, so OPL2LPT at LPT2 is
// drawn as selected at y 114 and OplLpt2 is stored, while the result stays empty.
TEST_P(SetupMenuPath, EndsWithTheSettingsAndPicture) {
  const MenuCase &c = GetParam();
  EXPECT_EQ(run_menu(c.keys, c.lpt1, c.lpt2), c.result);
  EXPECT_EQ(settings.machine_speed, c.after.machine_speed);
  EXPECT_EQ(settings.audio_device, c.after.audio_device);
  EXPECT_EQ(settings.opl_option, c.after.opl_option);
  EXPECT_EQ(settings.midi_option, c.after.midi_option);
  for (const Shown &s : c.shown)
    EXPECT_TRUE(text_drawn(s.x, s.y, s.text, s.colour)) << s.text << " at " << s.x << "," << s.y;
  dump_screen(std::string("setup_") + c.name);
}

INSTANTIATE_TEST_SUITE_P(Keys, SetupMenuPath, testing::ValuesIn(menu_cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SetupMenu, ShowsTheHeaderAndBlocksOnTwoRetracesPerKey) {
  EXPECT_EQ(run_menu({KeyDown, KeyDown}), std::nullopt);
  EXPECT_TRUE(text_drawn(5, 5, "Krambolo", 1));
  // Eight characters and a space of 8 pixels each after x 5 lead to 77.
  EXPECT_TRUE(text_drawn(77, 5, "r29", 5));
  // Three passes: two keys read, the third waits.
  EXPECT_EQ(test_platform().retraces, 6);
}

TEST(SetupMenu, OnlyTheOfferedOptionsAreListed) {
  EXPECT_EQ(run_menu({KeyEnter, KeyDown, KeyEnter}, 0, 0x278), std::nullopt);
  // Options start at y 104 and are 10 apart, so a third one would stand at y 124.
  EXPECT_EQ(lit_pixels(20, 124, 160, 8), 0);  // no third row
  EXPECT_FALSE(text_drawn(30, 114, "OPL2LPT at LPT1", 6));
  EXPECT_EQ(run_menu({KeyEnter, KeyDown, KeyEnter}, 0x378, 0x278), std::nullopt);
  EXPECT_GT(lit_pixels(20, 124, 160, 8), 0);
}

TEST(SetupMenu, ConfirmingErasesEveryItemAndLeavesHeaderAndQuestion) {
  // Up from None wraps to MIDI, and the last Enter answers the question with yes.
  EXPECT_EQ(run_menu({KeyEnter, KeyUp, KeyEnter, KeyDown, KeyEnter, KeyEnter}), true);
  // Rows 20..169 hold the items; the header above and the question at y 180 lie outside.
  EXPECT_EQ(lit_pixels(0, 20, 320, 150), 0);
  EXPECT_TRUE(text_drawn(10, 180, question, 1));
  EXPECT_GT(lit_pixels(0, 0, 320, 20), 0);
}

TEST(SetupMenu, LeavingWithOnlyLpt2ChosenErasesWhatWasDrawn) {
  // The same option is drawn at y 114 with only LPT2 and at y 124 with both ports, so erasing has
  // to follow the list that was drawn.
  EXPECT_EQ(run_menu({KeyEnter, KeyDown, KeyEnter, KeyUp, KeyEnter, KeyEnter}, 0, 0x278), true);
  EXPECT_EQ(settings.opl_option, OplLpt2);
  EXPECT_EQ(lit_pixels(0, 20, 320, 150), 0);
}

TEST(SetupMenu, BackingOutOfTheFirstStepLeavesTheScreenAsItWas) {
  // Esc at the first item skips the erasing that a confirmation does, so the moved selection is
  // still visible.
  EXPECT_EQ(run_menu({KeyDown, KeyEsc}), false);
  EXPECT_TRUE(text_drawn(30, 54, "Medium (386)", 4));
  EXPECT_TRUE(text_drawn(10, 180, KeyHelp, 1));
}
