/*
 * Builds small grids by hand, moves the sweeper over them and checks what it flags, removes,
 * scores and reports. In such a grid evaluate_squares has to run first, because sweep_step puts
 * Swept on cells that already carry InSquare. The step that wraps from column 15 to column 0
 * removes the flagged cells, credits them and returns the milestones passed. The wrap tests skip
 * the sweep itself by writing flagged cells straight into the grid. LookSteps watches the shared
 * look indices, which a step has to leave alone, and the last tests follow the displayed score as
 * it catches up with the real one.
 */
#include <gtest/gtest.h>

#include "board.h"
#include "game/playfield.h"
#include "gfx/backdrop.h"
#include "gfx/glyphs.h"
#include "gfx/palette.h"

namespace {

using Rows = std::vector<std::string>;

// Marks n cells, from the bottom right corner backwards, as swept squares of
// colour A, and puts the sweeper on the last column so the next step wraps.
void prepare_wrap(Playfield &field, int n) {
  // Index 223 is column 15 of row 13, so n = 17 fills the bottom row and one cell of row 12. n
  // must not exceed 224, or the index falls below 0.
  for (int i = 0; i < n; ++i) field.cells[223 - i] = Swept | InSquare | 1;
  field.sweeper_column = 15;
}

// The program-wide look indices, as steps taken since a snapshot: the
// sweeper reports its milestones and leaves them to its caller.
struct LookSteps {
  // The snapshot is taken when the object is constructed, so it has to be declared before the step
  // under test.
  uint16_t pattern = block_pattern_index;
  uint16_t theme = colour_theme_index;
  uint16_t background = background_index;

