// The key predicates every screen asks. Letters count in lower case only.
#pragma once

#include "platform/key_code.h"

uint16_t is_quit_key(KeyCode key);     // 'q' or Esc
uint16_t is_confirm_key(KeyCode key);  // Space or Enter
uint16_t is_up_key(KeyCode key);       // 'k' or Up
uint16_t is_down_key(KeyCode key);     // 'j' or Down
uint16_t is_left_key(KeyCode key);     // 'h' or Left
uint16_t is_right_key(KeyCode key);    // 'l' or Right
