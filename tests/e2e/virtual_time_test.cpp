// The virtual clock and the logs that show it: frame boundaries, the cost of
// each call, the clock reading, the line formats of the trace and the port
// log, which frame a shot takes, the PNG palette and the state record's names
// and form.
#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "support/headless_run.h"
#include "targets/host/machine/host_platform.h"

namespace {

// OPL-2 on the Adlib card, so the port log fills from the setup menu on.
const std::string SetupKeys = "100:Enter 200:Down 300:Enter 400:y 1000:Space";

struct Event {
  uint64_t time_us;
  std::string word;  // "ticks", "key", "retrace", "idle" or "port"
  uint64_t value;
};

std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::set<std::string> names_of(const Json &object) {
  std::set<std::string> names;
  for (const std::string &name : object.names()) names.insert(name);
  return names;
}

TEST(VirtualTime, TheLogsFollowTheClockOfTheTable) {
  constexpr uint32_t TickBase = 4294966000u;  // wraps about 1.3 s after the start
  HeadlessRun run;
  const Json state =
      run.run_state({"--keys", SetupKeys, "--until", "1500", "--trace", "trace.log", "--ports",
                     "ports.log", "--tick-base", std::to_string(TickBase)});
  ASSERT_EQ(state["exit_code"].as_int(), 124);

  std::vector<Event> events;
  const std::regex trace_line("(\\d+) (ticks (\\d+)|key (\\d+)|retrace|idle)");
  for (const std::string &line : lines_of(run.read("trace.log"))) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, trace_line)) << line;
    const std::string word = m[2].str().substr(0, m[2].str().find(' '));
    const std::string value = m[3].matched ? m[3].str() : m[4].matched ? m[4].str() : "0";
    events.push_back({std::stoull(m[1].str()), word, std::stoull(value)});
  }
  const std::regex port_line("(\\d+) ([0-9a-f]{4}) ([0-9a-f]{2})");
  std::vector<Event> ports;
  for (const std::string &line : lines_of(run.read("ports.log"))) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, port_line)) << line;
    ports.push_back({std::stoull(m[1].str()), "port", 0});
  }
  ASSERT_GT(ports.size(), 100u);
  events.insert(events.end(), ports.begin(), ports.end());
  std::stable_sort(events.begin(), events.end(),
                   [](const Event &a, const Event &b) { return a.time_us < b.time_us; });

  // The keys of the setup menu come while it waits in read_key: each is read
  // at the very microsecond it was scripted for.
  std::vector<uint64_t> key_times;
  for (const Event &e : events)
    if (e.word == "key") key_times.push_back(e.time_us);
  ASSERT_GE(key_times.size(), 4u);
  EXPECT_EQ(std::vector<uint64_t>(key_times.begin(), key_times.begin() + 4),
            (std::vector<uint64_t>{100000, 200000, 300000, 400000}));

  // read_ticks and port_out cost 1 us each, so no two share a microsecond; a
  // retrace ends on a frame boundary strictly after whatever came before.
  // No call is made at or after --until.
  const Event *last_costly = nullptr;
  uint64_t previous = 0;
  // Every reading is N + (t - start) / 1000 modulo 2^32 for one start time.
  uint64_t start_low = 0, start_high = UINT64_MAX;
  int readings = 0;
  bool wrapped = false;
  for (const Event &e : events) {
    // A retrace is logged at the boundary it waited for, one called before
    // 1500 ms may end past it.
    EXPECT_LT(e.word == "retrace" ? e.time_us - FramePeriodUs : e.time_us, 1500000u);
    if (e.word == "retrace") {
      EXPECT_EQ(e.time_us % FramePeriodUs, 0u) << e.time_us;
      EXPECT_GT(e.time_us, previous);
    }
    if (e.word == "ticks" || e.word == "port") {
      if (last_costly) {
        EXPECT_GT(e.time_us, last_costly->time_us) << e.word;
      }
      last_costly = &e;
    }
    if (e.word == "ticks") {
      const uint64_t ms = static_cast<uint32_t>(e.value - TickBase);
      ASSERT_GE(e.time_us, ms * 1000);
      start_high = std::min(start_high, e.time_us - ms * 1000);
      start_low =
          std::max(start_low, e.time_us >= ms * 1000 + 999 ? e.time_us - ms * 1000 - 999 : 0);
      wrapped |= e.value < TickBase;
      ++readings;
    }
    previous = e.time_us;
  }
  EXPECT_GT(readings, 50);
  EXPECT_LE(start_low, start_high);
  EXPECT_TRUE(wrapped);
  // The stopping call is the first at or after 1500 ms: a retrace that began
  // before it and ended past it puts the end at most one frame later.
  EXPECT_GE(state["virtual_ms"].as_int(), 1500);
  EXPECT_LE(state["virtual_ms"].as_int(), 1500 + 15);
}

