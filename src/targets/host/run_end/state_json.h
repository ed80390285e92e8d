// The --state record of a headless run (and the end of a recording):
// the settings, the shared indices and the whole game as the program left it.
#pragma once

#include <cstdint>
#include <string>

// high_score: the record's score as the program loaded it (the save at the
// end of a game changes the record in memory first).
std::string state_json(int exit_code, uint64_t virtual_ms, uint32_t high_score);
