// The song data built into the game: both renditions of both songs keep the
// stream invariants, use the channels the game's music is written for, and
// share one sequence of waits, so that they keep the same time.
#include <gtest/gtest.h>

#include "audio/song_table.h"
#include "song_stream_walk.h"

namespace {

struct SongCase {
  const char *name;
  const SongTable *table;
  std::set<int> opl_channels;
  std::set<int> midi_channels;
};
// Test output names the case rather than dumping its bytes.
void PrintTo(const SongCase &c, std::ostream *out) { *out << c.name; }

const SongCase Songs[] = {
    {"A", &song_a, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 10}},
    {"B", &song_b, {0, 1, 2, 3, 4}, {1, 2, 10}},
};

class SongData : public ::testing::TestWithParam<SongCase> {};

TEST_P(SongData, OplRenditionKeepsTheInvariants) {
  WalkResult r = walk_opl(GetParam().table->entry[RenditionOpl2]);
  EXPECT_EQ(r.fault, "");
  EXPECT_EQ(r.channels, GetParam().opl_channels);
}

TEST_P(SongData, MidiRenditionKeepsTheInvariants) {
  WalkResult r = walk_midi(GetParam().table->entry[RenditionMidi]);
  EXPECT_EQ(r.fault, "");
  EXPECT_EQ(r.channels, GetParam().midi_channels);
}

TEST_P(SongData, RenditionsShareTheirWaits) {
  WalkResult opl = walk_opl(GetParam().table->entry[RenditionOpl2]);
  WalkResult midi = walk_midi(GetParam().table->entry[RenditionMidi]);
  EXPECT_EQ(opl.waits, midi.waits);
}

TEST_P(SongData, PassLastsAboutHalfAMinute) {
  WalkResult r = walk_opl(GetParam().table->entry[RenditionOpl2]);
  EXPECT_GE(r.pass_ticks, 2600u);
  EXPECT_LE(r.pass_ticks, 3100u);
  EXPECT_GE(r.waits.size(), 250u);
}

TEST_P(SongData, FitsTheLengthField) {
  for (const SongStream &s : GetParam().table->entry) {
    EXPECT_NE(s.stream, nullptr);
    EXPECT_GT(s.length, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Songs, SongData, ::testing::ValuesIn(Songs),
                         [](const auto &info) { return std::string(info.param.name); });

// The walker itself: the faults it must see.
TEST(SongStreamWalk, CatchesBrokenStreams) {
  struct Case {
    std::vector<uint8_t> bytes;
    bool opl;
    const char *why;
  };
  const Case cases[] = {
      {{0x20, 0x01, 0xBD, 0x00}, true, "rhythm-off pair not first"},
      {{0xBD, 0x00, 0xA0, 0x44, 0xB0, 0x32}, true, "key-on before the voice"},
      {{0xBD, 0x00, 0xA0, 0xFF, 0x08}, true, "wait inside a pair"},
      {{0xBD, 0x00, 0xFF}, true, "FFh last"},
      {{0x90, 0x40, 0x50, 0x40, 0x00}, false, "running status"},
      {{0xB0, 0x07, 0x64}, false, "a controller"},
      {{0x90, 0x40, 0x50}, false, "a note left sounding"},
  };
  for (const Case &c : cases) {
    SongStream s{c.bytes.data(), static_cast<uint16_t>(c.bytes.size())};
    EXPECT_NE((c.opl ? walk_opl(s) : walk_midi(s)).fault, "") << c.why;
  }
}

}  // namespace
