// The program flow end to end: exit codes, what is saved when, the pause and
// the quit dialog standing still, the catch-up after the cheats message, the
// game-over message and the song credits.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/headless_run.h"

namespace {

// The message strip: shadowed text in colour 9 at y 184.
int strip_ink(const Picture &p) {
  int ink = 0;
  for (int y = 184; y < 192; ++y)
    for (int x = 7; x < 313; ++x) ink += p.at(x, y) == 9;
  return ink;
}

Json game(const Json &state) { return state["game"]; }

// The parts of the game that only play time moves.
void expect_same_game(const Json &a, const Json &b) {
  for (const char *field : {"score", "sweeper_column", "blocks_cleared", "next_index"}) {
    EXPECT_EQ(game(a)[field].as_int(), game(b)[field].as_int()) << field;
  }
  EXPECT_EQ(game(a)["piece"]["row"].as_int(), game(b)["piece"]["row"].as_int());
}

int columns_between(int64_t from, int64_t to) { return static_cast<int>((to - from + 16) % 16); }

// Runs that stopped at different moments of a frame may differ by one step.
bool within_one_column(int64_t a, int64_t b) {
  const int d = columns_between(a, b);
  return d <= 1 || d == 15;
}

TEST(ProgramFlow, BackingOutOfTheSetupMenuEndsWithOneAndWritesNothing) {
  HeadlessRun run;
  const Json state = run.run_state({"--keys", "100:Esc"});
  EXPECT_EQ(state["exit_code"].as_int(), 1);
  EXPECT_TRUE(state["game"].is_null());
  EXPECT_EQ(state["settings"]["audio_device"].as_int(), 0);
  EXPECT_FALSE(std::filesystem::exists(run.file("krambolo.hig")));
}

TEST(ProgramFlow, BackingOutOfTheTitleScreenEndsWithOne) {
  HeadlessRun run;
  const Json state = run.run_state(
      {"--keys", "100:Enter 200:Down 300:Enter 400:y 2000:q", "--ports", "ports.log"});
  EXPECT_EQ(state["exit_code"].as_int(), 1);
  EXPECT_TRUE(state["game"].is_null());
  EXPECT_EQ(state["settings"]["audio_device"].as_int(), 1);
  EXPECT_FALSE(std::filesystem::exists(run.file("krambolo.hig")));
  // The player was shut down after the screen went back to text mode: the
  // last port writes come after the quit key.
  ASSERT_FALSE(run.ports().empty());
  EXPECT_GE(run.ports().back().time_us, 2000000u);
}

TEST(ProgramFlow, ARunThatReachesUntilEndsWith124) {
  HeadlessRun run;
  const Json state = run.run_state({"--keys", StartGame, "--until", "3000"});
  EXPECT_EQ(state["exit_code"].as_int(), 124);
  EXPECT_GE(state["virtual_ms"].as_int(), 3000);
  EXPECT_LT(state["virtual_ms"].as_int(), 3020);
  EXPECT_FALSE(game(state).is_null());
}

TEST(ProgramFlow, AConfirmedQuitSavesABeatenScoreWithoutTheGameOverMessage) {
  HeadlessRun run;
  const Json state =
      run.run_state({"--keys", scoring_keys() + " 11000:q 11100:y", "--shot", "end:end.png"});
  EXPECT_EQ(state["exit_code"].as_int(), 0);
  const int64_t score = game(state)["score"].as_int();
  ASSERT_GT(score, 0);
  EXPECT_FALSE(game(state)["game_over"].as_bool());
  // No one-second message and no wait for a key after the quit.
  EXPECT_LT(state["virtual_ms"].as_int(), 11150);
  EXPECT_EQ(strip_ink(read_png(run.file("end.png"))), 0);
  EXPECT_EQ(run.read("krambolo.hig").size(), 8u);

  // The next run shows the saved score.
  const Json next = run.run_state({"--keys", "100:Esc"});
  EXPECT_EQ(next["high_score"].as_int(), score);
}

TEST(ProgramFlow, AGameEndingOnTheStoredScoreDoesNotRewriteTheFile) {
  HeadlessRun run;
  run.run({"--keys", scoring_keys() + " 11000:q 11100:y"});
  // The same record with one byte more: a rewrite would cut it to eight.
  const std::string record = run.read("krambolo.hig") + "x";
  run.write("krambolo.hig", record);
  const Json state = run.run_state({"--keys", scoring_keys() + " 11000:q 11100:y"});
  EXPECT_EQ(state["exit_code"].as_int(), 0);
  EXPECT_EQ(state["high_score"].as_int(), game(state)["score"].as_int());
  EXPECT_EQ(run.read("krambolo.hig"), record);
}

TEST(ProgramFlow, ThePauseStopsTheGameButNotTheMusic) {
  // OPL-2, so the music shows in the port log.
  const std::string start = "100:Enter 200:Down 300:Enter 400:y 1000:Space";
  HeadlessRun early, late, resumed, unpaused;
  const Json a = early.run_state({"--keys", start + " 2000:p", "--until", "2500"});
  const Json b = late.run_state(
      {"--keys", start + " 2000:p 3000:x 4000:Space", "--until", "6000", "--ports", "ports.log"});
  expect_same_game(a, b);
  size_t music_during_pause = 0;
  for (const PortWrite &w : late.ports()) music_during_pause += w.time_us > 2600000;
  EXPECT_GT(music_during_pause, 50u);

  // After 'p' again the game goes on from where it stood.
  const Json c = resumed.run_state({"--keys", start + " 2000:p 6000:p", "--until", "6600"});
  const Json d = unpaused.run_state({"--keys", start, "--until", "2600"});
  EXPECT_TRUE(
      within_one_column(game(d)["sweeper_column"].as_int(), game(c)["sweeper_column"].as_int()));
  EXPECT_EQ(game(c)["piece"]["row"].as_int(), game(d)["piece"]["row"].as_int());
}

TEST(ProgramFlow, TheQuitDialogDoesNotCountItsTimeAndADeclineRedrawsTheGame) {
  HeadlessRun declined, unasked;
  const Json c = declined.run_state({"--keys", StartGame + " 2000:q 5000:Space 6000:n", "--until",
                                     "6600", "--shot", "1990:before.png", "--shot",
                                     "4000:dialog.png", "--shot", "6100:after.png"});
  const Json d = unasked.run_state({"--keys", StartGame, "--until", "2600"});
  EXPECT_TRUE(
      within_one_column(game(d)["sweeper_column"].as_int(), game(c)["sweeper_column"].as_int()));
  EXPECT_EQ(game(c)["piece"]["row"].as_int(), game(d)["piece"]["row"].as_int());

  // The right part of the box lies over the HUD's help text, which no game
  // event changes: the dialog covers it, the redraw brings it back.
  const Picture before = read_png(declined.file("before.png"));
  const Picture dialog = read_png(declined.file("dialog.png"));
  const Picture after = read_png(declined.file("after.png"));
  int covered = 0, restored = 0;
  for (int y = 80; y < 120; ++y) {
    for (int x = 170; x < 218; ++x) {
      covered += dialog.at(x, y) != before.at(x, y);
      restored += after.at(x, y) == before.at(x, y);
    }
  }
  EXPECT_GT(covered, 200);
  EXPECT_EQ(restored, 40 * 48);
  // "Really quit?" in white from x 112 on row 90.
  int white = 0;
  for (int x = 112; x < 208; ++x) white += dialog.at(x, 93) == 9;
  EXPECT_GT(white, 10);
}

TEST(ProgramFlow, TheSecondOfTheCheatsMessageIsCaughtUpAtOnce) {
  HeadlessRun pressed, waiting, caught_up;
  const Json at_press = pressed.run_state({"--keys", StartGame + " 2000:c", "--until", "2000"});
  const Json during = waiting.run_state(
      {"--keys", StartGame + " 2000:c", "--until", "2900", "--shot", "2005:message.png"});
  const Json after = caught_up.run_state({"--keys", StartGame + " 2000:c", "--until", "3050"});
  // Nothing moves while the message shows...
  expect_same_game(at_press, during);
  EXPECT_GT(strip_ink(read_png(waiting.file("message.png"))), 100);
  // ...then one pass plays the whole second: five sweeper columns at once.
  EXPECT_GE(columns_between(game(during)["sweeper_column"].as_int(),
                            game(after)["sweeper_column"].as_int()),
            5);
}

TEST(ProgramFlow, GameOverShowsTheMessageDiscardsEarlyKeysAndLeavesTheLastOnePending) {
  // Fast drops on the same spot fill the middle columns; the seventh piece
  // finds its entry cells taken at about 5.0 s, and the message's second of
  // discarded keys lasts until about 6.0 s.
  std::string keys = StartGame;
  for (int i = 0; i < 7; ++i) keys += " " + std::to_string(1100 + i * 700) + ":Space";
  HeadlessRun probe;
  const Json before = probe.run_state({"--keys", keys, "--until", "4900"});
  ASSERT_FALSE(game(before)["game_over"].as_bool());

  HeadlessRun run;
  const Json state = run.run_state(
      {"--keys", keys + " 5400:x 8000:z", "--trace", "trace.log", "--shot", "end:end.png"});
  EXPECT_EQ(state["exit_code"].as_int(), 0);
  // 'x' came within the first second and was dropped; 'z' ended the wait.
  EXPECT_TRUE(game(state)["game_over"].as_bool());
  EXPECT_GE(state["virtual_ms"].as_int(), 8000);
  EXPECT_LT(state["virtual_ms"].as_int(), 8020);
  const std::string trace = run.read("trace.log");
  EXPECT_NE(trace.find(" key 120\n"), std::string::npos);
  EXPECT_EQ(trace.find(" key 122\n"), std::string::npos);
  EXPECT_GT(strip_ink(read_png(run.file("end.png"))), 200);
}

TEST(ProgramFlow, WithAudioNoneEverySongKeyShowsTheSecondSongsCredit) {
  // The strip right after each 's' (the frame the message's wait begins
  // with): with no device the player never has a song, so both show the
  // same credit; with OPL-2 the two alternate.
  struct Case {
    const char *setup;
    bool same;
  };
  for (const Case &c : {Case{"100:Enter 200:Enter 300:y 1000:Space", true},
                        Case{"100:Enter 200:Down 300:Enter 400:y 1000:Space", false}}) {
    HeadlessRun run;
    run.run({"--keys", std::string(c.setup) + " 2000:s 4000:s", "--until", "4600", "--shot",
             "2005:first.png", "--shot", "4005:second.png"});
    const Picture first = read_png(run.file("first.png"));
    const Picture second = read_png(run.file("second.png"));
    ASSERT_GT(strip_ink(first), 100);
    bool same = true;
    for (int y = 184; y < 192; ++y)
      for (int x = 7; x < 313; ++x) same = same && (first.at(x, y) == 9) == (second.at(x, y) == 9);
    EXPECT_EQ(same, c.same) << c.setup;
  }
}

}  // namespace
