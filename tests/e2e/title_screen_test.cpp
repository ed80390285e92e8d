// The title screen at each machine speed, through shots.
#include <gtest/gtest.h>

#include "support/headless_run.h"

namespace {

// Part of the left block field: its strip covers x 30..149 on row 170 and
// narrows as it rises; left of the "Q = quit" line, which ends on row 122.
constexpr int FieldLeft = 30, FieldRight = 130, FieldTop = 120, FieldBottom = 171;

int lit(const Picture &p, int y) {
  int n = 0;
  for (int x = FieldLeft; x < FieldRight; ++x) n += p.at(x, y) != 0;
  return n;
}

bool same_field(const Picture &a, const Picture &b) {
  for (int y = FieldTop; y < FieldBottom; ++y)
    for (int x = FieldLeft; x < FieldRight; ++x)
      if (a.at(x, y) != b.at(x, y)) return false;
  return true;
}

struct Shots {
  Picture early, late;
};

Shots title_shots(int speed_downs) {
  HeadlessRun run;
  run.run({"--keys", setup_keys(speed_downs, 0), "--until", "4500", "--shot", "1000:early.png",
           "--shot", "4000:late.png"});
  return {read_png(run.file("early.png")), read_png(run.file("late.png"))};
}

TEST(TitleScreen, FastRedrawsEveryRowAndScrolls) {
  const Shots s = title_shots(0);
  for (int y = FieldTop; y < FieldBottom; ++y) EXPECT_GT(lit(s.late, y), 0) << y;
  EXPECT_FALSE(same_field(s.early, s.late));
}

TEST(TitleScreen, MediumLeavesOddRowsBlack) {
  const Shots s = title_shots(1);
  for (int y = FieldTop; y < FieldBottom; ++y) {
    if (y % 2)
      EXPECT_EQ(lit(s.late, y), 0) << y;
    else
      EXPECT_GT(lit(s.late, y), 0) << y;
  }
  EXPECT_FALSE(same_field(s.early, s.late));
}

TEST(TitleScreen, SlowDrawsOneFrameWhileThePaletteMoves) {
  const Shots s = title_shots(2);
  for (int y = FieldTop; y < FieldBottom; ++y) EXPECT_GT(lit(s.late, y), 0) << y;
  EXPECT_TRUE(same_field(s.early, s.late));
  // The title theme changed at 3 s: the colours of the blocks did too.
  int changed = 0;
  for (int i = 152; i < 212; ++i) changed += s.early.rgb(i) != s.late.rgb(i);
  EXPECT_GT(changed, 10);
}

}  // namespace
