// A replay's virtual time: it keeps up with the recording's clock and keys,
// never past --until, and a recording whose clock makes a step no session
// makes is refused before anything runs.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "support/headless_run.h"
#include "support/in_process_run.h"
#include "support/session_rewrite.h"
#include "targets/headless/headless_options.h"
#include "targets/host/session/session_codec.h"
#include "targets/host/session_files/session_record.h"
#include "targets/host/session_files/session_replay.h"

namespace fs = std::filesystem;

namespace {

// The setup menu to OPL-2 on the Adlib card, a game with a few moves, the
// quit: a session of about nine seconds.
const char *const Keys =
    "100:Enter 200:Down 300:Enter 400:Enter 500:y 1000:Space 1500:Left 2000:Left 2500:Space "
    "3000:Right 3100:Right 6000:Space 9000:q 9100:y";

// The setup menu left at its first step, which ends the program there.
const char *const BackedOut = "1600:Esc";

// A session recorded the way the desktop records one, on the headless
// machine, in a process of its own.
void record_session(const fs::path &dir, const std::string &name, const char *keys_text = Keys,
                    int exit_code = 0) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(100);
    // The keys as the headless command line takes them.
    std::string program = "krambolo", keys_option = "--keys", keys = keys_text;
    char *args[] = {program.data(), keys_option.data(), keys.data()};
    HeadlessOptions options;
    std::string error;
    if (parse_headless_options(3, args, options, error) != ParseOutcome::Run) _exit(101);
    SessionRecord record;
    if (!record.open(name, options.pc, error)) _exit(102);
    _exit(record_in_process(options, record));
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), exit_code) << "the recorded session did not end as its keys do";
}

// Stopped (Ctrl+Z) for span_ms at at_ms into the session: the desktop's game
// clock counts the stall as 1 ms, the keys read after it and the session's
// length carry it.
std::function<void(session::Event &)> stopped_at(uint64_t at_ms, uint64_t span_ms) {
  return [at_ms, span_ms](session::Event &e) {
    if (auto *k = std::get_if<session::Key>(&e); k && k->at_ms >= at_ms) k->at_ms += span_ms;
    if (auto *end = std::get_if<session::End>(&e)) end->session_ms += span_ms;
  };
}

std::function<void(session::Event &)> stopped_at_2s(uint64_t span_ms) {
  return stopped_at(2000, span_ms);
}

class ReplayTime : public testing::Test {
 protected:
  void SetUp() override { record_session(run_.dir(), "session.rec"); }
  fs::path file(const char *name) const { return run_.file(name); }
  // The virtual ms of a WAV file's sound (48 kHz, two 16-bit channels).
  uint64_t wav_ms(const char *name) const { return (fs::file_size(file(name)) - 44) / (48 * 4); }
  HeadlessRun run_;
};

// A session stopped for 30 s replays whole, the stop included; with
// --until 5000 it ends at 5000 ms, its state and its sound too: also where
// the key that takes it past 5000 ms is the recording's last event (the
// setup menu left after the stop).
TEST_F(ReplayTime, AStoppedSessionReplaysAndEndsAtUntil) {
  struct Row {
    const char *keys;
    int exit_code;
    uint64_t stopped_at_ms;
  };
  for (const Row row : {Row{Keys, 0, 2000}, Row{BackedOut, 1, 1000}}) {
    SCOPED_TRACE(row.keys);
    record_session(run_.dir(), "recorded.rec", row.keys, row.exit_code);
    rewrite_session(file("recorded.rec"), file("stopped.rec"),
                    stopped_at(row.stopped_at_ms, 30000));
    const Json whole = run_.run_state({"--replay", "stopped.rec"});
    EXPECT_EQ(whole["exit_code"].as_int(), row.exit_code) << run_.err();
    SessionReplay recorded;
    std::string error;
    ASSERT_TRUE(recorded.load(file("stopped.rec").string(), error)) << error;
    EXPECT_EQ(whole["virtual_ms"].as_int(), static_cast<int64_t>(recorded.session_ms()));
    EXPECT_GT(recorded.session_ms(), 31000u);

    const Json cut =
        run_.run_state({"--replay", "stopped.rec", "--until", "5000", "--wav", "s.wav"});
    EXPECT_EQ(cut["exit_code"].as_int(), 124) << run_.err();
    EXPECT_EQ(cut["virtual_ms"].as_int(), 5000);
    EXPECT_EQ(wav_ms("s.wav"), 5000u);
  }
}

