// The file of a recorded session: what one holds reads back as written, and
// every file that is not a whole recording of this build is refused with
// its one line, both by the reader and by the program, before anything is
// written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "platform/key_code.h"
#include "support/headless_run.h"
#include "support/in_process_run.h"
#include "support/png_picture.h"
#include "support/session_rewrite.h"
#include "support/session_view.h"
#include "targets/host/session/build_id.h"
#include "targets/host/session/session_format.h"
#include "targets/host/session/session_writer.h"
#include "targets/host/session_files/session_record.h"
#include "targets/host/session_files/session_replay.h"
#include "targets/web/page.h"
#include "targets/web/web_recording.h"

namespace fs = std::filesystem;

namespace {

std::string bytes_of(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put(const fs::path &path, const std::string &bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The header's check made again, for a header changed on purpose.
std::string checked_again(std::string s) {
  check_header_again(reinterpret_cast<uint8_t *>(s.data()));
  return s;
}

// A small recording with one event of every kind.
std::string written_session(const fs::path &path) {
  VirtualPcConfig pc;
  pc.lpt_base[0] = 0x378;
  pc.sb = false;
  SessionRecord record;
  std::string error;
  EXPECT_TRUE(record.open(path.string(), pc, session::Recorder::Headless, error)) << error;
  const uint8_t file[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  record.file_read(true, file, 8);
  record.ticks(5);
  record.ticks(5 + session::MaxTicksStep);  // the longest step
  record.key_ready(1);
  record.key(KeyEnter, 1250);
  record.key_ready(0);
  static uint8_t pixels[320 * 200];
  static uint8_t dac[256][3];
  pixels[7] = 9;
  dac[9][1] = 63;
  EXPECT_TRUE(record.finish(1, 1500, "{\"x\":1}", pixels, dac));
  return bytes_of(path);
}

// A recording kept in memory, as the page keeps its own.
class MemoryRecording : public SessionWriter {
 public:
  std::vector<uint8_t> kept;

 private:
  bool file_fits(uint64_t) const override { return true; }
  bool ended(session::Ending) override {
    kept = events();
    return true;
  }
};

// The page's side of its recorder (targets/web/page.h): the pieces kept as
// they come and the file made at the end, as web/game/recording.js makes it.
struct PageSide {
  std::vector<uint8_t> events;
  int pieces = 0;
  std::string file;
} page_side;

extern "C" void page_recording_piece(const uint8_t *events, uint32_t size) {
  page_side.events.insert(page_side.events.end(), events, events + size);
  ++page_side.pieces;
}

extern "C" void page_recording(const uint8_t *header, uint32_t header_size, const uint8_t *events,
                               uint32_t size, bool, double) {
  page_side.events.insert(page_side.events.end(), events, events + size);
  std::string deflated(compressBound(static_cast<uLong>(page_side.events.size())), '\0');
  uLongf made = deflated.size();
  compress(reinterpret_cast<Bytef *>(deflated.data()), &made, page_side.events.data(),
           static_cast<uLong>(page_side.events.size()));
  deflated.resize(made);
  page_side.file.assign(header, header + header_size);
  page_side.file += deflated;
  page_side.events.clear();
}

class SessionFile : public testing::Test {
 protected:
  void SetUp() override { valid_ = written_session(run_.file("good.rec")); }
  HeadlessRun run_;
  std::string valid_;
};

TEST_F(SessionFile, ReadsBackWhatWasWritten) {
  SessionReplay replay;
  std::string error;
  ASSERT_TRUE(replay.load(run_.file("good.rec").string(), error)) << error;
  EXPECT_EQ(replay.pc().lpt_base[0], 0x378);
  EXPECT_TRUE(replay.pc().adlib && replay.pc().mpu401 && !replay.pc().sb);
  uint8_t buffer[8] = {};
  EXPECT_TRUE(replay.file_read(buffer, 8));
  EXPECT_EQ(buffer[7], 8);
  EXPECT_EQ(replay.ticks(), 5u);
  EXPECT_EQ(replay.ticks(), 5 + session::MaxTicksStep);
  EXPECT_EQ(replay.key_ready(), 1);
  uint64_t when = 0;
  EXPECT_EQ(replay.key(when), KeyEnter);
  EXPECT_EQ(when, 1250u);
  EXPECT_EQ(replay.key_ready(), 0);
  EXPECT_TRUE(replay.at_end());
  EXPECT_FALSE(replay.diverged());
  EXPECT_EQ(replay.exit_code(), 1);
  EXPECT_EQ(replay.session_ms(), 1500u);
  EXPECT_EQ(replay.state_json(), "{\"x\":1}");
  EXPECT_EQ(replay.pixels()[7], 9);
  EXPECT_EQ(replay.dac()[9 * 3 + 1], 63);
  // A read the recording does not have next.
  EXPECT_EQ(replay.ticks(), 5 + session::MaxTicksStep);
  EXPECT_TRUE(replay.diverged());
}

// The options of a short session in process: a game, then the quit.
bool game_and_quit(HeadlessOptions &options) {
  return options_of_keys(
      "100:Enter 200:Down 300:Enter 400:Enter 500:y 1000:Space 1500:Left 2500:Space 6000:q "
      "6100:y",
      options);
}

// The recorder writes the page's recording into memory and the desktop's
// into a file: the same session played twice (a game and the quit) holds
// the same events both ways, the end included, behind the same header.
TEST_F(SessionFile, ASessionRecordedIntoMemoryHoldsTheEventsOfItsFile) {
  const fs::path memory_events = run_.file("memory.events");
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(run_.dir().c_str()) != 0) _exit(100);
    HeadlessOptions options;
    if (!game_and_quit(options)) _exit(101);
    std::string error;
    SessionRecord file;
    if (!file.open("file.rec", options.pc, session::Recorder::Headless, error)) _exit(102);
    if (record_in_process(options, file) != 0) _exit(103);
    fs::remove("krambolo.hig");  // the second run reads what the first did
    MemoryRecording memory;
    if (record_in_process(options, memory) != 0) _exit(104);
    std::ofstream(memory_events, std::ios::binary)
        .write(reinterpret_cast<const char *>(memory.kept.data()),
               static_cast<std::streamsize>(memory.kept.size()));
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);

  VirtualPcConfig pc;
  const auto header = session::header(pc, session::Recorder::Headless);
  const std::string file = bytes_of(run_.file("file.rec"));
  ASSERT_GT(file.size(), header.size());
  EXPECT_EQ(file.substr(0, header.size()), std::string(header.begin(), header.end()));
  std::string inflated(1 << 24, '\0');
  uLongf size = inflated.size();
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef *>(inflated.data()), &size,
                       reinterpret_cast<const Bytef *>(file.data() + header.size()),
                       file.size() - header.size()),
            Z_OK);
  inflated.resize(size);
  const std::string memory = bytes_of(memory_events);
  EXPECT_GT(memory.size(), size_t{session::PictureBytes});  // the end's picture at least
  EXPECT_TRUE(inflated == memory) << "the file holds " << inflated.size()
                                  << " bytes of events, memory " << memory.size();
}

