// SDL keyboard events to the KeyCodes a DOS program reads.
#include "targets/desktop/key_translation.h"

#include "targets/host/machine/key_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds the event that carries typed characters. A case spells its characters as raw UTF-8 bytes,
// so broken sequences can be fed in as well as whole ones.
SDL_Event text(const char *utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // The copy stops one byte short of the array, and the event was zeroed above, so the text ends
  // in a null byte even when the input is too long and gets cut.
  std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
  return e;
}

// The scancode stays zero, SDL's unknown key, so an event from here can only be told by its keysym
// and modifiers. Cases that depend on the key's place need down_at.
SDL_Event down(SDL_Keycode sym, uint16_t mod = KMOD_NONE, bool repeat = false) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

// Symbol and place are set apart so that they can disagree, as on another keyboard layout: SDLK_a
// at SDL_SCANCODE_Q with Alt must give 256 + 0x10 = 272, the code of the Q place.
SDL_Event down_at(SDL_Keycode sym, SDL_Scancode scan, uint16_t mod) {
  SDL_Event e = down(sym, mod);
  e.key.keysym.scancode = scan;
  return e;
}

// Copies only the first count entries, so an event that gives no key becomes an empty vector and
// compares equal to {}. The fullscreen and screenshot flags are lost here, which is why they have
// tests of their own.
std::vector<KeyCode> keys_of(const SDL_Event &e) {
  const KeyTranslation t = translate_key_event(e);
  return std::vector<KeyCode>(t.keys, t.keys + t.count);
}

// One row of the table: the event, and the keys it must give in order, none for an event that is
// dropped.
struct Case {
  const char *what;
  SDL_Event event;
  std::vector<KeyCode> keys;
};

// Characters are expected below 256, as 130 for e acute, while keys without a character are 256
// plus a scan code, as 256 + 0x54 = 340 for Shift+F1.
TEST(KeyTranslation, EventsGiveTheKeyCodesOfDos) {
  const Case cases[] = {
      // Characters come from text input: case and Shift are already applied.
      {"q", text("q"), {113}},
      {"Shift+q is Q, which no screen takes for quit", text("Q"), {81}},
      {"space", text(" "), {32}},
      {"y", text("y"), {121}},
      {"colon from a shifted key", text(":"), {58}},
      {"e acute is code page 437's 130", text("\xC3\xA9"), {130}},
      {"sharp s", text("\xC3\x9F"), {225}},
      {"pound sign", text("\xC2\xA3"), {156}},
      {"a character DOS cannot show is dropped", text("\xE2\x82\xAC"), {}},
      {"an input method's several characters, in order", text("ab"), {97, 98}},
      {"broken UTF-8 is skipped, the rest kept", text("\xC3x"), {120}},
      // Control keys come from key-down events; SDL sends them no text.
      {"Enter", down(SDLK_RETURN), {13}},
      {"keypad Enter", down(SDLK_KP_ENTER), {13}},
      {"Ctrl+Enter is a line feed", down(SDLK_RETURN, KMOD_LCTRL), {10}},
      {"Esc", down(SDLK_ESCAPE), {27}},
      {"Tab", down(SDLK_TAB), {9}},
      {"Shift+Tab", down(SDLK_TAB, KMOD_LSHIFT), {256 + 0x0F}},
      {"Backspace", down(SDLK_BACKSPACE), {8}},
      {"Ctrl+Backspace", down(SDLK_BACKSPACE, KMOD_RCTRL), {127}},
      {"Up", down(SDLK_UP), {KeyUp}},
      {"Down", down(SDLK_DOWN), {KeyDown}},
      {"Left", down(SDLK_LEFT), {KeyLeft}},
      {"Right", down(SDLK_RIGHT), {KeyRight}},
      {"Shift+Left is still Left", down(SDLK_LEFT, KMOD_LSHIFT), {KeyLeft}},
      {"Ctrl+Left has its own code", down(SDLK_LEFT, KMOD_LCTRL), {256 + 0x73}},
      {"Home", down(SDLK_HOME), {KeyHome}},
      {"End", down(SDLK_END), {KeyEnd}},
      {"PgUp", down(SDLK_PAGEUP), {KeyPgUp}},
      {"PgDn", down(SDLK_PAGEDOWN), {KeyPgDn}},
      {"Ins", down(SDLK_INSERT), {KeyIns}},
      {"Del", down(SDLK_DELETE), {KeyDel}},
      {"F1", down(SDLK_F1), {KeyF1}},
      {"F10", down(SDLK_F10), {256 + 0x44}},
      {"Shift+F1", down(SDLK_F1, KMOD_LSHIFT), {256 + 0x54}},
      {"Ctrl+F2", down(SDLK_F2, KMOD_LCTRL), {256 + 0x5F}},
      {"Alt+F10", down(SDLK_F10, KMOD_LALT), {256 + 0x71}},
      {"F11 has no code for DOS console input", down(SDLK_F11), {}},
      {"Ctrl+A", down(SDLK_a, KMOD_LCTRL), {1}},
      {"Ctrl+Z", down(SDLK_z, KMOD_RCTRL), {26}},
      {"keypad 8 without Num Lock is Up", down(SDLK_KP_8), {KeyUp}},
      {"keypad 4 without Num Lock is Left", down(SDLK_KP_4), {KeyLeft}},
      {"keypad 8 with Num Lock comes as text", down(SDLK_KP_8, KMOD_NUM), {}},
      {"a held key repeats", down(SDLK_LEFT, KMOD_NONE, true), {KeyLeft}},
      // A letter's key-down carries nothing; its text event does.
      {"the key-down of a letter", down(SDLK_q), {}},
      {"the key-down of Shift", down(SDLK_LSHIFT, KMOD_LSHIFT), {}},
      {"Alt+Enter is not for the program", down(SDLK_RETURN, KMOD_LALT), {}},
      // Alt codes go by the key's place, as PC scan codes do.
      {"Alt+Q", down_at(SDLK_q, SDL_SCANCODE_Q, KMOD_LALT), {256 + 0x10}},
      {"Alt+M", down_at(SDLK_m, SDL_SCANCODE_M, KMOD_LALT), {256 + 0x32}},
      {"Alt codes go by place: the Q key, whatever it types",
       down_at(SDLK_a, SDL_SCANCODE_Q, KMOD_LALT),
       {256 + 0x10}},
      {"Alt+1", down_at(SDLK_1, SDL_SCANCODE_1, KMOD_LALT), {256 + 0x78}},
      {"Alt+0", down_at(SDLK_0, SDL_SCANCODE_0, KMOD_LALT), {256 + 0x81}},
      {"AltGr+Q types a character: its text decides",
       down_at(SDLK_q, SDL_SCANCODE_Q, KMOD_RALT),
       {}},
  };
  // A mismatch does not end the loop, so one run reports every failing row by its description.
  for (const Case &c : cases) EXPECT_EQ(keys_of(c.event), c.keys) << c.what;
}

