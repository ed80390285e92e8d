// Turns sound events into 48 kHz stereo 16-bit samples: three emulated OPL-2
// chips (Nuked OPL3 through AdPlug) and one General MIDI synthesiser
// (FluidSynth). Every event is applied at its own sample position, never at a
// buffer boundary, so the timing is what the program played.
#pragma once

#include <cstddef>
#include <cstdint>

#include "virtual_pc/sound_clock.h"
#include "virtual_pc/sound_event.h"

// FluidSynth's default gain leaves a piano note at a tenth of the level of a
// full OPL-2 tone; at 1.5 a full-velocity piano note and that tone both
// render at an RMS near 3000 with TimGM6mb. A louder soundfont plays at a
// gain lowered to match (virtual_pc/soundfont_level.h).
inline constexpr double MidiGain = 1.5;

// Debian's links to its default General MIDI soundfont, tried in turn. Each
// GM soundfont package sets one or both: TimGM6mb (timgm6mb-soundfont) both,
// MuseScore_General in its compressed SF3 form (musescore-general-soundfont)
// only the second.
inline constexpr const char *DefaultSoundfonts[] = {"/usr/share/sounds/sf2/default-GM.sf2",
                                                    "/usr/share/sounds/sf3/default-GM.sf3"};

struct SoundRendererConfig {
  // Soundfont of the MIDI synthesiser; null for the first of
  // DefaultSoundfonts that loads.
  const char *soundfont = nullptr;
  // False: MIDI events are ignored here (an outside synthesiser plays them).
  bool builtin_midi = true;
  // False: the MIDI synthesiser without its reverb and chorus, a dry signal
  // (what another FluidSynth, whose effects differ, can be compared with).
  bool effects = true;
};

class SoundRenderer : public SoundEventSink {
 public:
  explicit SoundRenderer(const SoundRendererConfig &config = {});
  ~SoundRenderer() override;
  SoundRenderer(const SoundRenderer &) = delete;
  SoundRenderer &operator=(const SoundRenderer &) = delete;

  // False with a one-line reason when the synthesiser or its soundfont could
  // not be set up; MIDI is then silent, OPL-2 plays on.
  bool midi_ready() const;
  const char *midi_error() const;

  // Queues an event; events must come in time order.
  void sound_event(const SoundEvent &event) override;

  // Renders the next frames (2 samples each, left then right) and returns the
  // virtual time reached. Frame n covers time n / 48000 s.
  uint64_t render(int16_t *stereo, size_t frames);

  // Frames rendered so far.
  uint64_t frames_rendered() const;

 private:
  struct Impl;
  Impl *impl_;
};