// A session too long for its recording's bounds (lowered here, for a short
// one): the recording ends, whole, at the read that would take it past
// them, the player told once, and the game goes on to its own end; the
// recording replays to where it stopped, its state and picture there the
// recorded ones; the next session records whole. The file's recorder and
// the page's, bounded by the events and by the file.
struct Bounded {
  const char *name;
  bool page;
  session::Bounds bounds;
};

void PrintTo(const Bounded &b, std::ostream *os) { *os << b.name; }

// The session's answers take about 1300 bytes; each bound leaves room for
// about half of them.
constexpr uint64_t Half = 650;
const Bounded BoundedRecordings[] = {
    {"FileByItsEvents", false, {session::MaxFileBytes, session::EndReserve + Half}},
    {"FileByItsLength",
     false,
     {session::HeaderLength + session::EndReserve + Half, session::MaxEventBytes}},
    {"PageByItsEvents", true, {session::MaxFileBytes, session::EndReserve + Half}},
    {"PageByItsLength",
     true,
     {session::HeaderLength + session::EndReserve + Half, session::MaxEventBytes}},
};

class BoundedRecording : public SessionFile, public testing::WithParamInterface<Bounded> {};

TEST_P(BoundedRecording, EndsWholeAtItsBoundAndReplaysToThere) {
  const Bounded &b = GetParam();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(run_.dir().c_str()) != 0) _exit(100);
    if (!std::freopen("recorder.err", "w", stderr)) _exit(101);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    HeadlessOptions options;
    if (!game_and_quit(options)) _exit(102);
    std::string error;
    // The bounded session, then the next one.
    for (const char *name : {"bounded.rec", "next.rec"}) {
      const session::Bounds bounds =
          name == std::string("bounded.rec") ? b.bounds : session::Bounds{};
      fs::remove("krambolo.hig");
      int code;
      if (b.page) {
        WebRecording page(options.pc, bounds);
        code = record_in_process(options, page);
        put(name, page_side.file);
      } else {
        SessionRecord file(bounds);
        if (!file.open(name, options.pc, session::Recorder::Headless, error)) _exit(103);
        code = record_in_process(options, file);
      }
      if (code != 0) _exit(104);
    }
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "the game did not go on to its end";
  const std::string told = run_.read("recorder.err");
  EXPECT_EQ(told,
            "krambolo: the recording is as long as a recording can be and ends here, whole; "
            "the game goes on unrecorded\n");

  EXPECT_LE(fs::file_size(run_.file("bounded.rec")), b.bounds.file_bytes);
  SessionReplay bounded(b.bounds), next;
  std::string error;
  ASSERT_TRUE(bounded.load(run_.file("bounded.rec").string(), error)) << error;
  EXPECT_LE(bounded.events().size + session::EndReserve, b.bounds.event_bytes);
  EXPECT_EQ(bounded.ending(), session::Ending::AtBound);
  ASSERT_TRUE(next.load(run_.file("next.rec").string(), error)) << error;
  EXPECT_EQ(next.ending(), session::Ending::Exit);
  EXPECT_GT(bounded.session_ms(), 500u) << "stopped before the game began";
  EXPECT_LT(bounded.session_ms() + 1000, next.session_ms()) << "stopped at the end";

  const Json replayed = run_.run_state({"--replay", "bounded.rec", "--shot", "end:end.png"});
  EXPECT_EQ(replayed["exit_code"].as_int(), 0) << run_.err();
  EXPECT_EQ(run_.err(),
            "krambolo: the replay ends where the recording stopped, at the most a recording "
            "holds\n");
  EXPECT_EQ(replayed["virtual_ms"].as_int(), static_cast<int64_t>(bounded.session_ms()));
  EXPECT_EQ(run_.read("state.json"), bounded.state_json());
  const Picture end = read_png(run_.file("end.png"));
  EXPECT_TRUE(end.pixels == bounded.pixels()) << "the picture where the recording stopped";
  // Verified up to where it stopped, and said so.
  ASSERT_EQ(run_.verify({"bounded.rec", "--state", "verdict.json"}), 0) << run_.err();
  const std::string out = run_.out();
  EXPECT_EQ(out.rfind("bounded.rec: verified: ", 0), 0u) << out;
  EXPECT_NE(out.find(", recorded up to the most a recording holds\n"), std::string::npos) << out;
  const Json verdict = parse_json(run_.read("verdict.json"));
  EXPECT_TRUE(verdict["verified"].as_bool());
  EXPECT_TRUE(verdict["stopped_at_bound"].as_bool());
  EXPECT_EQ(verdict["session_ms"].as_int(), static_cast<int64_t>(bounded.session_ms()));

  EXPECT_EQ(run_.run_state({"--replay", "next.rec"})["exit_code"].as_int(), 0) << run_.err();
  EXPECT_EQ(run_.err(), "");
}

