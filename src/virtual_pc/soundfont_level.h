// How loud a General MIDI soundfont plays, measured on the synthesiser that
// has just loaded it: soundfonts differ by more than 6 dB for the same notes
// (FluidR3_GM against TimGM6mb), so one fixed gain that suits the quiet ones
// drives the loud ones into the rails.
#pragma once

#include <fluidsynth.h>

// The RMS level (full scale 1.0, at a gain of 1) of a fixed phrase: a short
// note each on a piano, an electric piano, two basses and a square lead, and
// the kit's kick, snare and hi-hat, the families and velocities of the game's
// scores, with the reverb and chorus the soundfont asks for (FluidR3_GM's
// square lead is three times as loud with its chorus as without). The
// soundfont is one a synthesiser has loaded; it stays that synthesiser's.
double soundfont_level(fluid_sfont_t *sfont, double sample_rate);

// The level of the soundfont the game's mix was set by, TimGM6mb (0.0373),
// rounded up: a louder soundfont is turned down to it, TimGM6mb itself and
// quieter ones play at the gain as it is.
inline constexpr double ReferenceSoundfontLevel = 0.038;