TEST(VirtualTime, AShotIsTheFrameOfTheFirstRetraceCalledAtOrAfterItsTime) {
  // In the setup menu each key is read at its own time; the retrace waits
  // that follow it are called at 200000, 214020 and 228288 us, and the menu
  // redraws after each. So the frame at 201 ms (the wait called at 214020)
  // is the one at 200 ms, and 215 ms is the wait called at 228288, after a
  // redraw.
  HeadlessRun run;
  std::vector<std::string> args = {"--keys", SetupKeys, "--until", "600"};
  for (const char *t : {"101", "115", "200", "201", "215"})
    args.insert(args.end(), {"--shot", std::string(t) + ":" + t + ".png"});
  ASSERT_EQ(run.run(args), 124);
  EXPECT_NE(run.read("101.png"), run.read("115.png"));
  EXPECT_EQ(run.read("115.png"), run.read("200.png"));
  EXPECT_EQ(run.read("200.png"), run.read("201.png"));
  EXPECT_NE(run.read("201.png"), run.read("215.png"));

  // Each 6-bit DAC component c is stored as (c << 2) | (c >> 4).
  const Picture picture = read_png(run.file("215.png"));
  ASSERT_EQ(picture.palette.size(), 256u * 3);
  bool full = false;
  for (uint8_t stored : picture.palette) {
    const uint8_t c = stored >> 2;
    EXPECT_EQ(stored, (c << 2) | (c >> 4));
    full |= stored == 255;
  }
  EXPECT_TRUE(full);
}

TEST(VirtualTime, TheStateRecordHasExactlyItsNamedFields) {
  HeadlessRun before, during;
  const Json menu = before.run_state({"--keys", "100:Esc"});
  EXPECT_TRUE(menu["game"].is_null());
  const Json state = during.run_state({"--keys", SetupKeys, "--until", "3000"});
  EXPECT_EQ(names_of(state),
            (std::set<std::string>{"exit_code", "virtual_ms", "settings", "high_score",
                                   "background_index", "block_pattern_index", "colour_theme_index",
                                   "title_theme_index", "game"}));
  EXPECT_EQ(names_of(state["settings"]),
            (std::set<std::string>{"machine_speed", "audio_device", "opl_option", "midi_option"}));
  const Json &game = state["game"];
  EXPECT_EQ(names_of(game),
            (std::set<std::string>{"cells", "piece", "score", "shown_score", "blocks_cleared",
                                   "sweeper_column", "fast_drop", "game_over", "next_index"}));
  EXPECT_EQ(names_of(game["piece"]), (std::set<std::string>{"top_left", "top_right", "bottom_left",
                                                            "bottom_right", "row", "column"}));
  ASSERT_EQ(game["cells"].items().size(), 14u);
  for (const Json &row : game["cells"].items()) {
    ASSERT_EQ(row.items().size(), 16u);
    for (const Json &cell : row.items()) EXPECT_TRUE(cell.is_int());
  }
  EXPECT_TRUE(game["fast_drop"].is_bool());
  EXPECT_TRUE(game["game_over"].is_bool());
}

// The pattern of a JSON object with these fields in this order, written
// without spaces.
std::string object_pattern(const std::vector<std::pair<std::string, std::string>> &fields) {
  std::string pattern;
  for (const auto &[name, value] : fields)
    pattern += (pattern.empty() ? "" : ",") + ("\"" + name + "\":" + value);
  return "\\{" + pattern + "\\}";
}

// Recordings carry the state record and a replay compares it byte for byte,
// so its exact form belongs to the recording format: one line without spaces,
// the fields in this order.
TEST(VirtualTime, TheStateRecordIsOneCompactLineWithItsFieldsInOrder) {
  const std::string number = "-?\\d+", flag = "(true|false)";
  const std::string settings = object_pattern({{"machine_speed", number},
                                               {"audio_device", number},
                                               {"opl_option", number},
                                               {"midi_option", number}});
  const std::string row = "\\[(" + number + ",){15}" + number + "\\]";
  const std::string piece = object_pattern({{"top_left", number},
                                            {"top_right", number},
                                            {"bottom_left", number},
                                            {"bottom_right", number},
                                            {"row", number},
                                            {"column", number}});
  const std::string game = object_pattern({{"cells", "\\[(" + row + ",){13}" + row + "\\]"},
                                           {"piece", piece},
                                           {"score", number},
                                           {"shown_score", number},
                                           {"blocks_cleared", number},
                                           {"sweeper_column", number},
                                           {"fast_drop", flag},
                                           {"game_over", flag},
                                           {"next_index", number}});
  const struct {
    const char *name;
    std::string keys;
    std::string game;
  } cases[] = {
      {"in the setup menu", "100:Esc", "null"},
      {"in a game", SetupKeys, game},
  };
  for (const auto &c : cases) {
    HeadlessRun run;
    run.run_state({"--keys", c.keys, "--until", "3000"});
    const std::regex record(object_pattern({{"exit_code", number},
                                            {"virtual_ms", number},
                                            {"settings", settings},
                                            {"high_score", number},
                                            {"background_index", number},
                                            {"block_pattern_index", number},
                                            {"colour_theme_index", number},
                                            {"title_theme_index", number},
                                            {"game", c.game}}) +
                            "\n");
    const std::string text = run.read("state.json");
    EXPECT_TRUE(std::regex_match(text, record)) << c.name << ": " << text;
  }
}

}  // namespace
