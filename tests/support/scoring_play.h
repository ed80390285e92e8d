// A game that scores, played with xdotool key names in a real window (the
// desktop target, DOSBox): six pieces moved with the arrows and with the
// letters, one rotated, each dropped with Space onto the floor. The sixth is
// all one colour, a square by itself, dropped where the floor is flat; the
// sweeper crosses the 16 columns in 3.2 s, flags it on its way and clears it
// when it wraps, at the latest two crossings (6.4 s) later.
//
// The game runs on real time, so keys sent on a timetable would reach a
// piece late on a slow machine, or the next piece's keys the one still
// dropping. Each piece is steered only once the screen shows it: the pieces
// before it lying on the floor (rows 12 and 13) and it above them.
#pragma once

#include <functional>
#include <string>

#include "support/process.h"
#include "support/screen_reading.h"

// press(keys, pause_ms) sends the keys one by one, pausing after each;
// look() gives the screen as shown now. `game_start` is the headless
// picture of the game's first frame. Empty on success, else what did not
// come.
template <typename Press>
std::string play_scoring_pieces(Press press, const std::function<Frame()> &look,
                                const Picture &game_start, int timeout_ms = 90000) {
  const char *pieces[] = {"Left Left Left",
                          "l l l",
                          "h h h h h h h",
                          "Up Right Right Right Right Right Right Right",
                          "",
                          "Left Left Left Left Left"};
  int landed = 0;
  for (const char *moves : pieces) {
    int on_floor = 0;
    const bool shown = wait_for(
        [&] {
          const Board board = read_board(look(), game_start);
          on_floor = blocks_in_rows(board, 12, 13);
          return on_floor == 4 * landed && blocks_in_rows(board, 0, 11) > 0;
        },
        timeout_ms, 100);
    if (!shown)
      return "piece " + std::to_string(landed + 1) + " did not show above the " +
             std::to_string(landed) + " landed (the floor holds " + std::to_string(on_floor) +
             " blocks)";
    press(std::string(moves), 60);
    press(std::string("space"), 0);
    ++landed;
  }
  if (!wait_for([&] { return differing_ink_pixels(look(), game_start, ScoreDigits) > 0; },
                timeout_ms, 200))
    return "the sweep did not score";
  return "";
}