  // Adding 5 keeps the difference from going negative when the index wraps: from 4 to 0 gives (0 +
  // 5 - 4) % 5 = 1. A full round of five steps reads as 0.
  int pattern_steps() const { return (block_pattern_index + 5 - pattern) % 5; }
  // Counts modulo 65536 rather than by a table length, so a step backwards shows up as a large
  // number, not as a negative one.
  int theme_steps() const { return static_cast<uint16_t>(colour_theme_index - theme); }
  int background_steps() const { return (background_index + 3 - background) % 3; }
  // No term can be negative, so the sum is 0 only when all three indices stand where the snapshot
  // found them.
  int all_steps() const { return pattern_steps() + theme_steps() + background_steps(); }
};

TEST(SweepStep, FlagsAFreshSquareInItsColumnAtTheEndOfTheStep) {
  Playfield field;
  clear_board(field);
  put_rows(field, 12, {"....aa", "....aa"});
  field.evaluate_squares();
  field.sweeper_column = 4;
  // Drops the marks left by the set-up, so that the Dirty cells checked below come from this one
  // step.
  clear_dirty(field);
  field.sweep_step();
  EXPECT_EQ(field.sweeper_column, 5);
  EXPECT_EQ(flag_rows(field, Swept), bottom({"....#", "....#"}));
  // The column left behind and the column entered are repainted.
  const std::string columns = "....##..........";
  EXPECT_EQ(flag_rows(field, Dirty), Rows(PlayfieldRows, columns));
  field.sweep_step();
  // Each step flags the column it leaves: the first did column 4, this one column 5, which
  // completes the square.
  EXPECT_EQ(flag_rows(field, Swept), bottom({"....##", "....##"}));
}

TEST(SweepStep, ASquareOneColumnBehindWaitsForTheNextSweep) {
  Playfield field;
  clear_board(field);
  put_rows(field, 12, {"....aa", "....aa"});
  field.evaluate_squares();
  field.sweeper_column = 6;
  // Ten steps, from column 6 through the wrap to column 0. The square in columns 4 and 5 was never
  // under the sweeper, so the wrap finds nothing to remove.
  for (int step = 6; step < 16; ++step) field.sweep_step();
  EXPECT_EQ(field.sweeper_column, 0);
  EXPECT_EQ(field.blocks_cleared, 0u);
  EXPECT_EQ(colour_rows(field), bottom({"....aa", "....aa"}));
  // A full round of sixteen steps flags both columns on the way and removes the four cells at the
  // wrap, for 4 * 10 points.
  for (int step = 0; step < 16; ++step) field.sweep_step();
  EXPECT_EQ(field.blocks_cleared, 4u);
  EXPECT_EQ(field.score, 40u);
  EXPECT_EQ(colour_rows(field), bottom({}));
}

TEST(SweepStep, ASweptCellIsNotFlaggedAgain) {
  Playfield field;
  clear_board(field);
  put_rows(field, 12, {"aa", "aa"});
  field.evaluate_squares();
  field.flag_column(0);
  // With the marks of the first call gone, a Dirty cell after the second call would mean that a
  // swept cell was flagged and repainted again.
  clear_dirty(field);
  field.flag_column(0);
  EXPECT_TRUE(dirty_cells(field).empty());
}

TEST(SweepStep, AWrapWithoutSweptCellsChangesNothingButTheColumn) {
  Playfield field;
  clear_board(field);
  put_rows(field, 12, {"aa", "aa"});
  field.evaluate_squares();
  field.score = 500;
  // Removing a single cell would reach 30 and report a block pattern, so a wrap that took InSquare
  // cells without Swept would be noticed here.
  field.blocks_cleared = 29;  // one short of a milestone
  field.sweeper_column = 15;
  const LookSteps look;
  const SweepMilestones passed = field.sweep_step();
  EXPECT_EQ(field.sweeper_column, 0);
  EXPECT_EQ(field.score, 500u);
  EXPECT_EQ(field.blocks_cleared, 29u);
  EXPECT_EQ(passed.block_patterns, 0);
  EXPECT_EQ(passed.themes, 0);
  EXPECT_FALSE(passed.new_background);
  EXPECT_EQ(look.all_steps(), 0);
  EXPECT_EQ(colour_rows(field), bottom({"aa", "aa"}));
  EXPECT_EQ(flag_rows(field, InSquare), bottom({"##", "##"}));
}

// The points are 10 per cell times a multiplier chosen by the size of the whole sweep: 1 up to 8
// cells, 2 from 9 to 16 and 10 from 17 on. So 16 cells give 16 * 20 = 320 and 17 give 17 * 100 =
// 1700. The background has a threshold of its own and changes from 11 cells on.
struct ScoreCase {
  int cells;
  uint32_t points;
  bool background_changes;
};

class WrapScoring : public testing::TestWithParam<ScoreCase> {};

TEST_P(WrapScoring, TheMultiplierAppliesToTheWholeSweep) {
  const ScoreCase &c = GetParam();
  Playfield field;
  clear_board(field);
  prepare_wrap(field, c.cells);
  const LookSteps look;
  const SweepMilestones passed = field.sweep_step();
  EXPECT_EQ(field.score, c.points);
  EXPECT_EQ(field.blocks_cleared, static_cast<uint32_t>(c.cells));
  EXPECT_EQ(passed.new_background, c.background_changes);
  // Holds even where new_background is true: the step only reports the change, and moving the
  // index is left to the caller.
  EXPECT_EQ(look.all_steps(), 0);
  EXPECT_EQ(field.sweeper_column, 0);
  EXPECT_EQ(colour_rows(field), bottom({}));
  // A removed cell loses its colour and both sweep flags but has to be Dirty, otherwise the old
  // block would stay on the screen.
  for (int i = 0; i < c.cells; ++i) {
    EXPECT_EQ(field.cells[223 - i] & (Swept | InSquare | CellColourMask), 0) << i;
    EXPECT_TRUE(field.cells[223 - i] & Dirty) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Thresholds, WrapScoring,
                         testing::Values(ScoreCase{1, 10, false}, ScoreCase{8, 80, false},
                                         ScoreCase{9, 180, false}, ScoreCase{10, 200, false},
                                         ScoreCase{11, 220, true}, ScoreCase{16, 320, true},
                                         ScoreCase{17, 1700, true}, ScoreCase{224, 22400, true}),
                         [](const testing::TestParamInfo<ScoreCase> &info) {
                           return std::to_string(info.param.cells) + "Cells";
                         });

TEST(WrapScoring, TheScoreStopsAt999999) {
  Playfield field;
  clear_board(field);
  field.score = 999990;
  // Four cells are worth 40, which would give 1000030 without the limit.
  prepare_wrap(field, 4);
  field.sweep_step();
  EXPECT_EQ(field.score, 999999u);
}

// A block pattern is due at every multiple of 30 cleared cells and a theme at every multiple of
// 23, counted over the whole game. Going from 680 to 720 passes 690 and 720 for the pattern, 690
// and 713 for the theme, hence 2 and 2.
struct MilestoneCase {
  const char *name;
  uint32_t cleared_before;
  int cells;
  int pattern_steps;
  int theme_steps;
};

class Milestones : public testing::TestWithParam<MilestoneCase> {};

TEST_P(Milestones, AreCountedCellByCell) {
  const MilestoneCase &c = GetParam();
  Playfield field;
  clear_board(field);
  field.blocks_cleared = c.cleared_before;
  prepare_wrap(field, c.cells);
  const LookSteps look;
  const SweepMilestones passed = field.sweep_step();
  EXPECT_EQ(passed.block_patterns, c.pattern_steps);
  EXPECT_EQ(passed.themes, c.theme_steps);
  EXPECT_EQ(look.all_steps(), 0);
  // A new block pattern repaints the whole board; the sweep itself repaints
  // only the removed cells and the sweeper's columns.
  const bool all_dirty = dirty_cells(field).size() == 224;
  EXPECT_EQ(all_dirty, c.pattern_steps > 0);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, Milestones,
    testing::Values(MilestoneCase{"Cell23", 22, 1, 0, 1}, MilestoneCase{"Cell30", 29, 1, 1, 0},
                    MilestoneCase{"Cell46", 45, 1, 0, 1}, MilestoneCase{"Cell690", 689, 1, 1, 1},
                    MilestoneCase{"Cell31", 30, 1, 0, 0},
                    // One wrap passing 23, 30 and 46.
                    MilestoneCase{"FortySixInOneWrap", 0, 46, 1, 2},
                    // The whole board: 30 to 210 and 23 to 207.
                    MilestoneCase{"FullBoardInOneWrap", 0, 224, 7, 9},
                    // 690 passes both, 713 a theme, 720 a pattern.
                    MilestoneCase{"Cells681To720", 680, 40, 2, 2}),
    [](const testing::TestParamInfo<MilestoneCase> &info) { return std::string(info.param.name); });

// A one-colour piece lands with its right column unsupported while the
// sweeper stands in that column: the flagged cells fall, keep their flag and
// are removed at the wrap although they no longer form a square.
TEST(SweepStep, SweptCellsInMidAirKeepTheFlagAsTheyFall) {
  Playfield field;
  clear_board(field);
  put_rows(field, 13, {"...b"});
  Piece &piece = *field.current;
  piece.top_left = piece.top_right = piece.bottom_left = piece.bottom_right = 1;
  piece.column = 3;
  // Row 11 puts the lower half of the piece in row 12, directly on the cell at (3, 13), so a
  // single drop step lands it.
  piece.row = 11;
  field.drop_step();  // lands on (3, 13)
  ASSERT_EQ(colour_rows(field), bottom({"...aa", "...aa", "...b"}));
  ASSERT_EQ(flag_rows(field, InSquare), bottom({"...##", "...##", "...."}));
  field.sweeper_column = 4;
  field.sweep_step();
  // Gravity moves column 4 down one row, which breaks up the square: InSquare goes, while Swept
  // travels with the two cells.
  field.gameplay_tick();
  EXPECT_EQ(colour_rows(field), bottom({"...a", "...aa", "...ba"}));
  EXPECT_EQ(flag_rows(field, Swept), bottom({"....", "....#", "....#"}));
  EXPECT_EQ(flag_rows(field, InSquare), bottom({}));
  // Swept has to move together with the colour. This counts flags left behind on cells that have
  // become empty.
  int empty_swept = 0;
  for (CellFlags cell : field.cells) empty_swept += (cell & Swept) && !(cell & CellColourMask);
  EXPECT_EQ(empty_swept, 0);
  while (field.sweeper_column != 0) field.sweep_step();
  // Only the two cells from column 4 count, for 2 * 10 points. The sweeper had already passed
  // column 3 when the piece landed, so its cells stay.
  EXPECT_EQ(field.blocks_cleared, 2u);
  EXPECT_EQ(field.score, 20u);
  EXPECT_EQ(colour_rows(field), bottom({"...a", "...a", "...b"}));
  EXPECT_EQ(flag_rows(field, Swept), bottom({}));
}

struct EaseCase {
  uint32_t gain;
  std::vector<uint32_t> shown;  // after each tick, above the old score
};

class EaseScore : public testing::TestWithParam<EaseCase> {};

// Each tick adds half the remaining gap, rounded down, and jumps to the score once 1 or less is
// left. A gain of 10 shows 5, 7 and 8, then 9 with 1 left, which becomes 10. Without the jump a
// gap of 1 would halve to 0 and never close.
TEST_P(EaseScore, CoversHalfTheDistancePerTickAndSnapsWithinOne) {
  const EaseCase &c = GetParam();
  Playfield field;
  field.score = field.shown_score = 1000;
  field.score += c.gain;
  std::vector<uint32_t> shown;
  // The limit of 40 ticks turns a display that never arrives into a failed comparison instead of
  // an endless loop.
  while (field.shown_score != field.score && shown.size() < 40) {
    field.ease_score();
    shown.push_back(field.shown_score - 1000);
  }
  EXPECT_EQ(shown, c.shown);
  // One more tick at equality must not carry the display past the score.
  field.ease_score();
  EXPECT_EQ(field.shown_score, field.score);
}

INSTANTIATE_TEST_SUITE_P(Gains, EaseScore,
                         testing::Values(EaseCase{10, {5, 7, 8, 10}},
                                         EaseCase{40, {20, 30, 35, 37, 38, 40}}, EaseCase{1, {1}},
                                         EaseCase{3, {1, 3}}),
                         [](const testing::TestParamInfo<EaseCase> &info) {
                           return "Gain" + std::to_string(info.param.gain);
                         });

TEST(EaseScore, RunsInTheGameplayTick) {
  Playfield field;
  field.score = 1700;
  field.gameplay_tick();
  // Half of 1700, so the gameplay tick eases the score exactly once.
  EXPECT_EQ(field.shown_score, 850u);
}

}  // namespace
