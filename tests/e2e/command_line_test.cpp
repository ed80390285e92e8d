// The headless command line itself: bad input, outputs that cannot be
// written, the key buffer, the clock base, and the same bytes on every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "support/headless_run.h"
#include "support/process.h"
#include "targets/host/session/build_id.h"

namespace {

TEST(CommandLine, BadOptionsAndTokensExitWithTwoNamingTheToken) {
  struct Case {
    std::vector<std::string> args;
    const char *named;
  };
  const Case cases[] = {
      {{"--bogus"}, "--bogus"},
      {{"--fullscreen"}, "--fullscreen"},
      {{"--keys", "100:Enter 200:Foo"}, "200:Foo"},
      {{"--keys", "abc:Enter"}, "abc:Enter"},
      {{"--keys", "100"}, "100"},
      {{"--keys", "100:"}, "100:"},
      {{"--keys", "100:code:70000"}, "100:code:70000"},
      {{"--keys", "100:F11"}, "100:F11"},
      {{"--keys", "200:a 100:b"}, "100:b"},
      {{"--until", "12x"}, "12x"},
      {{"--until", "-5"}, "-5"},
      {{"--shot", "soon:a.png"}, "soon:a.png"},
      {{"--shot", "100:"}, "100:"},
      {{"--devices", "adlib,gus"}, "adlib,gus"},
      {{"--lpt1", "37G"}, "37G"},
      {{"--tick-base", "4294967296"}, "4294967296"},
      {{"--state"}, "--state"},
      {{"--replay", "session.rec", "--keys", "100:a"}, "--keys"},
      // An empty name is no file to write: refused, as the desktop refuses it.
      {{"--state", ""}, "empty value for '--state'"},
      {{"--ports", ""}, "empty value for '--ports'"},
      {{"--wav", ""}, "empty value for '--wav'"},
      {{"--trace", ""}, "empty value for '--trace'"},
  };
  for (const Case &c : cases) {
    HeadlessRun run;
    EXPECT_EQ(run.run(c.args), 2) << c.named;
    EXPECT_NE(run.err().find(c.named), std::string::npos) << run.err();
    EXPECT_NE(run.err().find("usage"), std::string::npos) << run.err();
  }
}

// --verify takes a recording and a --state file alone; a recording that
// cannot be read is one line, exit 2, and no verdict on stdout.
TEST(CommandLine, VerifyTakesARecordingAndAStateAlone) {
  struct Case {
    std::vector<std::string> args;
    const char *named;
  };
  const Case cases[] = {
      {{}, "--verify"},
      {{"a.rec", "--keys", "100:a"}, "--keys"},
      {{"a.rec", "--headless"}, "--headless"},
      {{"a.rec", "--until", "100"}, "--until"},
      {{""}, "empty value for '--verify'"},
      {{"a.rec", "--state", ""}, "empty value for '--state'"},
      {{"missing.rec"}, "cannot read missing.rec"},
  };
  for (const Case &c : cases) {
    HeadlessRun run;
    EXPECT_EQ(run.verify(c.args), 2) << c.named;
    EXPECT_NE(run.err().find(c.named), std::string::npos) << run.err();
    EXPECT_EQ(std::count(run.err().begin(), run.err().end(), '\n'),
              run.err().find("usage") == std::string::npos ? 1 : 2)
        << run.err();
    EXPECT_EQ(run.out(), "") << c.named;
  }
}

TEST(CommandLine, HelpPrintsTheUsageAndExitsWithZero) {
  HeadlessRun run;
  EXPECT_EQ(run.run({"--help"}), 0);
}

// The version is the project's, with the build id recordings carry, on
// both targets' command lines.
TEST(CommandLine, VersionPrintsTheProjectsVersionAndTheBuildId) {
  const std::string expected =
      std::string("krambolo ") + KRAMBOLO_VERSION + " (build " + BuildId + ")";
  for (const char *args : {"--version", "--headless --version", "--scale 2 --version"}) {
    SCOPED_TRACE(args);
    EXPECT_EQ(output_of(std::string(KRAMBOLO_BINARY) + " " + args + "; echo $?"), expected + "\n0");
  }
}

TEST(CommandLine, AShotThatCannotBeWrittenIsReportedAndTheRunGoesOn) {
  HeadlessRun run;
  const Json state = run.run_state(
      {"--keys", "100:Enter 200:Enter 300:y 2000:q", "--shot", "1000:no/such/dir/a.png"});
  EXPECT_EQ(state["exit_code"].as_int(), 1);
  EXPECT_GE(state["virtual_ms"].as_int(), 2000);
  EXPECT_NE(run.err().find("no/such/dir/a.png"), std::string::npos) << run.err();
}

// A shot whose time no frame reached is an output that could not be
// written: its line, no file, and exit 4 whichever way the run ended; the
// other outputs are whole beside it.
TEST(CommandLine, AShotNoFrameReachedExitsWithFour) {
  struct Case {
    const char *how;
    std::vector<std::string> args;
    int game_exit;
  };
  const Case cases[] = {
      {"cut by --until", {"--keys", StartGame, "--until", "2900"}, 124},
      {"the program's own end", {"--keys", "100:Esc 200:Esc"}, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.how);
    HeadlessRun run;
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--shot", "900000:late.png", "--state", "state.json"});
    EXPECT_EQ(run.run(args), 4) << run.err();
    EXPECT_NE(run.err().find("late.png"), std::string::npos) << run.err();
    EXPECT_FALSE(std::filesystem::exists(run.file("late.png")));
    EXPECT_EQ(run.state()["exit_code"].as_int(), c.game_exit);
  }
}

TEST(CommandLine, TheKeyBufferHoldsFifteenKeys) {
  // Sixteen keys at once in the setup menu: fourteen Downs for the speed,
  // Enter, and a Down for the audio device that finds the buffer full.
  std::string keys;
  for (int i = 0; i < 14; ++i) keys += "100:Down ";
  keys += "100:Enter 100:Down 1000:Enter 1100:n 1200:Esc 1300:Esc";
  HeadlessRun run;
  const Json state = run.run_state({"--keys", keys});
  EXPECT_EQ(state["exit_code"].as_int(), 1);
  EXPECT_EQ(state["settings"]["machine_speed"].as_int(), 14 % 3);
  EXPECT_EQ(state["settings"]["audio_device"].as_int(), 0);
}

TEST(CommandLine, TheClockMayStartJustBeforeItsWrap) {
  HeadlessRun from_zero, near_wrap;
  const std::vector<std::string> args = {"--keys", StartGame, "--until", "5000"};
  std::vector<std::string> near = args;
  near.insert(near.end(), {"--tick-base", "4294965296", "--trace", "trace.log"});
  const Json a = from_zero.run_state(args);
  const Json b = near_wrap.run_state(near);
  EXPECT_EQ(a["game"]["sweeper_column"].as_int(), b["game"]["sweeper_column"].as_int());
  EXPECT_EQ(a["game"]["piece"]["row"].as_int(), b["game"]["piece"]["row"].as_int());
  // The readings climb to the top of the 32-bit range and start again low.
  std::istringstream trace(near_wrap.read("trace.log"));
  std::string time, word;
  uint64_t value, top = 0;
  bool wrapped = false;
  while (trace >> time >> word) {
    if (word == "retrace") continue;
    trace >> value;
    if (word != "ticks") continue;
    if (value < top) wrapped = value < 100000;
    top = std::max(top, value);
  }
  EXPECT_GT(top, 4294967000u);
  EXPECT_TRUE(wrapped);
}

TEST(CommandLine, TheSameOptionsGiveTheSameBytes) {
  const std::vector<std::string> args = {
      "--keys",  "100:Enter 200:Down 300:Enter 400:y 1000:Space 1500:Left 2000:s",
      "--until", "3000",
      "--state", "state.json",
      "--ports", "ports.log",
      "--shot",  "2005:shot.png",
      "--shot",  "end:end.png",
      "--wav",   "sound.wav",
  };
  HeadlessRun first, second;
  ASSERT_EQ(first.run(args), 124);
  ASSERT_EQ(second.run(args), 124);
  for (const char *name : {"state.json", "ports.log", "shot.png", "end.png", "sound.wav"}) {
    EXPECT_EQ(first.read(name), second.read(name)) << name;
  }
  // Three seconds of 48 kHz stereo 16-bit sound after the 44-byte header.
  EXPECT_EQ(first.read("sound.wav").size(), 44u + 3000u * 48 * 4);
}

}  // namespace
