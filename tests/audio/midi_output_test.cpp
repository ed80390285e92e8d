/*
 * Runs MidiOutput against simulated MIDI ports and checks the exact port traffic it causes. The
 * test platform appends accesses to one log, in order, and the device models read that log to
 * decide how to answer the next read. A test therefore installs its models, selects an option,
 * notes the log's length and compares what comes after that mark. The last group of tests swaps
 * the models for plain responder functions that fail at a chosen point, to pin the length of the
 * waits and the silence that follows.
 */
#include "audio/midi_output.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "midi_models.h"
#include "port_log.h"
#include "settings/settings.h"
#include "support/test_platform.h"

namespace {

using Log = std::vector<PortAccess>;
using Bytes = std::vector<uint8_t>;

Log &log() { return test_platform().ports; }

// The accesses from mark on. The device models follow the whole log, so the
// tests here mark a point instead of clearing it.
Log since(size_t mark) { return Log(log().begin() + mark, log().end()); }

// Drops the status polls, for tests that care which bytes went out but not how long each wait
// took.
Log writes_in(const Log &l) {
  Log out;
  for (const PortAccess &a : l)
    if (a.is_write) out.push_back(a);
  return out;
}

PortAccess out(uint16_t port, uint8_t v) { return {true, port, v}; }
// For a read, v is the value the device answered, so an expected log also fixes what the code saw
// before it acted.
PortAccess in(uint16_t port, uint8_t v) { return {false, port, v}; }

// Controller 7Bh (all notes off) with value 0 on channels B0h to BFh. Each message carries its own
// status byte, so the result is 16 * 3 = 48 bytes.
Bytes all_notes_off_bytes() {
  Bytes b;
  for (int ch = 0; ch < 16; ++ch) b.insert(b.end(), {uint8_t(0xB0 + ch), 0x7B, 0x00});
  return b;
}

// Every write to one of the ports is directly preceded by a status read on
// status_port that showed the bits of mask clear.
void expect_each_write_waited(const Log &l, std::vector<uint16_t> ports, uint16_t status_port,
                              uint8_t mask) {
  // A slice passed in here must start before the wait that belongs to its first write, or that
  // write has no status read to be matched with.
  for (size_t i = 0; i < l.size(); ++i) {
    if (!l[i].is_write) continue;
    bool watched = false;
    for (uint16_t p : ports) watched |= l[i].port == p;
    if (!watched) continue;
    // Also keeps l[i - 1] in range. A failed ASSERT leaves this helper only; the calling test goes
    // on.
    ASSERT_GT(i, 0u);
    // The expected value is copied from the entry itself, so this compares just direction and
    // port; the next line judges the value.
    EXPECT_EQ(l[i - 1], in(status_port, l[i - 1].value)) << "no status read before access " << i;
    EXPECT_EQ(l[i - 1].value & mask, 0) << "wrote at access " << i << " while not ready";
  }
}

// On the status port 331h a clear bit 40h means ready for a write and a clear bit 80h means a byte
// is waiting at 330h. So 80h allows the commands FFh and 3Fh, and 00h announces each of 12h, 34h
// and the acknowledge FEh. The whole log is compared, which needs it to be empty at the start.
TEST(Mpu401, ResetWaitsForTheAcknowledgeDroppingOtherBytesThenEntersUart) {
  Mpu401Model mpu;
  mpu.stray = {0x12, 0x34};
  install_models({&mpu}, {});
  MidiOutput midi;
  midi.select(MidiMpu330);
  const Log expected = {in(0x331, 0x80), out(0x331, 0xFF), in(0x331, 0x00), in(0x330, 0x12),
                        in(0x331, 0x00), in(0x330, 0x34),  in(0x331, 0x00), in(0x330, 0xFE),
                        in(0x331, 0x80), out(0x331, 0x3F)};
  EXPECT_EQ(log(), expected);
  // The model looks at the log when it is asked to. No read follows the final 3Fh, so without this
  // call it would not have noticed the UART command.
  mpu.watch_writes();
  EXPECT_TRUE(mpu.uart);
}

TEST(Mpu401, EveryByteWaitsForTheReadyBit) {
  Mpu401Model mpu;
  mpu.busy_reads = 3;
  install_models({&mpu}, {});
  MidiOutput midi;
  midi.select(MidiMpu330);
  const size_t mark = log().size();
  midi.send_byte(0x90);
  midi.send_byte(0x3C);
  const Log tail = since(mark);
  EXPECT_EQ(bytes_written_to(tail, 0x330), (Bytes{0x90, 0x3C}));
  // Three reads that show busy and one that shows ready make 4 per byte. The first byte waits as
  // long as the second because the 3Fh command sent by select has just made the device busy.
  EXPECT_EQ(read_count(tail), 2u * 4);
  expect_each_write_waited(tail, {0x330, 0x331}, 0x331, 0x40);
}

TEST(Mpu401, CloseSendsAllNotesOffThenResetAndReadsNothingAfter) {
  Mpu401Model mpu;
  install_models({&mpu}, {});
  MidiOutput midi;
  midi.select(MidiMpu330);
  const size_t mark = log().size();
  midi.close();
  const Log tail = since(mark);
  EXPECT_EQ(bytes_written_to(tail, 0x330), all_notes_off_bytes());
  EXPECT_EQ(bytes_written_to(tail, 0x331), Bytes{0xFF});
  ASSERT_FALSE(tail.empty());
  // The reset is the very last access: close does not wait for the FEh that answers it, since
  // nobody will use the port afterwards.
  EXPECT_EQ(tail.back(), out(0x331, 0xFF));
  expect_each_write_waited(tail, {0x330, 0x331}, 0x331, 0x40);
}

TEST(Mpu401, ReopenSendsAllNotesOffThenResetsIntoUartAgain) {
  Mpu401Model mpu;
  install_models({&mpu}, {});
  MidiOutput midi;
  midi.select(MidiMpu330);
  // Set after select, so that the reset done by reopen is the one that meets the stray byte.
  mpu.stray = {0xF8};
  const size_t mark = log().size();
  midi.reopen();
  const Log tail = since(mark);
  EXPECT_EQ(bytes_written_to(tail, 0x330), all_notes_off_bytes());
  EXPECT_EQ(bytes_written_to(tail, 0x331), (Bytes{0xFF, 0x3F}));
  // Between reset and UART command: the stray byte and the acknowledge.
  Bytes data_reads;
  for (const PortAccess &a : tail)
    if (!a.is_write && a.port == 0x330) data_reads.push_back(a.value);
  EXPECT_EQ(data_reads, (Bytes{0xF8, 0xFE}));
  mpu.watch_writes();
  EXPECT_TRUE(mpu.uart);
}

TEST(Mpu401, SecondSelectReleasesTheFirstPort) {
  Mpu401Model a, b;
  b.base = 0x300;
  install_models({&a, &b}, {});
  MidiOutput midi;
  midi.select(MidiMpu330);
  const size_t mark = log().size();
  midi.select(MidiMpu300);
  const Log tail = since(mark);
  Log writes = writes_in(tail);
  // The port being left gets a bare reset, without the 48 all-notes-off bytes that close sends.
  // Only then is the new port reset and put into UART mode.
  EXPECT_EQ(writes, (Log{out(0x331, 0xFF), out(0x301, 0xFF), out(0x301, 0x3F)}));
}

// The reset is a 1 and then a 0 written to base + 6. Bit 80h of 22Eh set means that a byte waits
// at 22Ah, the opposite sense to the MPU-401's status bit. 00h and 55h are read and dropped until
// AAh arrives.
TEST(SbMidi, ResetPulsesAndWaitsForAaDroppingOtherBytes) {
  DspModel dsp;
  dsp.stray = {0x00, 0x55};
  install_models({}, {&dsp});
  MidiOutput midi;
  midi.select(MidiSb220);
  const Log expected = {out(0x226, 0x01), out(0x226, 0x00), in(0x22E, 0x80), in(0x22A, 0x00),
                        in(0x22E, 0x80),  in(0x22A, 0x55),  in(0x22E, 0x80), in(0x22A, 0xAA)};
  EXPECT_EQ(log(), expected);
}

// 38h tells the DSP to pass on one MIDI byte, so it has to be repeated for each: two MIDI bytes
// cost four writes to 22Ch.
TEST(SbMidi, EveryByteIsFramedByCommand38hWithABusyWaitBeforeEach) {
  DspModel dsp;
  dsp.busy_reads = 2;
  install_models({}, {&dsp});
  MidiOutput midi;
  midi.select(MidiSb220);
  const size_t mark = log().size();
  midi.send_byte(0xC0);
  midi.send_byte(0x03);
  const Log tail = since(mark);
  EXPECT_EQ(bytes_written_to(tail, 0x22C), (Bytes{0x38, 0xC0, 0x38, 0x03}));
  expect_each_write_waited(tail, {0x22C}, 0x22C, 0x80);
  // Two waits per byte. Four waits; all but the very first see the busy bit twice.
  EXPECT_EQ(read_count(tail), 1u + 3 * 3);
}

TEST(SbMidi, CloseAndReopenSendAllNotesOffThenResetTheDsp) {
  DspModel dsp;
  install_models({}, {&dsp});
  // Both operations must leave the same traffic. The model serves both rounds and keeps its place
  // in the log, so each round takes a fresh mark.
  for (auto op : {&MidiOutput::close, &MidiOutput::reopen}) {
    MidiOutput midi;
    midi.select(MidiSb220);
    const size_t mark = log().size();
    (midi.*op)();
    const Log tail = since(mark);
    Bytes framed;
    for (uint8_t b : all_notes_off_bytes()) framed.insert(framed.end(), {0x38, b});
    EXPECT_EQ(bytes_written_to(tail, 0x22C), framed);
    EXPECT_EQ(bytes_written_to(tail, 0x226), (Bytes{0x01, 0x00}));
    ASSERT_FALSE(tail.empty());
    // Unlike the MPU-401's close, this one ends with the acknowledge being read, whether or not
    // the port is used again.
    EXPECT_EQ(tail.back(), in(0x22A, 0xAA));
  }
}

TEST(MidiOutput, AllNotesOffGoesChannelByChannel) {
  Mpu401Model mpu;
  install_models({&mpu}, {});
  MidiOutput midi;
  midi.select(MidiMpu330);
  const size_t mark = log().size();
  midi.all_notes_off();
  const Log tail = since(mark);
  EXPECT_EQ(bytes_written_to(tail, 0x330), all_notes_off_bytes());
  // Nothing reaches the command port, so the device stays in UART mode and can go on playing.
  EXPECT_EQ(bytes_written_to(tail, 0x331), Bytes{});
}

struct SelectCase {
  uint8_t option;
  bool mpu;
  uint16_t base;
};

class MidiSelect : public testing::TestWithParam<SelectCase> {};

TEST_P(MidiSelect, ChoosesPortKindAndBase) {
  Mpu401Model mpu330, mpu300;
  mpu300.base = 0x300;
  DspModel sb220, sb240;
  sb240.base = 0x240;
  // All four devices are present, so a wrong choice would find a working port and show up as
  // writes to the wrong base.
  install_models({&mpu330, &mpu300}, {&sb220, &sb240});
  const SelectCase c = GetParam();
  MidiOutput midi;
  midi.select(c.option);
  EXPECT_EQ(midi.use_mpu != 0, c.mpu);
  const size_t mark = log().size();
  midi.send_byte(0x99);
  const Log tail = since(mark);
  const Log writes = writes_in(tail);
  if (c.mpu) {
    EXPECT_EQ(writes, Log{out(c.base, 0x99)});
  } else {
    // The DSP takes commands and data at base + 0Ch, for instance 24Ch for option 3.
    EXPECT_EQ(writes, (Log{out(c.base + 0x0C, 0x38), out(c.base + 0x0C, 0x99)}));
  }
}

// Values past the four known options, here 4 and 255, fall back to the MPU-401 at 330h.
INSTANTIATE_TEST_SUITE_P(Options, MidiSelect,
                         testing::Values(SelectCase{0, true, 0x330}, SelectCase{1, true, 0x300},
                                         SelectCase{2, false, 0x220}, SelectCase{3, false, 0x240},
                                         SelectCase{4, true, 0x330}, SelectCase{255, true, 0x330}));

TEST(MidiOutput, UnselectedSendsNothing) {
  MidiOutput midi;
  midi.send_byte(0x90);
  midi.all_notes_off();
  midi.reopen();
  midi.close();
  // The log holds reads as well, so this also rules out polling a port that was not chosen.
  EXPECT_TRUE(log().empty());
}

// Devices that never answer as a working one would. Each wait gives up after
// 10 000 reads; the port then counts as absent and is never touched again.
struct AbsentCase {
  const char *name;
  uint8_t option;
  std::function<uint8_t(uint16_t)> responder;
  // Everything written by select and the first send_byte together, up to the wait that fails.
  Log writes_before_giving_up;
  // The reads that succeeded, plus the 10 000 of the failed wait.
  size_t reads;
};

class AbsentDevice : public testing::TestWithParam<AbsentCase> {};

TEST_P(AbsentDevice, OneBoundedWaitThenSilence) {
  const AbsentCase &c = GetParam();
  test_platform().responder = c.responder;
  MidiOutput midi;
  midi.select(c.option);
  midi.send_byte(0x90);  // for a device that fails only once bytes flow
  // If select has already given up, the send_byte above must add nothing to this count.
  EXPECT_EQ(read_count(log()), c.reads);
  EXPECT_EQ(test_platform().writes(), c.writes_before_giving_up);
  const size_t mark = log().size();
  midi.send_byte(0x90);
  midi.all_notes_off();
  midi.reopen();
  midi.close();
  const Log tail = since(mark);
  // Not even a status read is allowed here: an absent device costs its long wait once, not once
  // per byte.
  EXPECT_TRUE(tail.empty());
}

// FFh sets every status bit. To the MPU-401 code that means never ready, to the DSP code a byte
// that is always waiting.
uint8_t open_bus(uint16_t) { return 0xFF; }

// The limit counts reads, not bytes: a device that keeps offering wrong bytes uses up a status
// read and a data read for each, about 5000 bytes in all.
INSTANTIATE_TEST_SUITE_P(
    Bounds, AbsentDevice,
    testing::Values(
        // Nothing at 330h: the ready bit never clears before the reset command.
        AbsentCase{"MpuOpenBus", 0, open_bus, {}, 10000},
        // Takes the reset but never has a byte to read.
        AbsentCase{"MpuNoAcknowledge",
                   0,
                   [](uint16_t p) -> uint8_t { return p == 0x331 ? 0x80 : 0xFF; },
                   {out(0x331, 0xFF)},
                   1 + 10000},
        // Has bytes for ever, none of them FEh.
        AbsentCase{"MpuWrongAcknowledge",
                   0,
                   [](uint16_t p) -> uint8_t { return p == 0x331 ? 0x00 : 0x12; },
                   {out(0x331, 0xFF)},
                   1 + 10000},
        // Nothing at 220h: a "byte" waits for ever and it is never AAh.
        AbsentCase{"SbOpenBus", 2, open_bus, {out(0x226, 0x01), out(0x226, 0x00)}, 10000},
        // Resets fine, then stays busy.
        AbsentCase{"SbAlwaysBusy",
                   2,
                   [](uint16_t p) -> uint8_t {
                     if (p == 0x22E) return 0x80;
                     if (p == 0x22A) return 0xAA;
                     // Bit 80h of 22Ch means busy, so the wait before 38h never ends and no MIDI
                     // byte goes out.
                     return 0x80;
                   },
                   {out(0x226, 0x01), out(0x226, 0x00)},
                   2 + 10000},
        // Resets fine, takes the 38h command, then stays busy.
        AbsentCase{"SbBusyAfterCommand",
                   2,
                   [write_status_reads = 0](uint16_t p) mutable -> uint8_t {
                     if (p == 0x22E) return 0x80;
                     if (p == 0x22A) return 0xAA;
                     // The first read lets 38h out and later ones block the 90h that should
                     // follow. That gives 2 reads for the reset, 1 for the command and 10 000 for
                     // the failed wait. The count lives in the responder, so each copy of it
                     // starts from its own.
                     return ++write_status_reads == 1 ? 0x00 : 0x80;
                   },
                   {out(0x226, 0x01), out(0x226, 0x00), out(0x22C, 0x38)},
                   2 + 1 + 10000}),
    [](const testing::TestParamInfo<AbsentCase> &info) { return info.param.name; });

}  // namespace
