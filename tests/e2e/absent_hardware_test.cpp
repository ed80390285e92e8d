// Every sound choice of the setup menu on a virtual PC that has no sound
// device at all, and on one with each device alone: the program reaches the
// game, plays (a song switch and a pause included, which reset and reopen
// the device), quits, and never stalls longer than its bounded waits allow.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/headless_run.h"

namespace {

struct Choice {
  const char *name;
  int audio_downs;   // None, OPL-2, General MIDI
  int option_downs;  // in the options step; -1 when there is none
};

// Both parallel ports are present, so OPL-2 offers Adlib, LPT1 and LPT2.
const Choice Choices[] = {
    {"None", 0, -1},  {"Adlib", 1, 0},  {"Lpt1", 1, 1},  {"Lpt2", 1, 2},
    {"Mpu330", 2, 0}, {"Mpu300", 2, 1}, {"Sb220", 2, 2}, {"Sb240", 2, 3},
};
const char *const Devices[] = {"none", "adlib", "mpu401", "sb"};

struct AbsentCase {
  Choice choice;
  const char *devices;
};

void PrintTo(const AbsentCase &c, std::ostream *os) { *os << c.choice.name << "_" << c.devices; }

std::vector<AbsentCase> cases() {
  std::vector<AbsentCase> all;
  for (const char *devices : Devices)
    for (const Choice &choice : Choices) all.push_back({choice, devices});
  return all;
}

struct TraceLine {
  uint64_t us;
  std::string word;
};

std::vector<TraceLine> trace_of(const std::string &text) {
  std::vector<TraceLine> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    TraceLine t;
    fields >> t.us >> t.word;
    lines.push_back(t);
  }
  return lines;
}

class AbsentHardware : public testing::TestWithParam<AbsentCase> {};

TEST_P(AbsentHardware, EveryChoicePlaysAndQuitsOnTime) {
  const AbsentCase c = GetParam();
  // The setup's last key ("y") comes at setup_ms; then the title, the game,
  // a move, a song switch (a one-second credit), a pause, and the quit.
  const std::string setup = setup_keys(0, c.choice.audio_downs, c.choice.option_downs);
  const int setup_ms = 100 * (3 + c.choice.audio_downs +
                              (c.choice.option_downs >= 0 ? c.choice.option_downs + 1 : 0));
  const int start = setup_ms + 500;
  std::ostringstream keys;
  keys << setup << start << ":Space " << start + 500 << ":Left " << start + 1000 << ":s "
       << start + 2500 << ":p " << start + 3500 << ":p " << start + 4000 << ":q " << start + 4300
       << ":y";
  HeadlessRun run;
  const Json state = run.run_state({"--keys", keys.str(), "--devices", c.devices, "--lpt1", "378",
                                    "--lpt2", "278", "--trace", "trace.log", "--until", "20000"});

  EXPECT_EQ(state["exit_code"].as_int(), 0);
  ASSERT_FALSE(state["game"].is_null());
  EXPECT_EQ(state["settings"]["audio_device"].as_int(), c.choice.audio_downs);
  // The quit's shutdown of the device is bounded too.
  EXPECT_LT(state["virtual_ms"].as_int(), start + 4300 + 100);

  const std::vector<TraceLine> trace = trace_of(run.read("trace.log"));
  const uint64_t confirmed = uint64_t(setup_ms) * 1000;
  // Configuring the device after the setup menu takes at most its bounded
  // waits: the title's first frame follows within 60 ms.
  const auto title = std::find_if(trace.begin(), trace.end(), [&](const TraceLine &t) {
    return t.word == "retrace" && t.us > confirmed;
  });
  ASSERT_NE(title, trace.end());
  EXPECT_LT(title->us - confirmed, 60000u);
  // From there on a frame is never more than the one-second credit (and the
  // device's reopening for the new song) away from the next.
  uint64_t longest = 0;
  for (auto t = title, last = title; t != trace.end(); ++t) {
    if (t->word != "retrace") continue;
    longest = std::max(longest, t->us - last->us);
    last = t;
  }
  EXPECT_LT(longest, 1000000u + 60000u);
}

INSTANTIATE_TEST_SUITE_P(Choices, AbsentHardware, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<AbsentCase> &info) {
                           return std::string(info.param.choice.name) + "_" + info.param.devices;
                         });

}  // namespace
