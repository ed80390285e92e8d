// The page's PC: the virtual PC's Adlib card, MPU-401 and Sound Blaster, and
// no parallel port, so the setup menu offers what a PC without one has. Its
// events go to the page in batches.
#pragma once

#include "targets/web/sound_batch.h"
#include "virtual_pc/virtual_pc.h"

struct WebMachine {
  SoundBatch sound;
  VirtualPc pc{VirtualPcConfig{}, sound};
};

WebMachine &web_machine();
