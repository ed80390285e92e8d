// Whether a replay ended where its recording says the session did: the
// state the program leaves and the last picture it showed, held against the
// recording's End. Edited events packed again into a file with a valid
// check can still answer every read the game makes, and play to another
// end; this is where that shows.
#pragma once

#include <string>

#include "targets/host/machine/vga_screen.h"
#include "targets/host/session/session_reader.h"

// Empty when the run's end state (as state_json() writes it) and picture
// are the recording's; else the first thing that differs, with both values,
// in words that follow "the replay went another way than the recorded
// session: ".
std::string end_difference(const SessionReader &recorded, const std::string &state_json,
                           const VgaScreen &picture);
