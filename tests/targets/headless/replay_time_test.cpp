// A replay's virtual time: it keeps up with the recording's clock and keys,
// never past --until, and a recording whose clock makes a step no session
// makes is refused before anything runs. A replay, and --verify, end where
// the recording says the session ended, or say what differs.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

#include "platform/key_code.h"
#include "support/headless_run.h"
#include "support/in_process_run.h"
#include "support/json.h"
#include "support/session_rewrite.h"
#include "targets/headless/headless_options.h"
#include "targets/host/session/build_id.h"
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
    HeadlessOptions options;
    if (!options_of_keys(keys_text, options)) _exit(101);
    std::string error;
    SessionRecord record;
    if (!record.open(name, options.pc, session::Recorder::Headless, error)) _exit(102);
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

namespace {

// A game with points, then the quit: what a forger would claim more of.
const std::string ScoringGame = scoring_keys() + " 11000:q 11100:y";

// A recording edited and packed again, with every check of the file made
// again: the game in it no longer ends where the recording says, or it is
// no recording of this build.
struct Forgery {
  const char *name;
  std::function<void(const fs::path &from, const fs::path &to)> forge;
  int exit_code;
  const char *says;
};

void PrintTo(const Forgery &f, std::ostream *os) { *os << f.name; }

bool is_key(const session::Event &e, uint16_t key) {
  const auto *k = std::get_if<session::Key>(&e);
  return k && k->key == key;
}

// The n-th Left the game read (from 1).
std::function<bool(const session::Event &)> nth_left(int n) {
  return
      [n, seen = 0](const session::Event &e) mutable { return is_key(e, KeyLeft) && ++seen == n; };
}

// The End's state as text of the forger's own.
void set_state(session::Event &e, const std::string &text) {
  static std::string kept;
  if (auto *end = std::get_if<session::End>(&e)) {
    kept = text;
    end->state_json = {reinterpret_cast<const uint8_t *>(kept.data()), kept.size()};
  }
}

const Forgery Forgeries[] = {
    {"AKeyChanged",
     [](const fs::path &from, const fs::path &to) {
       rewrite_session(from, to, [first = nth_left(1)](session::Event &e) mutable {
         if (first(e)) std::get<session::Key>(e).key = KeyRight;
       });
     },
     3, "went another way than the recorded session: the end state's game.cells["},
    // The first piece's last Left read after its drop, so that it moves the
    // second piece: the poll that found it finds no key, and one that found
    // none 200 ms later finds it. (A pass of the game polls once, and reads
    // a key it finds.)
    {"AKeyMoved",
     [](const fs::path &from, const fs::path &to) {
       edit_session(from, to, [](std::vector<session::Event> &events) {
         auto last_left = nth_left(7);
         size_t at = 0;
         while (!last_left(events[at])) ++at;
         ASSERT_TRUE(std::holds_alternative<session::KeyWaiting>(events[at - 1]));
         session::Key key = std::get<session::Key>(events[at]);
         events.erase(events.begin() + static_cast<long>(at));
         events[at - 1] = session::NoKey{};
         uint64_t clock_ms = 0;
         size_t to = 0;
         for (; to < events.size(); ++to) {
           if (const auto *t = std::get_if<session::Ticks>(&events[to])) clock_ms += t->step;
           if (to >= at && clock_ms > key.at_ms + 200 &&
               std::holds_alternative<session::NoKey>(events[to]))
             break;
         }
         ASSERT_LT(to, events.size());
         key.at_ms = clock_ms;
         events[to] = session::KeyWaiting{};
         events.insert(events.begin() + static_cast<long>(to) + 1, key);
       });
     },
     3, "went another way than the recorded session: the end state's game."},
    {"TheEndScoreChanged",
     [](const fs::path &from, const fs::path &to) {
       SessionReplay recorded;
       std::string error;
       ASSERT_TRUE(recorded.load(from.string(), error)) << error;
       std::string state = recorded.state_json();
       const size_t score = state.find("\"score\":") + 8;
       state.replace(score, state.find(',', score) - score, "999999");
       rewrite_session(from, to, [state](session::Event &e) { set_state(e, state); });
     },
     3, "the score is 40 where the recording ends at 999999"},
    // A state no game writes: a field whose name a JSON pointer must
    // escape, holding arrays nested 100000 deep.
    {"TheEndStateNoGameWrites",
     [](const fs::path &from, const fs::path &to) {
       const std::string state =
           "{\"x~/y\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
       rewrite_session(from, to, [state](session::Event &e) { set_state(e, state); });
     },
     3, "the end state's x~0~1y is missing where the recording's is an array of 1"},
    {"TheEndPictureChanged",
     [](const fs::path &from, const fs::path &to) {
       rewrite_session(from, to, [](session::Event &e) {
         static std::vector<uint8_t> pixels;
         if (auto *end = std::get_if<session::End>(&e)) {
           pixels.assign(end->pixels.data, end->pixels.data + end->pixels.size);
           pixels[50 * 320 + 100] ^= 0x01;
           end->pixels = {pixels.data(), pixels.size()};
         }
       });
     },
     3, "the last picture differs in 1 pixel, at (100, 50): colour "},
    {"TheFinalEventTakenOut",
     [](const fs::path &from, const fs::path &to) {
       edit_session(from, to, [](std::vector<session::Event> &events) { events.pop_back(); });
     },
     3, "past the recording's end"},
    {"AnotherBuilds",
     [](const fs::path &from, const fs::path &to) {
       std::ifstream in(from, std::ios::binary);
       std::string s{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
       s[17] = s[17] == '0' ? '1' : '0';  // the first digit of the build id
       check_header_again(reinterpret_cast<uint8_t *>(s.data()));
       std::ofstream(to, std::ios::binary) << s;
     },
     2, "was recorded by another build"},
};

class ForgedRecording : public testing::TestWithParam<Forgery> {
 protected:
  void SetUp() override { record_session(run_.dir(), "game.rec", ScoringGame.c_str()); }
  HeadlessRun run_;
};

// Replayed, the forgery ends as one that went another way (or is refused),
// with the reason; verified, it is not, for the same reason, and the
// verdict's JSON says so too.
TEST_P(ForgedRecording, IsNotTakenForTheGame) {
  GetParam().forge(run_.file("game.rec"), run_.file("forged.rec"));
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(run_.run({"--replay", "forged.rec"}), GetParam().exit_code);
  EXPECT_NE(run_.err().find(GetParam().says), std::string::npos) << run_.err();
  EXPECT_EQ(std::count(run_.err().begin(), run_.err().end(), '\n'), 1) << run_.err();

  EXPECT_EQ(run_.verify({"forged.rec", "--state", "verdict.json"}), GetParam().exit_code);
  if (GetParam().exit_code == 2) {
    EXPECT_NE(run_.err().find(GetParam().says), std::string::npos) << run_.err();
    EXPECT_FALSE(fs::exists(run_.file("verdict.json")));
    return;
  }
  EXPECT_EQ(run_.out().rfind("forged.rec: not verified: ", 0), 0u) << run_.out();
  EXPECT_NE(run_.out().find(GetParam().says), std::string::npos) << run_.out();
  EXPECT_EQ(std::count(run_.out().begin(), run_.out().end(), '\n'), 1) << run_.out();
  const Json verdict = parse_json(run_.read("verdict.json"));
  EXPECT_FALSE(verdict["verified"].as_bool());
  EXPECT_NE(verdict["reason"].as_string().find(GetParam().says), std::string::npos);
  EXPECT_TRUE(verdict["score"].is_null());
}

INSTANTIATE_TEST_SUITE_P(Kinds, ForgedRecording, testing::ValuesIn(Forgeries),
                         [](const testing::TestParamInfo<Forgery> &info) {
                           return std::string(info.param.name);
                         });

// The untouched recording replays as it did and is verified with the score,
// the blocks and the length of the game the keys play.
TEST_F(ForgedRecording, TheUntouchedRecordingIsVerified) {
  const Json live = run_.run_state({"--keys", ScoringGame});
  const int64_t score = live["game"]["score"].as_int();
  ASSERT_GT(score, 0);
  EXPECT_EQ(run_.run({"--replay", "game.rec"}), 0) << run_.err();
  ASSERT_EQ(run_.verify({"game.rec", "--state", "verdict.json"}), 0) << run_.err() << run_.out();
  SessionReplay recorded;
  std::string error;
  ASSERT_TRUE(recorded.load(run_.file("game.rec").string(), error)) << error;
  const std::string says = "game.rec: verified: a score of " + std::to_string(score) + ", " +
                           std::to_string(live["game"]["blocks_cleared"].as_int()) +
                           " blocks cleared, 0:";
  EXPECT_EQ(run_.out().rfind(says, 0), 0u) << run_.out();
  EXPECT_NE(run_.out().find(" of play, build " + std::string(BuildId) +
                            ", recorded on the headless runner\n"),
            std::string::npos)
      << run_.out();
  const Json verdict = parse_json(run_.read("verdict.json"));
  EXPECT_TRUE(verdict["verified"].as_bool());
  EXPECT_TRUE(verdict["reason"].is_null());
  EXPECT_FALSE(verdict["stopped_at_bound"].as_bool());
  EXPECT_EQ(verdict["score"].as_int(), score);
  EXPECT_EQ(verdict["blocks_cleared"].as_int(), live["game"]["blocks_cleared"].as_int());
  EXPECT_EQ(verdict["session_ms"].as_int(), static_cast<int64_t>(recorded.session_ms()));
  EXPECT_EQ(verdict["build"].as_string(), BuildId);
  EXPECT_EQ(verdict["recorded_on"].as_string(), "headless");
}

}  // namespace
