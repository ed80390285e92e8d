// The tests that drive a real window or an emulator pace themselves by what
// the screen shows: the playfield read cell by cell from a picture must be
// the game's own grid with the falling piece on it, at moments of a game
// with blocks of both colours, squares and the sweeper in every column.
#include "support/screen_reading.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/headless_run.h"

namespace {

// The grid's colours with the piece's cells where it covers the grid.
Board board_of(const Json &game) {
  Board board{};
  for (int row = 0; row < 14; ++row)
    for (int column = 0; column < 16; ++column)
      board[row][column] = static_cast<uint8_t>(game["cells"][row][column].as_int() & 3);
  const Json &piece = game["piece"];
  if (piece.is_null()) return board;
  const char *corners[2][2] = {{"top_left", "top_right"}, {"bottom_left", "bottom_right"}};
  for (int dy = 0; dy < 2; ++dy) {
    for (int dx = 0; dx < 2; ++dx) {
      const int row = static_cast<int>(piece["row"].as_int()) + dy;
      const int column = static_cast<int>(piece["column"].as_int()) + dx;
      if (row >= 0 && row < 14)
        board[row][column] = static_cast<uint8_t>(piece[corners[dy][dx]].as_int());
    }
  }
  return board;
}

// The scoring game's keys before `ms`, then the pause, which holds the
// screen and the game still: what the screen shows is what the state says.
std::string paused_at(int ms) {
  std::istringstream in(scoring_keys());
  std::string keys;
  for (std::string key; in >> key && std::stoi(key) < ms;) keys += key + ' ';
  return keys + std::to_string(ms) + ":p";
}

TEST(ScreenReading, TheBoardReadFromTheScreenIsTheGamesGrid) {
  for (int ms : {1300, 1500, 3000, 5000, 8200, 10400, 10700, 12000}) {
    SCOPED_TRACE(ms);
    HeadlessRun run;
    const Json state = run.run_state(
        {"--keys", paused_at(ms), "--until", std::to_string(ms + 500), "--shot", "end:end.png"});
    const Picture shot = read_png(run.file("end.png"));
    EXPECT_EQ(read_board(frame_of(shot), shot), board_of(state["game"]));
  }
}

}  // namespace
