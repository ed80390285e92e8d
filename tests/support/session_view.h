// What a test looks at in a recorded session: the readings the game got, in
// order.
#pragma once

#include <cstdint>
#include <vector>

#include "targets/host/session_files/session_replay.h"

// Every clock reading of the session (for looking at its pace).
std::vector<uint32_t> clock_readings(const SessionReplay &session);
// Every key the game read.
std::vector<uint16_t> keys_read(const SessionReplay &session);
