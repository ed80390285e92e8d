// The waiting loops (wait_ms, the pause, the game-over wait) call idle, and
// the headless target moves its clock on there instead of polling through
// every microsecond. That is only a shortcut: every output must be the very
// bytes a run gives whose idle costs nothing and whose loops poll on
// (KRAMBOLO_IDLE_POLLS). The trace alone differs, by fewer clock readings
// and an idle line per call.
#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/headless_run.h"

namespace {

struct IdleCase {
  const char *name;
  std::string keys;
  std::vector<std::string> options;
};

// A game on the Adlib card with OPL-2 music, then the given keys.
std::string opl_game(const std::string &then) {
  return "100:Enter 200:Down 300:Enter 400:y 1000:Space " + then;
}

// The same drops on the Slow machine with SB-MIDI at 220h: the game is over
// after about five seconds.
std::string midi_game_over(const std::string &then) {
  std::string keys =
      "100:Down 150:Down 200:Enter 250:Down 300:Down 400:Enter 450:Down 460:Down 500:Enter "
      "600:y 1000:Space";
  for (int t = 1500; t <= 5700; t += 300) keys += " " + std::to_string(t) + ":Space";
  return keys + " " + then;
}

void PrintTo(const IdleCase &c, std::ostream *os) { *os << c.name; }

std::vector<IdleCase> cases() {
  return {
      {"PauseWithMusicAndOneKeyInIt",
       opl_game("2000:p 2500:x 4000:p 4500:Left 5000:q 5500:y"),
       {"--until", "8000"}},
      {"SongSwitchAndCheatMessagesWait",
       opl_game("2000:s 3300:c 4600:c 6000:q 6300:y"),
       {"--until", "9000"}},
      {"GameOverWaitsForALateKey", midi_game_over("9000:n"), {"--until", "12000"}},
      {"RunEndsInsideThePause", opl_game("2000:p"), {"--until", "3500"}},
      {"ClockWrapsDuringThePause",
       opl_game("2000:p 4000:p 4500:q 4700:y"),
       {"--until", "7000", "--tick-base", "4294964000"}},
  };
}

class IdleSkips : public testing::TestWithParam<IdleCase> {};

TEST_P(IdleSkips, EveryOutputIsThatOfTheLoopPollingThrough) {
  const IdleCase &c = GetParam();
  std::vector<std::string> args = {"--keys", c.keys,        "--ports", "ports.log",
                                   "--wav",  "sound.wav",   "--shot",  "1500:mid.png",
                                   "--shot", "end:end.png", "--trace", "trace.log"};
  args.insert(args.end(), c.options.begin(), c.options.end());

  HeadlessRun skipping;
  HeadlessRun polling;
  polling.use_test_build();
  polling.set_env("KRAMBOLO_IDLE_POLLS", "1");
  const Json skipped = skipping.run_state(args);
  const Json polled = polling.run_state(args);

  EXPECT_EQ(skipping.read("state.json"), polling.read("state.json"));
  EXPECT_GT(skipping.ports().size(), 100u);
  EXPECT_EQ(skipping.read("ports.log"), polling.read("ports.log"));
  EXPECT_EQ(skipping.read("sound.wav"), polling.read("sound.wav"));
  EXPECT_EQ(skipping.read("mid.png"), polling.read("mid.png"));
  EXPECT_EQ(skipping.read("end.png"), polling.read("end.png"));
  EXPECT_EQ(skipped["virtual_ms"].as_int(), polled["virtual_ms"].as_int());
  // Both logged their idle calls; the skipping run read the clock far less.
  EXPECT_NE(skipping.read("trace.log").find(" idle\n"), std::string::npos);
  EXPECT_LT(skipping.read("trace.log").size() * 10, polling.read("trace.log").size());
}

INSTANTIATE_TEST_SUITE_P(Scripts, IdleSkips, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<IdleCase> &info) {
                           return std::string(info.param.name);
                         });

// In the pause the loop polls the keys and the clock, and the clock moves
// on at idle to the microsecond where the next millisecond begins: every
// millisecond of the pause is read once it has begun, at most a pass late.
TEST(IdleTrace, ThePauseReadsEachMillisecondRightAfterItBegins) {
  HeadlessRun run;
  run.run_state({"--keys", opl_game("2000:p 3000:p"), "--until", "3500", "--trace", "trace.log"});
  std::istringstream in(run.read("trace.log"));
  const std::regex ticks_line("(\\d+) ticks (\\d+)");
  uint32_t previous = 0;
  int readings = 0;
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (!std::regex_match(line, m, ticks_line)) continue;
    const uint64_t us = std::stoull(m[1].str());
    const uint32_t ms = static_cast<uint32_t>(std::stoul(m[2].str()));
    if (us < 2100000 || us > 2900000) continue;
    if (readings > 0 && ms != previous) {
      // A new value is read within a few microseconds of its millisecond.
      EXPECT_EQ(ms, previous + 1) << line;
      EXPECT_LT(us - uint64_t{ms} * 1000, 100u) << line;
    }
    previous = ms;
    ++readings;
  }
  // Two readings a millisecond (the new value and one quiet pass), not a
  // thousand.
  EXPECT_GT(readings, 800 * 2 - 10);
  EXPECT_LT(readings, 800 * 3);
}

}  // namespace
