// KeyCode: one integer per key press, as DOS console input delivers it.
#pragma once

#include <stdint.h>

// 1..255: the character the key produced; 256 + scan code: a key without a
// character (DOS gives 0, then the scan code); 0: a 0 byte followed by 0.
typedef uint16_t KeyCode;

enum : KeyCode {
  KeyBackspace = 8,
  KeyTab = 9,
  KeyEnter = 13,
  KeyEsc = 27,
  KeySpace = 32,
  KeyExtended = 256,
  KeyF1 = KeyExtended + 0x3B,  // F1..F10 are scan codes 3Bh..44h
  KeyHome = KeyExtended + 0x47,
  KeyUp = KeyExtended + 0x48,
  KeyPgUp = KeyExtended + 0x49,
  KeyLeft = KeyExtended + 0x4B,
  KeyRight = KeyExtended + 0x4D,
  KeyEnd = KeyExtended + 0x4F,
  KeyDown = KeyExtended + 0x50,
  KeyPgDn = KeyExtended + 0x51,
  KeyIns = KeyExtended + 0x52,
  KeyDel = KeyExtended + 0x53,
};
