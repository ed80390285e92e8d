// A held key repeats at the PC keyboard's pace, not at the desktop's.
#include "targets/desktop/typematic.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr uint64_t Ms = 1000;

SDL_Event key(Uint32 type, SDL_Keycode sym, SDL_Scancode scan, bool repeat = false,
              uint16_t mod = KMOD_NONE) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = scan;
  e.key.keysym.mod = mod;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}
SDL_Event down(SDL_Keycode sym, SDL_Scancode scan, uint16_t mod = KMOD_NONE) {
  return key(SDL_KEYDOWN, sym, scan, false, mod);
}
SDL_Event desktop_repeat(SDL_Keycode sym, SDL_Scancode scan) {
  return key(SDL_KEYDOWN, sym, scan, true);
}
SDL_Event up(SDL_Keycode sym, SDL_Scancode scan) { return key(SDL_KEYUP, sym, scan); }
SDL_Event text(const char *utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
  return e;
}

// Feeds events at their times, running the repeat between them as the
// platform does at every look at its events; the KeyCodes and their times.
struct Timed {
  uint64_t us;
  SDL_Event event;
};
struct Got {
  uint64_t ms;
  KeyCode code;
  bool operator==(const Got &) const = default;
};
std::vector<Got> play(const std::vector<Timed> &script, uint64_t until_us) {
  Typematic typematic;
  std::vector<Got> got;
  uint64_t now = 0;
  auto advance = [&](uint64_t to) {
    for (; now <= to; now += Ms) {
      typematic.repeat_due(now, [&](KeyCode code) { got.push_back({now / Ms, code}); });
    }
    now = to;
  };
  for (const Timed &t : script) {
    advance(t.us);
    const KeyTranslation k = typematic.handle(t.event, t.us);
    for (int i = 0; i < k.count; ++i) got.push_back({t.us / Ms, k.keys[i]});
  }
  advance(until_us);
  return got;
}

TEST(Typematic, HeldArrowRepeatsAfterHalfASecondAtTenPointNinePerSecond) {
  // The desktop repeats every 30 ms after 250 ms; none of that is passed on.
  std::vector<Timed> script = {{0, down(SDLK_LEFT, SDL_SCANCODE_LEFT)}};
  for (uint64_t t = 250; t < 1000; t += 30)
    script.push_back({t * Ms, desktop_repeat(SDLK_LEFT, SDL_SCANCODE_LEFT)});
  script.push_back({1000 * Ms, up(SDLK_LEFT, SDL_SCANCODE_LEFT)});
  // 0, then 500 ms and every 91.743 ms after it, up to the release.
  const std::vector<Got> expected = {{0, KeyLeft},   {500, KeyLeft}, {592, KeyLeft}, {684, KeyLeft},
                                     {776, KeyLeft}, {867, KeyLeft}, {959, KeyLeft}};
  EXPECT_EQ(play(script, 2000 * Ms), expected);
}

TEST(Typematic, TextOfTheDesktopRepeatIsDroppedAndTheCharacterRepeats) {
  const std::vector<Timed> script = {
      {0, down(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT)},
      {100 * Ms, down(SDLK_q, SDL_SCANCODE_Q, KMOD_LSHIFT)},
      {100 * Ms, text("Q")},
      {400 * Ms, desktop_repeat(SDLK_q, SDL_SCANCODE_Q)},
      {400 * Ms, text("Q")},
      {650 * Ms, up(SDLK_q, SDL_SCANCODE_Q)},
  };
  const std::vector<Got> expected = {{100, 81}, {600, 81}};
  EXPECT_EQ(play(script, 2000 * Ms), expected);
}

TEST(Typematic, TheKeyPressedLastRepeatsAndItsReleaseEndsTheRepeat) {
  const std::vector<Timed> script = {
      {0, down(SDLK_LEFT, SDL_SCANCODE_LEFT)},
      {300 * Ms, desktop_repeat(SDLK_LEFT, SDL_SCANCODE_LEFT)},
      // A letter goes down while Left is held: its text right behind a
      // repeat of Left is the letter's own.
      {300 * Ms, down(SDLK_j, SDL_SCANCODE_J)},
      {300 * Ms, text("j")},
      // Releasing Left no longer matters; releasing j ends all repeat.
      {700 * Ms, up(SDLK_LEFT, SDL_SCANCODE_LEFT)},
      {900 * Ms, up(SDLK_j, SDL_SCANCODE_J)},
  };
  const std::vector<Got> expected = {{0, KeyLeft}, {300, 'j'}, {800, 'j'}, {892, 'j'}};
  EXPECT_EQ(play(script, 2000 * Ms), expected);
}

TEST(Typematic, AltWithALetterIsItsAltCodeAndTheLetterItTypesIsDropped) {
  const std::vector<Timed> script = {
      {0, down(SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT)},
      {100 * Ms, down(SDLK_q, SDL_SCANCODE_Q, KMOD_LALT)},
      {100 * Ms, text("q")},
      {400 * Ms, desktop_repeat(SDLK_q, SDL_SCANCODE_Q)},
      {400 * Ms, text("q")},
      {650 * Ms, up(SDLK_q, SDL_SCANCODE_Q)},
      {700 * Ms, down(SDLK_q, SDL_SCANCODE_Q)},
      {700 * Ms, text("q")},
  };
  const std::vector<Got> expected = {{100, 256 + 0x10}, {600, 256 + 0x10}, {700, 'q'}};
  EXPECT_EQ(play(script, 800 * Ms), expected);
}

TEST(Typematic, HeldAltEnterSwitchesOnceAndRepeatsNothing) {
  Typematic typematic;
  EXPECT_TRUE(
      typematic.handle(down(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT), 0).toggle_fullscreen);
  EXPECT_FALSE(
      typematic
          .handle(key(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, true, KMOD_LALT), 600 * Ms)
          .toggle_fullscreen);
  int repeats = 0;
  typematic.repeat_due(2000 * Ms, [&](KeyCode) { ++repeats; });
  EXPECT_EQ(repeats, 0);
  EXPECT_EQ(typematic.next_due_us(), Typematic::Never);
}

TEST(Typematic, LosingTheKeyboardStopsTheRepeat) {
  Typematic typematic;
  typematic.handle(down(SDLK_DOWN, SDL_SCANCODE_DOWN), 0);
  EXPECT_EQ(typematic.next_due_us(), Typematic::DelayUs);
  typematic.stop();
  int repeats = 0;
  typematic.repeat_due(2000 * Ms, [&](KeyCode) { ++repeats; });
  EXPECT_EQ(repeats, 0);
}

}  // namespace
