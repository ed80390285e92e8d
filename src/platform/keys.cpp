/*
 * Each test compares the whole code with two values, so 'Q' is no quit key, and the result is 1 or
 * 0.
 */
#include "platform/keys.h"

uint16_t is_quit_key(KeyCode key) { return key == 'q' || key == KeyEsc; }
uint16_t is_confirm_key(KeyCode key) { return key == KeySpace || key == KeyEnter; }
uint16_t is_up_key(KeyCode key) { return key == 'k' || key == KeyUp; }
uint16_t is_down_key(KeyCode key) { return key == 'j' || key == KeyDown; }
uint16_t is_left_key(KeyCode key) { return key == 'h' || key == KeyLeft; }
uint16_t is_right_key(KeyCode key) { return key == 'l' || key == KeyRight; }
