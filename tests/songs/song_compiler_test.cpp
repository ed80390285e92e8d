// The song compiler: its pitch and wait arithmetic, and a score or stream
// that breaks a rule of the stream format is refused with its place named.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "check.h"
#include "compile.h"
#include "opl_pitch.h"

namespace {

using song::SongError;

// An octave is 1200 cents and a semitone 100, so the result is negative when f is flat of ref.
double cents(double f, double ref) { return 1200.0 * std::log2(f / ref); }

TEST(OplPitch, A440IsInTune) {
  song::OplPitch p = song::opl_pitch(69);
  EXPECT_EQ(p.block, 4);
  // The chip sounds fnum * 49716 / 2^(20 - block) Hz: 580 in block 4 gives 439.99 Hz.
  EXPECT_EQ(p.fnum, 580);
  EXPECT_NEAR(cents(song::opl_frequency(p), 440.0), 0.0, 1.0);
}

TEST(OplPitch, EveryNoteIsInTuneAndFitsTheStream) {
  for (int note = 24; note <= 108; ++note) {
    // The chip has ten bits for fnum and three for the block.
    song::OplPitch p = song::opl_pitch(note);
    EXPECT_LE(p.fnum, 1023) << note;
    EXPECT_LE(p.block, 7) << note;
    // A low byte of FFh would read as a wait in the stream, so such a note must take a
    // neighbouring fnum. At 767 one step is about 2.3 cents, which the 3 cents allowed below still
    // cover.
    EXPECT_NE(p.fnum & 0xFF, 0xFF) << note;
    EXPECT_NEAR(cents(song::opl_frequency(p), song::note_frequency(note)), 0.0, 3.0) << note;
    if (p.block > 0) {
      EXPECT_GE(p.fnum, 512) << note << ": a lower block keeps more precision";
    }
  }
}

TEST(WaitBytes, LastTheIntervalUnderThePlayersRule) {
  // One data byte lasts at most 255 / 10 + 1 = 26 ticks, so 80 ticks need at least four pairs and
  // the loop covers split waits too.
  for (int ticks = 1; ticks <= 80; ++ticks) {
    std::vector<uint8_t> w = song::wait_bytes(ticks);
    int total = 0;
    for (size_t i = 0; i < w.size(); i += 2) {
      EXPECT_EQ(w[i], 0xFF);
      total += w[i + 1] / 10 + 1;
    }
    EXPECT_EQ(total, ticks);
  }
  // Any data byte from 0 to 9 would last one tick; this pins the choice to 8.
  EXPECT_EQ(song::wait_bytes(1), (std::vector<uint8_t>{0xFF, 0x08}));
}

// A small but complete score; each fault case below changes one line of it.
const char *const Score = R"(title Test
step 6
bar 8
instrument lead program=80 feedback=2 connection=fm
  mod mult=1 level=30 attack=15 decay=2 sustain=4 release=5
  car mult=1 level=0 attack=15 decay=2 sustain=4 release=5 hold
instrument kick feedback=4 connection=fm
  mod mult=0 level=14 attack=15 decay=8 sustain=15 release=8
  car mult=1 level=0 attack=15 decay=6 sustain=15 release=6
track lead instrument=lead opl=0 gm=1 velocity=90 gate=1
track kick opl=1 gm=10
  hit k instrument=kick pitch=A1 note=36 velocity=100 length=4
pattern up
  | C4:2 E4 G4 C5
section main
  lead | @up | (G4:2 E4)*2
  kick | k...k... | k.k.k...
order main
)";

// Changes the first match only. When from is missing, the expectation records it and replace then
// throws out_of_range, so a case can't quietly run on an unchanged score.
std::string replaced(std::string s, const std::string &from, const std::string &to) {
  size_t at = s.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return s.replace(at, from.size(), to);
}

std::string with(const std::string &from, const std::string &to) {
  return replaced(Score, from, to);
}