INSTANTIATE_TEST_SUITE_P(Recorders, BoundedRecording, testing::ValuesIn(BoundedRecordings),
                         [](const testing::TestParamInfo<Bounded> &info) {
                           return std::string(info.param.name);
                         });

// A file read is the recorded one only when the game asks for as many bytes
// as the recorded buffer holds: a read of another size is a session the
// recording does not hold.
TEST_F(SessionFile, AFileReadOfAnotherSizeDiverges) {
  for (const uint16_t count : {8, 4, 16}) {
    SCOPED_TRACE(count);
    SessionReplay replay;
    std::string error;
    ASSERT_TRUE(replay.load(run_.file("good.rec").string(), error)) << error;
    uint8_t buffer[16] = {};
    EXPECT_TRUE(replay.file_read(buffer, count));
    EXPECT_EQ(replay.diverged(), count != 8);
  }
}

// Where the game goes another way, the replay says what it read and what
// the recording holds there (or that it holds no more).
TEST_F(SessionFile, ADivergenceSaysWhatTheGameReadAndWhatTheRecordingHolds) {
  uint8_t buffer[16] = {};
  uint64_t when = 0;
  const std::function<void(SessionReplay &)> whole[] = {
      [&](SessionReplay &r) { r.file_read(buffer, 8); },
      [](SessionReplay &r) { r.ticks(); },
      [](SessionReplay &r) { r.ticks(); },
      [](SessionReplay &r) { r.key_ready(); },
      [&](SessionReplay &r) { r.key(when); },
      [](SessionReplay &r) { r.key_ready(); },
  };
  struct Case {
    size_t after;  // the reads of the recorded session made first
    std::function<void(SessionReplay &)> read;
    const char *says;
  };
  const Case cases[] = {
      {0, [](SessionReplay &r) { r.ticks(); },
       "the game read the clock where the recording holds a file read of 8 bytes"},
      {0, [&](SessionReplay &r) { r.file_read(buffer, 4); },
       "the game read a file of 4 bytes where the recording holds a file read of 8 bytes"},
      {1, [](SessionReplay &r) { r.key_ready(); },
       "the game read the keyboard's state where the recording holds a clock reading"},
      {4, [](SessionReplay &r) { r.ticks(); },
       "the game read the clock where the recording holds a key"},
      {6, [&](SessionReplay &r) { r.key(when); }, "the game read a key past the recording's end"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.says);
    SessionReplay replay;
    std::string error;
    ASSERT_TRUE(replay.load(run_.file("good.rec").string(), error)) << error;
    for (size_t i = 0; i < c.after; ++i) whole[i](replay);
    ASSERT_FALSE(replay.diverged());
    c.read(replay);
    EXPECT_TRUE(replay.diverged());
    EXPECT_EQ(replay.divergence(), c.says);
  }
}

