// What a target may look at of the run while it goes on and after it ended,
// for its own reports. Both objects live in static storage, so the pointers
// stay valid after run_game has returned.
#pragma once

#include "game/playfield.h"
#include "screens/high_score.h"

struct RunState {
  const HighScoreRecord *record;  // non-null once the record has been loaded
  const Playfield *field;         // null until the game has started
  uint32_t high_score;            // the record's score as loaded; 0 until then
};

const RunState &run_state();
