/*
 * Drives MusicPlayer with short hand-written streams and compares the bytes that reach the ports.
 * In a stream FFh n is a wait of n milliseconds; a tick advances the clock and plays what has
 * become due. The tests change the settings record between calls and compare current_song with a
 * table's address, since the player works on the caller's record and table. MIDI tests need a
 * responder that acknowledges before configure runs, or the port counts as absent; the OPL-2 tests
 * run without one.
 */
#include "audio/music_player.h"

#include <gtest/gtest.h>

#include <vector>

#include "port_log.h"
#include "support/test_platform.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::vector<PortAccess> &log() { return test_platform().ports; }

// An MPU-401 at 330h that is always ready and acknowledges at once, so the
// MIDI bytes a player sends are exactly the writes to 330h.
void ready_mpu() {
  // 00h at 331h has both status bits clear: ready for a byte, and a byte waiting. The data port
  // then gives FEh, so the wait after a reset ends on the first byte read.
  test_platform().responder = [](uint16_t port) -> uint8_t { return port == 0x331 ? 0x00 : 0xFE; };
}

Bytes midi_sent() { return bytes_written_to(log(), 0x330); }

// Songs whose OPL-2 and MIDI renditions are the given streams.
struct TestSong {
  Bytes opl, midi;
  SongTable table;
  // The table points into this object's own vectors. A copied TestSong therefore still refers to
  // the streams of the original until its entries are set again.
  TestSong(Bytes o, Bytes m) : opl(std::move(o)), midi(std::move(m)) {
    table.entry[RenditionOpl2] = {opl.data(), uint16_t(opl.size())};
    table.entry[RenditionMidi] = {midi.data(), uint16_t(midi.size())};
  }
};

class MidiPlayer : public testing::Test {
 protected:
  // Declared before player, so it is destroyed after the player that reads it.
  Settings record = {SpeedFast, AudioMidi, OplAdlib388, MidiMpu330};
  MusicPlayer player;

  void SetUp() override {
    // Must come before configure, which resets the device and waits for the acknowledge.
    ready_mpu();
    player.configure(record);
  }

  void load(const TestSong &song) {
    player.load_song(song.table);
    // Loading sends all notes off and a reset; clearing the log leaves only what the ticks send.
    log().clear();
  }

  // The bytes one tick of ms sends.
  Bytes tick(uint32_t ms) {
    log().clear();
    player.tick(ms);
    return midi_sent();
  }
};

TEST_F(MidiPlayer, EventsPlayOnlyOnceTheClockHasPassedTheirDueTime) {
  TestSong song({}, {0x01, 0xFF, 0x0A, 0x02, 0xFF, 0x00, 0x03, 0xFF, 0x05});
  load(song);
  // clock 10: byte 1, wait 10 -> due 20
  EXPECT_EQ(tick(10), Bytes{0x01});
  // clock 20: due equals the clock, so it still waits
  EXPECT_EQ(tick(10), Bytes{});
  // clock 30: byte 2, then FFh 00h sets due to 30: the rest is for the next call
  EXPECT_EQ(tick(10), Bytes{0x02});
  // clock 40: byte 3, wait 5 -> due 45, and the stream starts over
  EXPECT_EQ(tick(10), Bytes{0x03});
  EXPECT_EQ(player.position, 0);
  // clock 50: the opening again
  EXPECT_EQ(tick(10), Bytes{0x01});
}

TEST_F(MidiPlayer, ALargeTickPlaysOnlyUpToTheNextWaitAndTimesItFromTheNewClock) {
  TestSong song({}, {0x01, 0x02, 0xFF, 0x0A, 0x03, 0xFF, 0x0A, 0x04, 0xFF, 0x0A});
  load(song);
  EXPECT_EQ(tick(1000), (Bytes{0x01, 0x02}));
  // The wait of 0Ah counts from the new clock, 1000 + 10, not from when the event was due, so a
  // late tick is not caught up. At 1010 due equals the clock and nothing plays; at 1020 the 03h
  // does.
  EXPECT_EQ(player.due, 1010u);
  EXPECT_EQ(tick(10), Bytes{});
  EXPECT_EQ(tick(10), Bytes{0x03});
}

TEST_F(MidiPlayer, TheEndLoopsToTheStartWithinOneCall) {
  TestSong song({}, {0x01, 0xFF, 0x05, 0x02, 0x03});
  load(song);
  EXPECT_EQ(tick(10), Bytes{0x01});
  // The tail and the opening meet in one call, up to the opening's wait.
  EXPECT_EQ(tick(10), (Bytes{0x02, 0x03, 0x01}));
  // Index 3 is just past the opening's FFh 05h: the second call has wrapped round and read that
  // wait again.
  EXPECT_EQ(player.position, 3);
}

