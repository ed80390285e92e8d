// The mapping of machine time to the sample stream, through the cases of
// fixtures/sound_clock_cases.json: the page's sound module runs the same
// table (tests/web/sound_clock.test.mjs).
#include "virtual_pc/sound_clock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "support/json.h"

namespace {

// Replays each case of a JSON table against a clock: every batch first reports its arrival, then
// has its event times placed, and the resulting frames and offset are compared with the table's.
Json cases_file() {
  std::ifstream in(std::filesystem::path(KRAMBOLO_FIXTURES) / "sound_clock_cases.json");
  std::ostringstream text;
  text << in.rdbuf();
  return parse_json(text.str());
}

TEST(SoundClock, PlacesEachCaseOfTheTable) {
  const Json table = cases_file();
  const std::vector<Json> cases = table["cases"].items();
  // An empty table would skip the loop and pass without checking anything.
  ASSERT_FALSE(cases.empty());
  for (const Json &c : cases) {
    SCOPED_TRACE(c["name"].as_string());
    // One clock lives through all batches of a case, so later batches meet the state earlier ones
    // left; the next case starts afresh.
    SoundClock clock(table["latency_us"].as_int());
    int n = 0;
    for (const Json &batch : c["batches"].items()) {
      SCOPED_TRACE("batch " + std::to_string(n++));
      clock.arrive(batch["now_us"].as_int(),
                   frames_to_us(static_cast<uint64_t>(batch["frame"].as_int())));
      std::vector<int64_t> frames;
      for (const Json &t : batch["events"].items())
        frames.push_back(
            static_cast<int64_t>(frame_of(static_cast<uint64_t>(clock.place(t.as_int())))));
      std::vector<int64_t> want;
      for (const Json &f : batch["frames"].items()) want.push_back(f.as_int());
      // Read after the placing, and with EXPECT, so a mismatch still lets the later batches run.
      EXPECT_EQ(clock.offset_us(), batch["offset_us"].as_int());
      EXPECT_EQ(frames, want);
    }
  }
}

}  // namespace
