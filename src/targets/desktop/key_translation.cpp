#include "targets/desktop/key_translation.h"

#include <cstdint>

namespace {

// The upper half of code page 437 as far as a keyboard can type it; the box
// drawing characters (B0h..DFh) are left out. Index i holds the Unicode code
// point of DOS character 80h + i, or 0.
constexpr uint16_t Cp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,                          // 80h
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,                          // 88h
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,                          // 90h
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,                          // 98h
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,                          // A0h
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,                          // A8h
    0,      0,      0,      0,      0,      0,      0,      0,      0, 0, 0, 0, 0, 0, 0, 0,  // B0h
    0,      0,      0,      0,      0,      0,      0,      0,      0, 0, 0, 0, 0, 0, 0, 0,  // C0h
    0,      0,      0,      0,      0,      0,      0,      0,      0, 0, 0, 0, 0, 0, 0, 0,  // D0h
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,                          // E0h
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,                          // E8h
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,                          // F0h
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,                          // F8h
};

// The DOS character for a code point, 0 for one DOS cannot show.
KeyCode dos_character(uint32_t code_point) {
  if (code_point >= 0x20 && code_point < 0x7F) return static_cast<KeyCode>(code_point);
  if (code_point < 0x80) return 0;
  for (int i = 0; i < 128; ++i) {
    if (Cp437High[i] == code_point) return static_cast<KeyCode>(0x80 + i);
  }
  return 0;
}

void add_text(const char *text, KeyTranslation &out) {
  const auto *p = reinterpret_cast<const unsigned char *>(text);
  const unsigned char *end = p + SDL_strlen(text);
  while (p < end) {
    uint32_t cp;
    int length;
    if (*p < 0x80)
      cp = *p, length = 1;
    else if ((*p & 0xE0) == 0xC0)
      cp = *p & 0x1F, length = 2;
    else if ((*p & 0xF0) == 0xE0)
      cp = *p & 0x0F, length = 3;
    else if ((*p & 0xF8) == 0xF0)
      cp = *p & 0x07, length = 4;
    else {
      ++p;  // a stray continuation byte
      continue;
    }
    if (end - p < length) break;
    bool valid = true;
    for (int i = 1; i < length; ++i) {
      if ((p[i] & 0xC0) != 0x80) valid = false;
      cp = (cp << 6) | (p[i] & 0x3F);
    }
    p += valid ? length : 1;
    const KeyCode key = valid ? dos_character(cp) : 0;
    if (key != 0 && out.count < SDL_TEXTINPUTEVENT_TEXT_SIZE) out.keys[out.count++] = key;
  }
}

// Scan codes of the keys without a character: plain, and with Ctrl where the
// PC BIOS has a code of its own for the combination (0 where it has none).
struct ExtendedKey {
  SDL_Keycode sym;
  uint8_t scan;
  uint8_t ctrl_scan;
};

constexpr ExtendedKey Extended[] = {
    {SDLK_UP, 0x48, 0},        {SDLK_DOWN, 0x50, 0},        {SDLK_LEFT, 0x4B, 0x73},
    {SDLK_RIGHT, 0x4D, 0x74},  {SDLK_HOME, 0x47, 0x77},     {SDLK_END, 0x4F, 0x75},
    {SDLK_PAGEUP, 0x49, 0x84}, {SDLK_PAGEDOWN, 0x51, 0x76}, {SDLK_INSERT, 0x52, 0},
    {SDLK_DELETE, 0x53, 0},
};

// The keypad's second meaning, when Num Lock is off (with it on, its digits
// arrive as text).
constexpr struct {
  SDL_Keycode keypad;
  SDL_Keycode as;
} Keypad[] = {
    {SDLK_KP_8, SDLK_UP},          {SDLK_KP_2, SDLK_DOWN},     {SDLK_KP_4, SDLK_LEFT},
    {SDLK_KP_6, SDLK_RIGHT},       {SDLK_KP_7, SDLK_HOME},     {SDLK_KP_1, SDLK_END},
    {SDLK_KP_9, SDLK_PAGEUP},      {SDLK_KP_3, SDLK_PAGEDOWN}, {SDLK_KP_0, SDLK_INSERT},
    {SDLK_KP_PERIOD, SDLK_DELETE},
};

