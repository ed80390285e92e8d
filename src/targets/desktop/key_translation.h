// Keyboard events of SDL turned into the KeyCodes a DOS program reads. The
// characters come from text input, so case, Shift, Caps Lock and the layout
// count as they do on DOS; keys without a character come from key-down events
// as 256 + their PC scan code, as DOS console input delivers them.
#pragma once

#include <SDL.h>

#include "platform/key_code.h"

struct KeyTranslation {
  // Text input can carry several characters at once (an input method).
  KeyCode keys[SDL_TEXTINPUTEVENT_TEXT_SIZE] = {};
  int count = 0;
  // Alt+Enter: switches fullscreen and never reaches the program.
  bool toggle_fullscreen = false;
  // F12: saves the frame on screen and never reaches the program.
  bool screenshot = false;
  // Left Alt with a letter or digit: DOS gives 0 and a scan code of its own,
  // so the text the desktop sends for the same press is not for the program.
  bool drops_text = false;
};

KeyTranslation translate_key_event(const SDL_Event &event);