// The two positive checks pair left Alt with the main Enter and right Alt with the keypad's, so
// both Alts and both Enters are covered.
TEST(KeyTranslation, AltEnterSwitchesFullscreenOncePerPress) {
  EXPECT_TRUE(translate_key_event(down(SDLK_RETURN, KMOD_LALT)).toggle_fullscreen);
  EXPECT_TRUE(translate_key_event(down(SDLK_KP_ENTER, KMOD_RALT)).toggle_fullscreen);
  // A repeat must not count, or holding the keys would flip the window back and forth.
  EXPECT_FALSE(translate_key_event(down(SDLK_RETURN, KMOD_LALT, true)).toggle_fullscreen);
  EXPECT_FALSE(translate_key_event(down(SDLK_RETURN)).toggle_fullscreen);
}

TEST(KeyTranslation, F12TakesAScreenshotOncePerPressAndGivesNoKey) {
  const KeyTranslation t = translate_key_event(down(SDLK_F12));
  EXPECT_TRUE(t.screenshot);
  // The screenshot belongs to the desktop side; a key here would also reach the program.
  EXPECT_EQ(t.count, 0);
  EXPECT_FALSE(translate_key_event(down(SDLK_F12, KMOD_NONE, true)).screenshot);
  EXPECT_FALSE(translate_key_event(down(SDLK_F11)).screenshot);
}

TEST(KeyBuffer, HoldsFifteenKeysInOrderAndDropsTheSixteenth) {
  KeyBuffer buffer;
  for (KeyCode k = 1; k <= 15; ++k) EXPECT_TRUE(buffer.push(k));
  // A refused push must leave the stored keys alone; the final comparison shows 15 followed
  // directly by 17.
  EXPECT_FALSE(buffer.push(16));
  // Taking 1 to 8 leaves seven keys, 9 to 15, and room for exactly eight more.
  for (KeyCode k = 1; k <= 8; ++k) EXPECT_EQ(buffer.pop(), k);
  // Room again after taking some: the ring wraps and keeps the order.
  for (KeyCode k = 17; k <= 24; ++k) EXPECT_TRUE(buffer.push(k));
  // Seven old keys and eight new ones make fifteen again, so the limit must hold after wrapping
  // too.
  EXPECT_FALSE(buffer.push(25));
  std::vector<KeyCode> rest;
  while (!buffer.empty()) rest.push_back(buffer.pop());
  EXPECT_EQ(rest,
            (std::vector<KeyCode>{9, 10, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 22, 23, 24}));
}

}  // namespace