// PC scan codes of the letter keys A..Z, by position (SDL's scancodes A..Z
// are consecutive); Alt with a letter is 256 + that code on DOS.
constexpr uint8_t LetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                    0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                    0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Left Alt (not AltGr, which types characters on many layouts) with a letter
// or a digit of the main block: the BIOS's Alt codes; 0 for other keys.
KeyCode alt_code(SDL_Scancode scan, uint16_t mod) {
  if (!(mod & KMOD_LALT) || (mod & (KMOD_CTRL | KMOD_RALT))) return 0;
  if (scan >= SDL_SCANCODE_A && scan <= SDL_SCANCODE_Z)
    return static_cast<KeyCode>(KeyExtended + LetterScan[scan - SDL_SCANCODE_A]);
  // Alt+1..Alt+9 are 78h..80h, Alt+0 81h.
  if (scan >= SDL_SCANCODE_1 && scan <= SDL_SCANCODE_0)
    return static_cast<KeyCode>(KeyExtended + 0x78 + (scan - SDL_SCANCODE_1));
  return 0;
}

KeyCode key_down_code(SDL_Keycode sym, uint16_t mod) {
  const bool shift = mod & KMOD_SHIFT;
  const bool ctrl = mod & KMOD_CTRL;
  const bool alt = mod & KMOD_ALT;
  if (!(mod & KMOD_NUM)) {
    for (const auto &k : Keypad) {
      if (k.keypad == sym) sym = k.as;
    }
  }
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return ctrl ? 10 : KeyEnter;  // Ctrl+Enter is a line feed on DOS
    case SDLK_ESCAPE:
      return KeyEsc;
    case SDLK_TAB:
      return shift ? KeyExtended + 0x0F : KeyTab;
    case SDLK_BACKSPACE:
      return ctrl ? 127 : KeyBackspace;
    default:
      break;
  }
  if (sym >= SDLK_F1 && sym <= SDLK_F10) {
    // F1..F10 are 3Bh..44h; with Shift 54h.., Ctrl 5Eh.., Alt 68h..
    const int base = alt ? 0x68 : ctrl ? 0x5E : shift ? 0x54 : 0x3B;
    return static_cast<KeyCode>(KeyExtended + base + (sym - SDLK_F1));
  }
  for (const ExtendedKey &k : Extended) {
    if (k.sym != sym) continue;
    return static_cast<KeyCode>(KeyExtended + (ctrl && k.ctrl_scan ? k.ctrl_scan : k.scan));
  }
  // Ctrl with a letter gives the control characters 1..26; SDL sends no text
  // for them.
  if (ctrl && !alt && sym >= SDLK_a && sym <= SDLK_z) return static_cast<KeyCode>(sym - SDLK_a + 1);
  return 0;
}

}  // namespace

KeyTranslation translate_key_event(const SDL_Event &event) {
  KeyTranslation out;
  if (event.type == SDL_TEXTINPUT) {
    add_text(event.text.text, out);
  } else if (event.type == SDL_KEYDOWN) {
    const SDL_Keycode sym = event.key.keysym.sym;
    const uint16_t mod = event.key.keysym.mod;
    if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (mod & KMOD_ALT)) {
      // Held Alt+Enter repeats; one switch per press.
      out.toggle_fullscreen = !event.key.repeat;
      return out;
    }
    if (sym == SDLK_F12) {
      out.screenshot = !event.key.repeat;
      return out;
    }
    if (const KeyCode alt = alt_code(event.key.keysym.scancode, mod)) {
      out.keys[out.count++] = alt;
      out.drops_text = true;
      return out;
    }
    const KeyCode key = key_down_code(sym, mod);
    if (key != 0) out.keys[out.count++] = key;
  }
  return out;
}
