// A game that scores, played with xdotool key names in a real window (the
// desktop target, DOSBox): six pieces moved with the arrows and with the
// letters, one rotated, each dropped with Space. The sixth is all one
// colour, a square by itself, dropped where the floor is flat; the sweeper
// crosses the 16 columns in 3.2 s, flags it on its way and clears it when it
// wraps, at the latest two crossings (6.4 s) later.
#pragma once

#include <string>

// press(keys, pause_ms) sends the keys one by one, pausing after each.
template <typename Press>
void play_scoring_pieces(Press press) {
  const char *pieces[] = {"Left Left Left",
                          "l l l",
                          "h h h h h h h",
                          "Up Right Right Right Right Right Right Right",
                          "",
                          "Left Left Left Left Left"};
  for (const char *moves : pieces) {
    press(std::string(moves), 60);
    press(std::string("space"), 1200);
  }
}