// What a replay reads, written again event by event, is the same file: the
// reader takes every field the recorder writes.
TEST_F(SessionFile, ReadAndWrittenAgainItIsTheSameFile) {
  ASSERT_NO_FATAL_FAILURE(rewrite_session(run_.file("good.rec"), run_.file("again.rec")));
  EXPECT_EQ(bytes_of(run_.file("again.rec")), valid_);
}

// A recording's bytes made in memory: this build's header, then the event
// bytes deflated, then what is put after the stream.
std::vector<uint8_t> recording_of_bytes(const std::vector<uint8_t> &raw,
                                        const std::vector<uint8_t> &after = {}) {
  VirtualPcConfig pc;
  pc.lpt_base[0] = 0x378;
  const auto header = session::header(pc, session::Recorder::Headless);
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> out(header.begin(), header.end());
  out.resize(out.size() + size);
  compress(out.data() + header.size(), &size, raw.data(), static_cast<uLong>(raw.size()));
  out.resize(header.size() + size);
  out.insert(out.end(), after.begin(), after.end());
  return out;
}

std::vector<uint8_t> recording_of(const std::vector<session::Event> &events,
                                  const std::vector<uint8_t> &after = {}) {
  std::vector<uint8_t> raw;
  session::EventWriter writer(raw);
  for (const session::Event &e : events) writer.write(e);
  return recording_of_bytes(raw, after);
}

