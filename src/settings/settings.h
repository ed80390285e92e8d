// The program's whole configuration: four bytes that the setup menu fills once
// and everything else reads. All 0 at start, never saved.
#pragma once

#include <stdint.h>

enum MachineSpeed : uint8_t { SpeedFast = 0, SpeedMedium = 1, SpeedSlow = 2 };
enum AudioDevice : uint8_t { AudioNone = 0, AudioOpl2 = 1, AudioMidi = 2 };
enum OplOption : uint8_t { OplAdlib388 = 0, OplLpt1 = 1, OplLpt2 = 2 };
enum MidiOption : uint8_t { MidiMpu330 = 0, MidiMpu300 = 1, MidiSb220 = 2, MidiSb240 = 3 };

// Plain bytes rather than the enum types: readers must cope with any value.
struct Settings {
  uint8_t machine_speed;
  uint8_t audio_device;
  uint8_t opl_option;
  uint8_t midi_option;
};

extern Settings settings;
