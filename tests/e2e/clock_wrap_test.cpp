// The millisecond clock wrapping past 2^32 changes nothing the player could
// notice: the same script with the wrap inside the game, inside the pause
// and inside a one-second message gives the same state, port log (so the
// same music, write for write) and pictures as with the clock starting at 0.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "support/headless_run.h"

namespace {

// OPL-2 music; a move, a pause from 3.0 s to 4.5 s, a song switch at 5.5 s
// (its credit stands until about 6.5 s), a move, the quit.
const std::string Script =
    "100:Enter 200:Down 300:Enter 400:y 1000:Space 2000:Left 3000:p 4500:p 5500:s 7500:Right "
    "8000:q 8300:y";

struct Wrap {
  const char *name;
  uint32_t ms_before_wrap;  // of virtual time from the clock's start
};

void PrintTo(const Wrap &w, std::ostream *os) { *os << w.name; }

class ClockWrap : public testing::TestWithParam<Wrap> {};

TEST_P(ClockWrap, AllOutputsAreThoseOfAClockStartingAtZero) {
  const std::vector<std::string> args = {"--keys", Script,          "--ports", "ports.log",
                                         "--shot", "2900:game.png", "--shot",  "end:end.png"};
  HeadlessRun at_zero;
  at_zero.run_state(args);
  HeadlessRun wrapping;
  std::vector<std::string> wrapped_args = args;
  wrapped_args.push_back("--tick-base");
  wrapped_args.push_back(std::to_string((uint64_t{1} << 32) - GetParam().ms_before_wrap));
  wrapping.run_state(wrapped_args);

  EXPECT_EQ(at_zero.state()["exit_code"].as_int(), 0);
  EXPECT_EQ(wrapping.read("state.json"), at_zero.read("state.json"));
  EXPECT_EQ(wrapping.read("ports.log"), at_zero.read("ports.log"));
  EXPECT_EQ(wrapping.read("game.png"), at_zero.read("game.png"));
  EXPECT_EQ(wrapping.read("end.png"), at_zero.read("end.png"));
}

INSTANTIATE_TEST_SUITE_P(Moments, ClockWrap,
                         testing::Values(Wrap{"InTheGame", 2500}, Wrap{"InThePause", 3700},
                                         Wrap{"InTheSongCredit", 6000}),
                         [](const testing::TestParamInfo<Wrap> &info) {
                           return std::string(info.param.name);
                         });

}  // namespace