// An end after session_ms of the session, with its state and picture.
session::End end_at(uint64_t session_ms) {
  static const uint8_t picture[session::PictureBytes + session::DacBytes] = {};
  return {1,
          session_ms,
          {reinterpret_cast<const uint8_t *>("{}"), 2},
          {picture, session::PictureBytes},
          {picture, session::DacBytes}};
}

// The load over bytes, with no file: each of its checks in turn (the header,
// the stream, the events, the end) refuses what it finds in its one line,
// which names the bytes as the caller does.
TEST(SessionBytes, EachCheckRefusesWhatItFindsInItsLine) {
  struct Row {
    const char *name;
    std::vector<uint8_t> bytes;
    const char *line;  // empty: the recording loads
  };
  const auto header = session::header(VirtualPcConfig{}, session::Recorder::Headless);
  const std::vector<uint8_t> only_header(header.begin(), header.end());
  const Row rows[] = {
      {"nothing", {}, "r.rec is not a recorded session of krambolo"},
      {"only the header", only_header, "r.rec is cut short or damaged"},
      {"a whole recording", recording_of({session::Ticks{5}, end_at(10)}), ""},
      {"no end", recording_of({session::Ticks{5}}), "r.rec is cut short or damaged"},
      {"an event after the end", recording_of({end_at(10), session::Ticks{5}}),
       "r.rec is cut short or damaged"},
      {"a byte after the stream", recording_of({end_at(10)}, {0}), "r.rec is cut short or damaged"},
      {"an unknown event", recording_of_bytes({0x09}),
       "r.rec is not a recorded session of krambolo"},
      {"a clock step too long",
       recording_of({session::Ticks{session::MaxTicksStep + 1}, end_at(10)}),
       "r.rec holds a clock step of 1001 ms, which no session makes"},
      {"a key before the clock",
       recording_of({session::Ticks{900}, session::Key{KeyEnter, 10}, end_at(1000)}),
       "r.rec holds a key read at 10 ms, before the clock's 900 ms"},
      {"an end before a key", recording_of({session::Key{KeyEnter, 50}, end_at(20)}),
       "r.rec holds a key read after the session's end"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    SessionReplay replay;
    std::string error;
    EXPECT_EQ(replay.load(row.bytes.data(), row.bytes.size(), "r.rec", error), *row.line == '\0')
        << error;
    EXPECT_EQ(error, row.line);
    if (*row.line == '\0') {
      EXPECT_EQ(replay.ticks(), 5u);
      EXPECT_EQ(replay.exit_code(), 1);
      EXPECT_EQ(replay.state_json(), "{}");
    }
  }
}

struct BadFile {
  const char *name;
  std::string (*make)(const std::string &valid);
  const char *says;
};

void PrintTo(const BadFile &b, std::ostream *os) { *os << b.name; }

const BadFile BadFiles[] = {
    {"Empty", [](const std::string &) { return std::string(); }, "is not a recorded session"},
    {"Garbage", [](const std::string &) { return std::string(500, 'x'); },
     "is not a recorded session"},
    {"AnotherBuild",
     [](const std::string &v) {
       std::string s = v;
       char &digit = s[session::BuildIdOffset];
       digit = digit == '0' ? '1' : '0';
       return checked_again(s);
     },
     "was recorded by another build"},
    {"AnotherFormat",
     [](const std::string &v) {
       std::string s = v;
       s[session::VersionOffset] = static_cast<char>(session::Version + 1);
       return s;
     },
     "was recorded by another build"},
    {"NoKnownRecorder",
     [](const std::string &v) {
       std::string s = v;
       s[session::RecorderOffset] = 4;  // past the last kind of machine
       return checked_again(s);
     },
     "is cut short or damaged"},
    {"CutShort", [](const std::string &v) { return v.substr(0, v.size() - 20); },
     "is cut short or damaged"},
    {"OnlyTheHeader",
     [](const std::string &v) { return v.substr(0, size_t(session::HeaderLength)); },
     "is cut short or damaged"},
    {"DamagedInTheMiddle",
     [](const std::string &v) {
       std::string s = v;
       for (size_t i = session::HeaderLength + 4; i < s.size() - 4; i += 7) s[i] ^= 0x5A;
       return s;
     },
     "is cut short or damaged"},
};

class BadSessionFile : public SessionFile, public testing::WithParamInterface<BadFile> {};

TEST_P(BadSessionFile, IsOneLineExitTwoAndNothingWritten) {
  const BadFile &bad = GetParam();
  put(run_.file("bad.rec"), bad.make(valid_));
  SessionReplay replay;
  std::string error;
  EXPECT_FALSE(replay.load(run_.file("bad.rec").string(), error));
  EXPECT_NE(error.find(bad.says), std::string::npos) << error;

  // The headless target and the desktop refuse it before they write or open
  // anything.
  EXPECT_EQ(run_.run({"--replay", "bad.rec", "--state", "state.json", "--shot", "end:end.png",
                      "--ports", "ports.log"}),
            2);
  EXPECT_NE(run_.err().find(bad.says), std::string::npos) << run_.err();
  EXPECT_EQ(std::count(run_.err().begin(), run_.err().end(), '\n'), 1) << run_.err();
  EXPECT_FALSE(fs::exists(run_.file("state.json")));
  EXPECT_FALSE(fs::exists(run_.file("end.png")));
  EXPECT_FALSE(fs::exists(run_.file("ports.log")));
  const std::string desktop = "cd '" + run_.dir().string() + "' && env -u DISPLAY '" +
                              KRAMBOLO_BINARY + "' --replay bad.rec 2> desktop.err";
  EXPECT_EQ(WEXITSTATUS(std::system(desktop.c_str())), 2);
  EXPECT_NE(run_.read("desktop.err").find(bad.says), std::string::npos) << run_.read("desktop.err");
}

INSTANTIATE_TEST_SUITE_P(Kinds, BadSessionFile, testing::ValuesIn(BadFiles),
                         [](const testing::TestParamInfo<BadFile> &info) {
                           return std::string(info.param.name);
                         });

}  // namespace

