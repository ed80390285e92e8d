// The first screen: machine speed, audio device and where the device sits,
// one step after the other, then a yes/no confirmation. It is the only writer
// of the Settings record.
#pragma once

#include <stdint.h>

// The menu texts of the Settings values, in the order of the values.
extern const char *const machine_speed_names[3];
extern const char *const audio_device_names[3];
extern const char *const opl_option_names[3];
extern const char *const midi_option_names[4];

// 1 + the parallel ports present among the first two: the menu offers that
// many entries from the front of the OPL-2 list.
int16_t count_opl_options();

// True when the settings were confirmed, false when the user backed out of
// the first step. Blocks in read_key; needs no clock.
bool run_setup_menu();

// Every item the step shows; with erase set the same texts in colour 0, so an
// erase removes exactly what the same state drew.
void draw_setup_items(int16_t step, int16_t opl_option_count, bool erase);
void draw_setup_item(int16_t x, int16_t y, const char *title, int16_t option_count,
                     int16_t selected, const char *const *names, bool active, bool erase);
