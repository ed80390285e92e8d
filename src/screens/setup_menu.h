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

// The OPL-2 entries the menu offers: Adlib, then one for each parallel port
// present among the first two, in port order. With only LPT2 present the
// second entry is LPT2, so the offer is not simply the front of the list.
struct OplOffer {
  int16_t count;         // 1 to 3
  uint8_t values[3];     // the OplOption each entry stores
  const char *names[3];  // its menu text
};
OplOffer offer_opl_options();

// True when the settings were confirmed, false when the user backed out of
// the first step. Blocks in read_key; needs no clock.
bool run_setup_menu();

// Every item the step shows; with erase set the same texts in colour 0, so an
// erase removes exactly what the same state drew.
void draw_setup_items(int16_t step, const OplOffer &opl, bool erase);
void draw_setup_item(int16_t x, int16_t y, const char *title, int16_t option_count,
                     int16_t selected, const char *const *names, bool active, bool erase);
