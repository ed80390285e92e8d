#include "virtual_pc/soundfont_level.h"

#include <cmath>
#include <iterator>

namespace {

struct Note {
  int channel, program, key, velocity;
};
constexpr Note Phrase[] = {
    {0, 0, 60, 70},   // acoustic grand piano
    {0, 4, 64, 70},   // electric piano
    {0, 32, 40, 70},  // acoustic bass
    {0, 38, 40, 70},  // synth bass
    {0, 80, 72, 70},  // square lead
    {9, 0, 36, 70},   // kick
    {9, 0, 38, 70},   // snare
    {9, 0, 42, 70},   // closed hi-hat
};
// Whole 64-frame blocks, FluidSynth's own unit.
constexpr int Block = 64;
constexpr int HeldBlocks = 75;     // 0.1 s at 48 kHz
constexpr int ReleaseBlocks = 38;  // 0.05 s

double render_blocks(fluid_synth_t *synth, int blocks) {
  float left[Block], right[Block];
  double sum = 0;
  for (int b = 0; b < blocks; ++b) {
    fluid_synth_write_float(synth, Block, left, 0, 1, right, 0, 1);
    for (int i = 0; i < Block; ++i) sum += double(left[i]) * left[i] + double(right[i]) * right[i];
  }
  return sum;
}

}  // namespace

double soundfont_level(fluid_sfont_t *sfont, double sample_rate) {
  // A synthesiser of its own, lent the loaded soundfont: the caller's plays
  // on untouched, with no tail of the phrase in its reverb or chorus.
  fluid_settings_t *settings = new_fluid_settings();
  if (!settings) return 0;
  fluid_settings_setnum(settings, "synth.sample-rate", sample_rate);
  fluid_settings_setnum(settings, "synth.gain", 1.0);
  fluid_settings_setint(settings, "synth.threadsafe-api", 0);
  fluid_synth_t *synth = new_fluid_synth(settings);
  double sum = 0;
  if (synth && fluid_synth_add_sfont(synth, sfont) != FLUID_FAILED) {
    for (const Note &n : Phrase) {
      if (n.channel != 9) fluid_synth_program_change(synth, n.channel, n.program);
      fluid_synth_noteon(synth, n.channel, n.key, n.velocity);
      sum += render_blocks(synth, HeldBlocks);
      fluid_synth_noteoff(synth, n.channel, n.key);
      sum += render_blocks(synth, ReleaseBlocks);
    }
    // Its voices end before the soundfont goes back.
    fluid_synth_system_reset(synth);
    render_blocks(synth, 1);
    // Taking it back sets every channel anew from an empty stack, which
    // FluidSynth warns of sixteen times; nothing is wrong.
    const fluid_log_function_t warn = fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    fluid_synth_remove_sfont(synth, sfont);
    fluid_set_log_function(FLUID_WARN, warn, nullptr);
  }
  if (synth) delete_fluid_synth(synth);
  delete_fluid_settings(settings);
  const double samples = 2.0 * Block * (HeldBlocks + ReleaseBlocks) * std::size(Phrase);
  return std::sqrt(sum / samples);
}
