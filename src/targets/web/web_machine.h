// The page's PC: the virtual PC's Adlib card, MPU-401 and Sound Blaster, and
// no parallel port, so the setup menu offers what a PC without one has. Its
// events go to the page in batches.
#pragma once

#include "targets/web/page.h"
#include "targets/web/sound_batch.h"
#include "targets/web/web_recording.h"
#include "virtual_pc/virtual_pc.h"

// Every device but the parallel ports: the machine a recording names.
inline const VirtualPcConfig WebMachineConfig{};

struct WebMachine {
  SoundBatch sound;
  VirtualPc pc{WebMachineConfig, sound};
  WebRecording recording;
  double start_us = page_now_us();

  // Milliseconds since the program started, as a recording counts them.
  uint64_t session_ms() const { return static_cast<uint64_t>((page_now_us() - start_us) / 1000); }
};

WebMachine &web_machine();