// A key read 10^10 ms into a session (a session of that length): until
// then the replay runs as the session's own run with --until does, and it
// stops at --until, its sound too, where the key would take it beyond.
TEST_F(ReplayTime, AKeyFarAheadStopsAtUntil) {
  rewrite_session(file("session.rec"), file("far.rec"), stopped_at_2s(10000000000ull));
  const Json live = run_.run_state({"--keys", Keys, "--until", "1000", "--wav", "live.wav"});
  const Json cut = run_.run_state({"--replay", "far.rec", "--until", "1000", "--wav", "f.wav"});
  EXPECT_EQ(cut["exit_code"].as_int(), 124) << run_.err();
  EXPECT_EQ(cut["virtual_ms"].as_int(), live["virtual_ms"].as_int());
  EXPECT_EQ(fs::file_size(file("f.wav")), fs::file_size(file("live.wav")));
  const Json later = run_.run_state({"--replay", "far.rec", "--until", "60000", "--wav", "f.wav"});
  EXPECT_EQ(later["exit_code"].as_int(), 124) << run_.err();
  EXPECT_EQ(later["virtual_ms"].as_int(), 60000);
  EXPECT_EQ(wav_ms("f.wav"), 60000u);
}

// The recording written again as it was replays as it did.
TEST_F(ReplayTime, AnUntouchedRecordingReplaysWhole) {
  rewrite_session(file("session.rec"), file("again.rec"));
  repeat_in_session(file("session.rec"), file("once.rec"),
                    [](const session::Event &) { return 1; });
  const Json recorded = run_.run_state({"--replay", "session.rec"});
  EXPECT_EQ(recorded["exit_code"].as_int(), 0) << run_.err();
  for (const char *name : {"again.rec", "once.rec"}) {
    const Json again = run_.run_state({"--replay", name});
    EXPECT_EQ(again["exit_code"].as_int(), 0) << name << ": " << run_.err();
    EXPECT_EQ(again["virtual_ms"].as_int(), recorded["virtual_ms"].as_int()) << name;
  }
}

// What no session records is refused whole, before anything is written:
// one line, exit 2. Each case changes events (change) or writes some more
// than once (times).
struct Impossible {
  const char *name;
  std::function<void(session::Event &)> change;
  const char *says;
  std::function<uint64_t(const session::Event &)> times = {};
};

void PrintTo(const Impossible &i, std::ostream *os) { *os << i.name; }

class ImpossibleSession : public ReplayTime, public testing::WithParamInterface<Impossible> {};

const Impossible Impossibles[] = {
    {"AClockStepOf4e9Ms",
     [](session::Event &e) {
       static bool done = false;
       if (auto *t = std::get_if<session::Ticks>(&e); t && t->step == 1 && !done) {
         t->step = 4000000000u;
         done = true;
       }
     },
     "clock step of 4000000000 ms"},
    {"AKeyReadAfterTheEnd",
     [](session::Event &e) {
       if (auto *k = std::get_if<session::Key>(&e); k && k->at_ms >= 2000)
         k->at_ms += 10000000000ull;
     },
     "a key read after the session's end"},
    {"AKeyReadBeforeTheOneBefore",
     [](session::Event &e) {
       if (auto *k = std::get_if<session::Key>(&e); k && k->at_ms >= 2000) k->at_ms -= 1900;
     },
     "a key read before the key before it"},
    {"EveryKeyAtTheStartAndNoLength",
     [](session::Event &e) {
       if (auto *k = std::get_if<session::Key>(&e)) k->at_ms = 0;
       if (auto *end = std::get_if<session::End>(&e)) end->session_ms = 0;
     },
     "before the clock's"},
    // The clock's last reading, after the quit's "y", 900 ms on: past the
    // session's end, with every key where it was.
    {"ALengthShorterThanTheClock",
     [after_y = false](session::Event &e) mutable {
       if (auto *k = std::get_if<session::Key>(&e)) after_y = k->key == 'y' && k->at_ms > 9000;
       if (auto *t = std::get_if<session::Ticks>(&e); t && after_y) t->step += 900;
     },
     "shorter than its clock's"},
    {"ALengthOf2To64Minus1Ms",
     [](session::Event &e) {
       if (auto *end = std::get_if<session::End>(&e)) end->session_ms = UINT64_MAX;
     },
     "longer than any machine counts"},
    {"AClockStillForMoreReadingsThanAnySessionMakes",
     {},
     "standing still for more than",
     [done = false](const session::Event &e) mutable -> uint64_t {
       const auto *t = std::get_if<session::Ticks>(&e);
       if (!t || t->step != 0 || done) return 1;
       done = true;
       return session::MaxSameReadings + 1;
     }},
};

TEST_P(ImpossibleSession, IsRefusedBeforeAnythingRuns) {
  if (GetParam().times)
    repeat_in_session(file("session.rec"), file("impossible.rec"), GetParam().times);
  else
    rewrite_session(file("session.rec"), file("impossible.rec"), GetParam().change);
  EXPECT_EQ(run_.run({"--replay", "impossible.rec", "--state", "state.json", "--wav", "i.wav"}), 2);
  EXPECT_NE(run_.err().find(GetParam().says), std::string::npos) << run_.err();
  EXPECT_EQ(std::count(run_.err().begin(), run_.err().end(), '\n'), 1) << run_.err();
  EXPECT_FALSE(fs::exists(file("state.json")));
}

INSTANTIATE_TEST_SUITE_P(Kinds, ImpossibleSession, testing::ValuesIn(Impossibles),
                         [](const testing::TestParamInfo<Impossible> &info) {
                           return std::string(info.param.name);
                         });

}  // namespace
