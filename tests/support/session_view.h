// What a test looks at in a recorded session: the readings the game got, in
// order, read from a copy so the recording itself stays where it is.
#pragma once

#include <cstdint>
#include <vector>

#include "targets/host/session_replay.h"

// Every clock reading of the session (for looking at its pace).
std::vector<uint32_t> clock_readings(SessionReplay session);
// Every key the game read.
std::vector<uint16_t> keys_read(SessionReplay session);