TEST_F(MidiPlayer, SwitchingSongsTwiceReturnsToTheFirstFromItsFirstByte) {
  TestSong a({}, {0x0A, 0xFF, 0x00, 0x0B, 0xFF, 0x00});
  TestSong b({}, {0x1A, 0xFF, 0x00});
  load(a);
  EXPECT_EQ(tick(10), Bytes{0x0A});
  EXPECT_EQ(player.current_song(), &a.table);

  log().clear();
  player.load_song(b.table);
  // Each load silences the synthesiser and resets it into UART mode.
  Bytes expected_reopen;
  for (int ch = 0; ch < 16; ++ch)
    expected_reopen.insert(expected_reopen.end(), {uint8_t(0xB0 + ch), 0x7B, 0});
  EXPECT_EQ(midi_sent(), expected_reopen);
  EXPECT_EQ(bytes_written_to(log(), 0x331), (Bytes{0xFF, 0x3F}));
  EXPECT_EQ(player.current_song(), &b.table);
  EXPECT_EQ(tick(10), Bytes{0x1A});

  load(a);
  EXPECT_EQ(player.current_song(), &a.table);
  // Loading starts the clock again from 0, so the song opens on the next tick however long the
  // other one played.
  EXPECT_EQ(player.clock, 0u);
  EXPECT_EQ(tick(10), Bytes{0x0A});
}

TEST_F(MidiPlayer, TickBeforeAnySongSendsNothing) {
  log().clear();
  player.tick(10);
  player.tick(1000);
  EXPECT_TRUE(log().empty());
  EXPECT_EQ(player.current_song(), nullptr);
}

TEST_F(MidiPlayer, AnEmptyStreamPlaysNothing) {
  // The OPL-2 rendition has data, so silence here also shows that the player does not fall back on
  // it.
  TestSong song({0xBD, 0x00}, {});
  load(song);
  EXPECT_EQ(tick(10), Bytes{});
  EXPECT_TRUE(log().empty());
}

TEST_F(MidiPlayer, AStreamWithoutWaitsPlaysOncePerCallInsteadOfHanging) {
  TestSong song({}, {0x01, 0x02});
  load(song);
  EXPECT_EQ(tick(10), (Bytes{0x01, 0x02}));
  EXPECT_EQ(tick(10), (Bytes{0x01, 0x02}));
}

TEST_F(MidiPlayer, AStreamEndingOnFFhDoesNotReadPastItsEnd) {
  // The vector holds exactly the stream, so the sanitizer sees any overread.
  TestSong song({}, {0x01, 0xFF});
  load(song);
  EXPECT_EQ(tick(10), Bytes{0x01});
  // An FFh with no length byte after it sends nothing and counts as the end of the stream.
  EXPECT_EQ(player.position, 0);
}

TEST_F(MidiPlayer, AudioDeviceIsReadThroughTheRecordAtEveryCall) {
  TestSong song({}, {0x01, 0xFF, 0x00});
  load(song);
  record.audio_device = AudioNone;
  player.tick(10);
  player.hit_drum(DrumBass);
  // Even shutdown stays silent, although configure has opened the port.
  player.shutdown();
  player.load_song(song.table);
  EXPECT_TRUE(log().empty());
}

struct DrumCase {
  uint8_t flags;
  uint8_t note;
};

class MidiDrum : public MidiPlayer, public testing::WithParamInterface<DrumCase> {};

TEST_P(MidiDrum, EndsThePreviousHitThenStrikesOneNoteOnChannelTen) {
  log().clear();
  player.hit_drum(GetParam().flags);
  // Channel ten is 9 on the wire: B9h 7Bh 00h ends its notes, then 99h strikes the note at
  // velocity 40h.
  EXPECT_EQ(midi_sent(), (Bytes{0xB9, 0x7B, 0x00, 0x99, GetParam().note, 0x40}));
}

// The flags are matched as a whole, not bit by bit: 11h contains both 01h (note 42) and 10h (note
// 36), yet it gives 46 like 00h and 04h.
INSTANTIATE_TEST_SUITE_P(Flags, MidiDrum,
                         testing::Values(DrumCase{0x00, 46}, DrumCase{0x01, 42}, DrumCase{0x08, 38},
                                         DrumCase{0x10, 36}, DrumCase{0x11, 46},
                                         DrumCase{0x04, 46}));

TEST(MusicPlayer, ConfigureMidiOpensTheChosenPort) {
  ready_mpu();
  Settings record = {SpeedFast, AudioMidi, OplAdlib388, MidiMpu330};
  MusicPlayer player;
  player.configure(record);
  // Nothing was open yet, so close sends nothing; then reset and UART mode.
  EXPECT_EQ(test_platform().writes(),
            (std::vector<PortAccess>{{true, 0x331, 0xFF}, {true, 0x331, 0x3F}}));
}

TEST(MusicPlayer, ShutdownOnMidiSilencesAndReleases) {
  ready_mpu();
  Settings record = {SpeedFast, AudioMidi, OplAdlib388, MidiMpu330};
  MusicPlayer player;
  player.configure(record);
  log().clear();
  player.shutdown();
  // Three bytes for each of 16 channels.
  EXPECT_EQ(midi_sent().size(), 48u);
  EXPECT_EQ(bytes_written_to(log(), 0x331), Bytes{0xFF});
}

class InertPlayer : public testing::TestWithParam<uint8_t> {};