namespace {

// Every byte of the header counts: flipped, any one of them makes the file
// no recording of this build on this machine, refused as such. Past the
// magic and the format's version, a flipped byte (the build id's too) is
// damage the check finds, not another build.
TEST_F(SessionFile, EveryHeaderByteIsChecked) {
  for (int i = 0; i < session::HeaderLength; ++i) {
    SCOPED_TRACE(i);
    std::string s = valid_;
    s[i] = static_cast<char>(s[i] ^ 0x01);
    put(run_.file("flipped.rec"), s);
    SessionReplay replay;
    std::string error;
    EXPECT_FALSE(replay.load(run_.file("flipped.rec").string(), error));
    const char *says = i < 16    ? "is not a recorded session"
                       : i == 16 ? "was recorded by another build"
                                 : "is cut short or damaged";
    EXPECT_NE(error.find(says), std::string::npos) << error;
  }
}

// What is not a regular file is not read at all, and a file that only looks
// like one (/proc/self/mem gives no bytes) is none: one line, exit 2.
TEST_F(SessionFile, WhatIsNotARegularFileIsRefused) {
  ASSERT_EQ(mkfifo(run_.file("fifo").c_str(), 0644), 0);
  fs::create_directory(run_.file("folder"));
  const std::pair<std::string, std::string> places[] = {
      {run_.file("folder").string(), "not a regular file"},
      {run_.file("fifo").string(), "not a regular file"},
      {"/dev/zero", "not a regular file"},
      {"/proc/self/mem", "is not a recorded session"},
  };
  for (const auto &[place, says] : places) {
    SCOPED_TRACE(place);
    EXPECT_EQ(run_.run({"--replay", place, "--state", "state.json"}), 2);
    EXPECT_NE(run_.err().find(says), std::string::npos) << run_.err();
    EXPECT_EQ(std::count(run_.err().begin(), run_.err().end(), '\n'), 1) << run_.err();
    EXPECT_FALSE(fs::exists(run_.file("state.json")));
  }
}

// Recordings killed halfway (SIGKILL, a power cut) leave their temporary
// files; the next recording of that name takes them away, and only them:
// its name, a dot and six letters or digits, a regular file of the
// player's own that no live recording is writing.
TEST_F(SessionFile, ARecordingRemovesTheTemporaryFilesOfRecordingsKilledHalfway) {
  struct Row {
    const char *name;
    bool goes;
  };
  const Row rows[] = {
      {"r.rec.a1B2c3", true},      {"r.rec.ZZZZZZ", true},  {"r.rec.a1B2c", false},
      {"r.rec.a1B2c3d", false},    {"r.rec.a1B-c3", false}, {"r.rec-a1B2c3", false},
      {"other.rec.a1B2c3", false}, {"notes.txt", false},
  };
  for (const Row &row : rows) put(run_.file(row.name), "half");
  fs::create_directory(run_.file("r.rec.Folder"));
  fs::create_symlink("notes.txt", run_.file("r.rec.Linked"));
  const bool as_root = ::geteuid() == 0;
  if (as_root) {
    put(run_.file("r.rec.Theirs"), "half");
    ASSERT_EQ(::chown(run_.file("r.rec.Theirs").c_str(), 65534, 65534), 0);
  }
  // A recording of the same name still being made, whose temporary file
  // must stay.
  SessionRecord live;
  std::string error;
  ASSERT_TRUE(
      live.open(run_.file("r.rec").string(), VirtualPcConfig{}, session::Recorder::Headless, error))
      << error;
  const std::string fixtures[] = {"r.rec.Folder", "r.rec.Linked", "r.rec.Theirs"};
  std::string writing;  // the live recording's temporary file
  for (const auto &entry : fs::directory_iterator(run_.dir())) {
    const std::string name = entry.path().filename().string();
    const auto named = [&](const std::string &n) { return n == name; };
    if (name.size() == 12 && name.rfind("r.rec.", 0) == 0 &&
        std::none_of(std::begin(rows), std::end(rows),
                     [&](const Row &r) { return named(r.name); }) &&
        std::none_of(std::begin(fixtures), std::end(fixtures), named))
      writing = name;
  }
  ASSERT_FALSE(writing.empty()) << "the live recording has no temporary file";

  SessionRecord next;
  ASSERT_TRUE(
      next.open(run_.file("r.rec").string(), VirtualPcConfig{}, session::Recorder::Headless, error))
      << error;
  for (const Row &row : rows) EXPECT_EQ(fs::exists(run_.file(row.name)), !row.goes) << row.name;
  EXPECT_TRUE(fs::is_directory(run_.file("r.rec.Folder")));
  EXPECT_TRUE(fs::is_symlink(run_.file("r.rec.Linked")));
  if (as_root) {
    EXPECT_TRUE(fs::exists(run_.file("r.rec.Theirs")));
  }
  EXPECT_TRUE(fs::exists(run_.file(writing))) << "the live recording's temporary file went";
  // The live recording still ends whole under its name.
  static uint8_t pixels[320 * 200];
  static uint8_t dac[256][3];
  EXPECT_TRUE(live.finish(1, 10, "{}", pixels, dac));
  SessionReplay replay;
  EXPECT_TRUE(replay.load(run_.file("r.rec").string(), error)) << error;
}

// A small file whose stream would inflate beyond any session's events (a
// zip bomb) is refused without inflating it all.
TEST_F(SessionFile, AStreamThatInflatesBeyondAnySessionIsRefused) {
  std::string bomb = valid_.substr(0, size_t(session::HeaderLength));
  z_stream zip{};
  ASSERT_EQ(deflateInit(&zip, Z_BEST_SPEED), Z_OK);
  // Zeros: the bound comes before any event is read.
  static uint8_t zeros[1 << 20];
  uint8_t out[1 << 16];
  const auto drain = [&](int flush) {
    do {
      zip.next_out = out;
      zip.avail_out = sizeof out;
      deflate(&zip, flush);
      bomb.append(reinterpret_cast<char *>(out), sizeof out - zip.avail_out);
    } while (zip.avail_out == 0);
  };
  for (uint64_t fed = 0; fed <= session::MaxEventBytes; fed += sizeof zeros) {
    zip.next_in = zeros;
    zip.avail_in = sizeof zeros;
    drain(Z_NO_FLUSH);
  }
  drain(Z_FINISH);
  deflateEnd(&zip);
  ASSERT_LT(bomb.size(), 2u << 20);
  put(run_.file("bomb.rec"), bomb);
  EXPECT_EQ(run_.run({"--replay", "bomb.rec", "--state", "state.json"}), 2);
  EXPECT_NE(run_.err().find("holds more than any recorded session"), std::string::npos)
      << run_.err();
  EXPECT_FALSE(fs::exists(run_.file("state.json")));
}

// A recording that ends before the game does: the replay stops at the first
// read it cannot answer, there and then, and its state says 3.
TEST_F(SessionFile, AReplayStopsAtTheFirstReadItCannotAnswer) {
  EXPECT_EQ(run_.run({"--replay", "good.rec", "--state", "state.json"}), 3);
  EXPECT_NE(run_.err().find("went another way"), std::string::npos) << run_.err();
  const Json state = run_.state();
  EXPECT_EQ(state["exit_code"].as_int(), 3);
  EXPECT_LT(state["virtual_ms"].as_int(), 1000);
}

// A replay that went another way exits so, also when an output could not
// be written as well: that line comes, but the code is the replay's.
TEST_F(SessionFile, AReplayThatWentAnotherWayExitsThreeOverAnOutputNotWritten) {
  struct Row {
    const char *state;
    bool written;
  };
  const Row rows[] = {{"state.json", true}, {"none/state.json", false}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.state);
    EXPECT_EQ(run_.run({"--replay", "good.rec", "--state", row.state}), 3) << run_.err();
    EXPECT_NE(run_.err().find("went another way"), std::string::npos) << run_.err();
    EXPECT_EQ(run_.err().find(row.state) == std::string::npos, row.written) << run_.err();
    EXPECT_EQ(fs::exists(run_.file(row.state)), row.written);
  }
}

// The tests' view of a recording walks every kind of event to the End, a
// Break too: the last event of a session ended from outside.
TEST_F(SessionFile, TheTestsViewWalksToTheEndPastABreak) {
  SessionRecord record;
  std::string error;
  ASSERT_TRUE(record.open(run_.file("broken.rec").string(), VirtualPcConfig{},
                          session::Recorder::Headless, error))
      << error;
  record.file_read(false, nullptr, 0);
  record.ticks(5);
  record.key_ready(1);
  record.key(KeyEnter, 250);
  record.ticks(9);
  record.break_at(3);
  static uint8_t pixels[320 * 200];
  static uint8_t dac[256][3];
  ASSERT_TRUE(record.finish(1, 300, "{}", pixels, dac));
  SessionReplay replay;
  ASSERT_TRUE(replay.load(run_.file("broken.rec").string(), error)) << error;
  EXPECT_EQ(clock_readings(replay), (std::vector<uint32_t>{5, 9}));
  EXPECT_EQ(keys_read(replay), std::vector<uint16_t>{KeyEnter});
}

}  // namespace
