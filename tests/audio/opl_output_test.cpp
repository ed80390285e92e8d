/*
 * Checks the port traffic of OplOutput, from single register writes up to opening, reloading and
 * silencing the chip. Most tests pass the recorded log to decode_opl, which turns it back into
 * register writes and fails on a missing or misplaced delay read, and compare the result with the
 * reset list, the init list or both. No device model follows the log here, so a test may clear it
 * between steps. Some tests set base directly to skip the traffic of open.
 */
#include "audio/opl_output.h"

#include <gtest/gtest.h>

#include <vector>

#include "audio/opl_init_table.h"
#include "port_log.h"
#include "settings/settings.h"
#include "support/test_platform.h"

namespace {

using Writes = std::vector<RegisterWrite>;

// 245 registers, 01h to F5h, are cleared and two are set again: 247 writes in all, the number the
// size checks below rely on.
Writes reset_writes() {
  Writes out;
  for (int reg = 0x01; reg <= 0xF5; ++reg) out.push_back({uint8_t(reg), 0x00});
  // These two must follow the loop, which has just zeroed both registers. 20h in 01h allows the
  // other waveforms, and 20h in BDh turns rhythm mode on with no drum struck.
  out.push_back({0x01, 0x20});
  out.push_back({0xBD, 0x20});
  return out;
}

// The init table as the chip must receive it, written out independently.
const Writes init_writes = {
    {0x01, 0x20}, {0x08, 0x40}, {0x2C, 0x11}, {0x2D, 0x11}, {0x31, 0x01}, {0x32, 0x04},
    {0x34, 0x0C}, {0x35, 0x01}, {0x4B, 0x10}, {0x4C, 0x10}, {0x4D, 0x10}, {0x50, 0x0B},
    {0x51, 0x10}, {0x52, 0x10}, {0x53, 0x10}, {0x54, 0x10}, {0x55, 0x10}, {0x6C, 0xD2},
    {0x6D, 0xD2}, {0x70, 0xA8}, {0x71, 0xF7}, {0x72, 0xF7}, {0x73, 0xD6}, {0x74, 0xF8},
    {0x75, 0xF5}, {0x8C, 0x74}, {0x8D, 0x74}, {0x90, 0x4C}, {0x91, 0xB5}, {0x92, 0xB5},
    {0x93, 0x4F}, {0x94, 0xB5}, {0x95, 0xB5}, {0xA6, 0x57}, {0xBD, 0x20}, {0xC7, 0x01},
    {0xC8, 0x01},
};

Writes concat(std::initializer_list<Writes> parts) {
  Writes out;
  for (const Writes &p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

std::vector<PortAccess> &log() { return test_platform().ports; }

TEST(OplOutput, ResetClearsEveryRegisterThenEnablesWaveformsAndRhythm) {
  OplOutput::reset_registers(0x388);
  // One register write is 2 port writes and 6 + 35 = 41 delay reads, so the reset takes 247 * 43 =
  // 10621 accesses.
  EXPECT_EQ(log().size(), 247u * (2 + 41));
  EXPECT_EQ(decode_opl(log(), 0x388), reset_writes());
}

// The reads only pass time, as the chip needs a short pause after the register number and a longer
// one after the value. FFh is what the platform answers when no responder is set.
TEST(OplOutput, AdlibWriteHasSixReadsOnTheIndexPortAndThirtyFiveOnTheDataPort) {
  OplOutput::write_register(0x388, 0xA0, 0x44);
  std::vector<PortAccess> expected = {{true, 0x388, 0xA0}};
  for (int i = 0; i < 6; ++i) expected.push_back({false, 0x388, 0xFF});
  expected.push_back({true, 0x389, 0x44});
  for (int i = 0; i < 35; ++i) expected.push_back({false, 0x389, 0xFF});
  EXPECT_EQ(log(), expected);
}

TEST(OplOutput, Opl2LptWriteStrobesTheControlPort) {
  OplOutput::write_register(0x378, 0xB0, 0x31);
  // The byte is put on the data port first, then control bit 04h drops and returns to latch it
  // (0Dh, 09h, 0Dh). Bit 01h tells the two halves apart: set for the register number, clear for
  // the value. The delay reads go to the control port.
  std::vector<PortAccess> expected = {
      {true, 0x378, 0xB0}, {true, 0x37A, 0x0D}, {true, 0x37A, 0x09}, {true, 0x37A, 0x0D}};
  for (int i = 0; i < 6; ++i) expected.push_back({false, 0x37A, 0xFF});
  for (PortAccess a : std::vector<PortAccess>{
           {true, 0x378, 0x31}, {true, 0x37A, 0x0C}, {true, 0x37A, 0x08}, {true, 0x37A, 0x0C}})
    expected.push_back(a);
  for (int i = 0; i < 35; ++i) expected.push_back({false, 0x37A, 0xFF});
  EXPECT_EQ(log(), expected);
}

TEST(OplOutput, InitTableIsWalkedInOrderUpToItsEndMarker) {
  OplOutput::write_init_table(0x388);
  EXPECT_EQ(decode_opl(log(), 0x388), init_writes);
  // The 37 pairs take indexes 0 to 36, so the end marker sits at 37. A pair added to the table
  // moves it, and this index has to move too.
  EXPECT_EQ(opl_init_table.pair[37].reg, 0xFF);
}

TEST(OplOutput, OpenResetsAndLoadsTheInitTable) {
  OplOutput opl;
  opl.open(OplAdlib388);
  EXPECT_EQ(opl.base, 0x388);
  // There was no chip to leave, so the log holds one reset and not two.
  EXPECT_EQ(decode_opl(log(), 0x388), concat({reset_writes(), init_writes}));
}

struct OptionCase {
  uint8_t option;
  uint16_t lpt1, lpt2;
  // The base expected after open; 0 stands for no port.
  uint16_t base;
};

class OplOpenOption : public testing::TestWithParam<OptionCase> {};

TEST_P(OplOpenOption, ChoosesTheBase) {
  const OptionCase c = GetParam();
  test_platform().lpt[0] = c.lpt1;
  test_platform().lpt[1] = c.lpt2;
  OplOutput opl;
  opl.open(c.option);
  EXPECT_EQ(opl.base, c.base);
  if (c.base == 0) {
    // With no base there is nothing to decode, so the log must hold no access at all, reads
    // included.
    EXPECT_TRUE(log().empty());
  } else {
    EXPECT_EQ(decode_opl(log(), c.base), concat({reset_writes(), init_writes}));
  }
}

// Options 1 and 2 take their address from the parallel port list, while 0 and unknown values such
// as 3 and 255 give Adlib at 388h. A missing parallel port gives 0 and does not fall back to
// Adlib.
INSTANTIATE_TEST_SUITE_P(Options, OplOpenOption,
                         testing::Values(OptionCase{0, 0x378, 0x278, 0x388},
                                         OptionCase{1, 0x378, 0x278, 0x378},
                                         OptionCase{2, 0x378, 0x278, 0x278},
                                         OptionCase{3, 0x378, 0x278, 0x388},
                                         OptionCase{255, 0x378, 0x278, 0x388},
                                         // No such parallel port in the BIOS list: silent.
                                         OptionCase{1, 0, 0x278, 0}, OptionCase{2, 0x378, 0, 0}));

TEST(OplOutput, WithoutAPortNothingIsEverWritten) {
  OplOutput opl;
  // The test adds no parallel port, so this open finds none and leaves base at 0; the calls below
  // must all respect that.
  opl.open(OplLpt1);
  opl.hit_percussion(DrumBass | DrumHiHat);
  opl.write_stream_byte(0xA0);
  opl.write_stream_byte(0x44);
  opl.reload();
  opl.silence();
  EXPECT_TRUE(log().empty());
}

TEST(OplOutput, SecondOpenResetsTheChipItLeaves) {
  test_platform().lpt[0] = 0x378;
  OplOutput opl;
  opl.open(OplAdlib388);
  log().clear();
  opl.open(OplLpt1);
  const size_t reset_accesses = 247 * (2 + 41);
  // Keeps the iterators below inside the log if the second open wrote too little.
  ASSERT_GT(log().size(), reset_accesses);
  // decode_opl knows one base and rejects other ports, so the log is split where the old chip's
  // reset ends.
  const std::vector<PortAccess> old_chip(log().begin(), log().begin() + reset_accesses);
  const std::vector<PortAccess> new_chip(log().begin() + reset_accesses, log().end());
  EXPECT_EQ(decode_opl(old_chip, 0x388), reset_writes());
  EXPECT_EQ(decode_opl(new_chip, 0x378), concat({reset_writes(), init_writes}));
}

TEST(OplOutput, SecondOpenOntoAMissingPortStillResetsTheOldChip) {
  OplOutput opl;
  opl.open(OplAdlib388);
  log().clear();
  // The test gives the platform no second parallel port. The old chip must be reset all the same,
  // or its last notes would sound on with nobody left to stop them.
  opl.open(OplLpt2);
  EXPECT_EQ(opl.base, 0);
  EXPECT_EQ(decode_opl(log(), 0x388), reset_writes());
}

TEST(OplOutput, SilenceResetsThenTurnsRhythmModeOff) {
  OplOutput opl;
  opl.open(OplAdlib388);
  // Leaves half a pair in the latch, to show that silence throws it away.
  opl.write_stream_byte(0xA0);
  log().clear();
  opl.silence();
  // The reset alone would leave rhythm mode on, with 20h in BDh, hence the extra write of 00h.
  EXPECT_EQ(decode_opl(log(), 0x388), concat({reset_writes(), {{0xBD, 0x00}}}));
  EXPECT_FALSE(opl.latch_full);
}

TEST(OplOutput, ReloadResetsThenWritesTheInitTableAndEmptiesTheLatch) {
  OplOutput opl;
  opl.open(OplAdlib388);
  opl.write_stream_byte(0xA0);
  log().clear();
  opl.reload();
  EXPECT_EQ(decode_opl(log(), 0x388), concat({reset_writes(), init_writes}));
  EXPECT_FALSE(opl.latch_full);
  // The next byte is a register number again, not the value for A0h.
  opl.write_stream_byte(0xB0);
  // The log was not cleared after the reload, so the new pair shows up behind the reset and the
  // init table. A latch left full would have given A0h = B0h instead.
  opl.write_stream_byte(0x31);
  EXPECT_EQ(decode_opl(log(), 0x388), concat({reset_writes(), init_writes, {{0xB0, 0x31}}}));
}

TEST(OplOutput, StreamBytesPairUpIntoRegisterWrites) {
  OplOutput opl;
  opl.base = 0x388;
  opl.write_stream_byte(0xA0);
  // The first byte of a pair is only remembered; the ports are touched once its value arrives.
  EXPECT_TRUE(log().empty());
  opl.write_stream_byte(0x44);
  opl.write_stream_byte(0xB0);
  opl.write_stream_byte(0x31);
  EXPECT_EQ(decode_opl(log(), 0x388), (Writes{{0xA0, 0x44}, {0xB0, 0x31}}));
}

TEST(OplOutput, StreamByteWithoutAPortKeepsTheLatch) {
  OplOutput opl;
  opl.latched_register = 0x40;
  // With a port, 55h would now complete the pair and be written to register 40h. Without one the
  // byte is dropped, and neither a full nor an empty latch changes.
  opl.latch_full = 1;
  opl.write_stream_byte(0x55);
  EXPECT_EQ(opl.latched_register, 0x40);
  EXPECT_EQ(opl.latch_full, 1);
  opl.latch_full = 0;
  opl.write_stream_byte(0x55);
  EXPECT_EQ(opl.latch_full, 0);
  EXPECT_TRUE(log().empty());
}

struct PercussionCase {
  uint8_t flags;
  Writes writes;
};

class OplPercussion : public testing::TestWithParam<PercussionCase> {};

// A drum sounds when its bit in BDh goes from 0 to 1. Writing 20h first clears the drum bits, so a
// drum that is still on can be struck again. The last write is 20h plus the flags, for example 25h
// for 05h.
TEST_P(OplPercussion, ReleasesSetsFrequenciesThenStrikes) {
  OplOutput opl;
  opl.base = 0x388;
  opl.latched_register = 0x77;
  // Pretends that the stream has sent a register number but not yet its value.
  opl.latch_full = 1;
  opl.hit_percussion(GetParam().flags);
  EXPECT_EQ(decode_opl(log(), 0x388), GetParam().writes);
  EXPECT_EQ(opl.latch_full, 1);  // a drum hit in mid-pair does not disturb the stream
  EXPECT_EQ(opl.latched_register, 0x77);
}

// Drums are handled from the higher flag bit to the lower, 10h before 01h and 04h before 01h. They
// share frequency registers, so the order decides which value stays: for 05h, A7h gets 22h and
// then 03h.
INSTANTIATE_TEST_SUITE_P(
    Flags, OplPercussion,
    testing::Values(
        // Nothing struck: released and "struck" with no drum bit.
        PercussionCase{0x00, {{0xBD, 0x20}, {0xBD, 0x20}}},
        // Tom-tom then hi-hat: the hi-hat's writes to A7h..B8h come last and win.
        PercussionCase{0x05,
                       {{0xBD, 0x20},
                        {0xA7, 0x22},
                        {0xA8, 0x6C},
                        {0xB7, 0x12},
                        {0xB8, 0x11},
                        {0xA7, 0x03},
                        {0xA8, 0x57},
                        {0xB7, 0x00},
                        {0xB8, 0x00},
                        {0xBD, 0x25}}},
        // The snare has no frequency writes of its own.
        PercussionCase{0x08, {{0xBD, 0x20}, {0xBD, 0x28}}},
        PercussionCase{0x10,
                       {{0xBD, 0x20}, {0xA7, 0x03}, {0xA8, 0x57}, {0xB6, 0x11}, {0xBD, 0x30}}},
        PercussionCase{0x11,
                       {{0xBD, 0x20},
                        {0xA7, 0x03},
                        {0xA8, 0x57},
                        {0xB6, 0x11},
                        {0xA7, 0x03},
                        {0xA8, 0x57},
                        {0xB7, 0x00},
                        {0xB8, 0x00},
                        {0xBD, 0x31}}},
        PercussionCase{
            0x02,
            {{0xBD, 0x20}, {0xA7, 0x03}, {0xA8, 0x57}, {0xB7, 0x0A}, {0xB8, 0x09}, {0xBD, 0x22}}}));

// The index counts from 0, so 0 is LPT1. An empty entry comes back as 0, the value open takes for
// no port.
TEST(OplOutput, LptBaseReadsTheBiosList) {
  test_platform().lpt[0] = 0x3BC;
  test_platform().lpt[1] = 0;
  EXPECT_EQ(OplOutput::lpt_base(0), 0x3BC);
  EXPECT_EQ(OplOutput::lpt_base(1), 0);
}

}  // namespace