TEST(CompileSong, BuildsMatchingRenditions) {
  song::CompiledSong c = song::compile_song(Score, "t.score", "song_t");
  EXPECT_EQ(c.opl.waits, c.midi.waits);
  // Two bars of 8 steps at 6 ticks each make 96 ticks.
  EXPECT_EQ(c.opl.pass_ticks, 2 * 8 * 6);
  EXPECT_EQ(c.opl.channels, (std::set<int>{0, 1}));
  EXPECT_EQ(c.midi.channels, (std::set<int>{1, 10}));
  const std::vector<uint8_t> midi = c.streams.midi.bytes();
  // Program 80 on channel 1 must come before the first note, C4 (60) at the track's velocity 90.
  // The low nibble 0 in C0h and 90h is channel 1.
  EXPECT_EQ((std::vector<uint8_t>(midi.begin(), midi.begin() + 5)),
            (std::vector<uint8_t>{0xC0, 80, 0x90, 60, 90}));
  EXPECT_NE(c.cpp.find("const SongTable song_t"), std::string::npos);
}

TEST(CompileSong, RefusesFaultsAtTheirLine) {
  struct Case {
    std::string text;
    const char *place;
  };
  const Case cases[] = {
      // Attack 15 with decay 15 would be register value FFh.
      {with("level=0 attack=15 decay=2 sustain=4 release=5 hold",
            "level=0 attack=15 decay=15 sustain=4 release=5 hold"),
       "t.score:4:"},
      // No gate: a note would strike again in the tick of its key-off.
      {with("gate=1", "gate=0"), "t.score:14:"},
      {with("| @up | (G4:2 E4)*2", "| @up G4:1 | (G4:2 E4)*2"), "t.score:16:"},
      {with("k...k... | k.k.k...", "k...k... | k.k.k.."), "t.score:17:"},
      {with("length=4", "length=12"), "t.score:17:"},
      {with("opl=1 gm=10", "opl=0 gm=10"), "t.score:11:"},
      {with("gm=1 velocity", "gm=10 velocity"), "t.score:10:"},
      // A second track on the lead's General MIDI channel with the lead's
      // notes: each key would be struck while it sounds (found by fuzzing).
      {replaced(with("  kick | k...k... | k.k.k...",
                     "  kick | k...k... | k.k.k...\n  echo | @up | (G4:2 E4)*2"),
                "track kick opl=1 gm=10",
                "track echo instrument=lead opl=2 gm=1 velocity=90 gate=1\ntrack kick opl=1 gm=10"),
       "t.score:15:"},
  };
  for (const Case &c : cases) {
    try {
      song::compile_song(c.text, "t.score", "song_t");
      ADD_FAILURE() << "accepted; expected a fault at " << c.place;
    } catch (const SongError &e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.place, 0), 0u) << e.what();
    }
  }
}

// In order: key-on (bit 20h of B0h) with no voice set, rhythm mode on, a wait without its data
// byte, a second note without its own status byte, and a note still sounding at the end.
TEST(CheckStream, RefusesBrokenStreams) {
  EXPECT_THROW(song::check_opl_stream({0xBD, 0x00, 0xA0, 0x44, 0xB0, 0x32}), SongError);
  EXPECT_THROW(song::check_opl_stream({0xBD, 0x20}), SongError);
  EXPECT_THROW(song::check_opl_stream({0xBD, 0x00, 0xFF}), SongError);
  EXPECT_THROW(song::check_midi_stream({0x90, 0x40, 0x50, 0x40, 0x00}), SongError);
  EXPECT_THROW(song::check_midi_stream({0x90, 0x40, 0x50, 0xFF, 0x08}), SongError);
  // The stream refused just above, now with its release (velocity 0), passes, so the missing
  // release was the cause.
  EXPECT_NO_THROW(song::check_midi_stream({0x90, 0x40, 0x50, 0xFF, 0x08, 0x90, 0x40, 0x00}));
}

}  // namespace