TEST_P(InertPlayer, TouchesNoPortAndLoadsNoSong) {
  Settings record = {SpeedFast, GetParam(), OplAdlib388, MidiMpu330};
  TestSong a({0xBD, 0x00, 0xFF, 0x00}, {0x90, 0x40, 0x40, 0xFF, 0x00});
  TestSong b = a;
  // The copy's table still points at a's vectors; these lines give b its own streams. The lengths
  // are equal and stay.
  b.table.entry[0].stream = b.opl.data();
  b.table.entry[1].stream = b.midi.data();
  MusicPlayer player;
  player.configure(record);
  for (int i = 0; i < 3; ++i) {
    // The songs would alternate only if a load took effect. For an inert player current_song stays
    // null, so b is asked for every time.
    player.load_song(player.current_song() == &b.table ? a.table : b.table);
    player.tick(10);
    player.hit_drum(DrumBass);
  }
  // Changing the record later does not wake an inert player.
  record.audio_device = AudioMidi;
  player.load_song(a.table);
  player.tick(10);
  player.shutdown();
  EXPECT_EQ(player.current_song(), nullptr);
  EXPECT_TRUE(log().empty());
}

// 3 and 255 name no device the player knows and must behave like AudioNone.
INSTANTIATE_TEST_SUITE_P(Devices, InertPlayer, testing::Values(AudioNone, 3, 255));

TEST(MusicPlayer, WithoutASynthesiserOnlyConfigureWaitsAndEverythingElseReturnsAtOnce) {
  Settings record = {SpeedFast, AudioMidi, OplAdlib388, MidiMpu330};
  TestSong song({}, {0x90, 0x40, 0x40, 0xFF, 0x00});
  MusicPlayer player;
  player.configure(record);
  // No responder is installed and the ready bit never clears, so configure uses up its one wait;
  // after that the port counts as absent.
  EXPECT_EQ(read_count(log()), 10000u);
  log().clear();
  player.load_song(song.table);
  player.tick(10);
  player.hit_drum(DrumSnare);
  player.load_song(song.table);
  player.shutdown();
  EXPECT_TRUE(log().empty());
  // The song is still taken as current, unlike with an inert player: only its bytes go nowhere.
  EXPECT_EQ(player.current_song(), &song.table);
}

class OplPlayer : public testing::Test {
 protected:
  Settings record = {SpeedFast, AudioOpl2, OplAdlib388, MidiMpu330};
  MusicPlayer player;
  void SetUp() override { player.configure(record); }
};

TEST_F(OplPlayer, ConfigureOpensTheCardAndLoadReinitialisesIt) {
  // configure: silence (no chip yet, so nothing), then open: reset + init table.
  EXPECT_EQ(decode_opl(log(), 0x388).size(), 247u + 37);
  TestSong song({0xBD, 0x00}, {});
  log().clear();
  player.load_song(song.table);
  EXPECT_EQ(decode_opl(log(), 0x388).size(), 247u + 37);
}

TEST_F(OplPlayer, StreamPairsBecomeRegisterWritesAcrossWaits) {
  // Register and value come in pairs. FFh 00h sets due to the present clock, and since due must
  // lie before the clock, B0h 31h waits for the second tick.
  TestSong song({0xBD, 0x00, 0xA0, 0x44, 0xFF, 0x00, 0xB0, 0x31, 0xFF, 0x0A}, {});
  player.load_song(song.table);
  log().clear();
  player.tick(10);
  EXPECT_EQ(decode_opl(log(), 0x388), (std::vector<RegisterWrite>{{0xBD, 0x00}, {0xA0, 0x44}}));
  log().clear();
  player.tick(10);
  EXPECT_EQ(decode_opl(log(), 0x388), (std::vector<RegisterWrite>{{0xB0, 0x31}}));
}

TEST_F(OplPlayer, HitDrumStrikesRhythmDrums) {
  log().clear();
  player.hit_drum(0x00);
  // The first write clears the drum bits and keeps rhythm mode, 20h; the second adds the flags,
  // 20h + 08h = 28h for the snare. A drum sounds when its bit goes from 0 to 1, so without the
  // first write a repeated hit would stay silent.
  EXPECT_EQ(decode_opl(log(), 0x388), (std::vector<RegisterWrite>{{0xBD, 0x20}, {0xBD, 0x20}}));
  log().clear();
  player.hit_drum(DrumSnare);
  EXPECT_EQ(decode_opl(log(), 0x388), (std::vector<RegisterWrite>{{0xBD, 0x20}, {0xBD, 0x28}}));
}

TEST_F(OplPlayer, ShutdownLeavesRhythmModeOff) {
  log().clear();
  player.shutdown();
  const std::vector<RegisterWrite> writes = decode_opl(log(), 0x388);
  // The 247 writes of the reset and one more, the BDh 00h that clears the rhythm bit hit_drum
  // relies on.
  ASSERT_EQ(writes.size(), 248u);
  EXPECT_EQ(writes.back(), (RegisterWrite{0xBD, 0x00}));
}

}  // namespace
