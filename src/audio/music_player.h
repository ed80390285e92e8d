// The sequencer behind the background music and the title screen's drums. It
// has no clock of its own: music advances only by what tick is given, and the
// audio device chosen in the setup menu decides which rendition plays where.
#pragma once

#include <stdint.h>

#include "audio/drum_flags.h"
#include "audio/midi_output.h"
#include "audio/opl_output.h"
#include "audio/song_table.h"
#include "settings/settings.h"

struct MusicPlayer {
  // None until configure binds a device; none means every operation is a
  // no-op. audio_device is read through it at each call, never copied.
  const Settings *settings = nullptr;
  const SongTable *song = nullptr;
  OplOutput opl;
  MidiOutput midi;
  const uint8_t *stream = nullptr;
  uint16_t length = 0;
  uint16_t position = 0;
  uint32_t clock = 0;  // ms fed to tick since the song was loaded
  uint32_t due = 0;    // the next event plays once clock has passed this

  // Binds the record and opens the chosen device; with any audio_device but
  // AudioOpl2 or AudioMidi the player stays inert for the rest of the run.
  void configure(const Settings &record);
  // Silences and re-initialises the device and starts the song at byte 0.
  void load_song(const SongTable &table);
  // Advances the clock by ms and plays every event that became due.
  void tick(uint32_t ms);
  // Strikes at once: OPL-2 rhythm drums, or one General MIDI channel-10 note.
  void hit_drum(DrumFlags flags);
  // Silences and releases the device.
  void shutdown();
  // The song last loaded, or nullptr before the first load.
  const SongTable *current_song() const { return song; }
};
