// The device models of the virtual PC, driven port by port as the game's
// outputs drive them.
#include <gtest/gtest.h>

#include <vector>

#include "virtual_pc/recording_sink.h"
#include "virtual_pc/virtual_pc.h"

namespace {

// A virtual PC with a clock that moves 1 us per port access, as the headless
// target's does.
class Bus : public ::testing::Test {
 protected:
  void make(const VirtualPcConfig &config) { pc_ = std::make_unique<VirtualPc>(config, sink_); }
  void out(uint16_t port, uint8_t value) { pc_->out(now_++, port, value); }
  uint8_t in(uint16_t port) { return pc_->in(now_++, port); }

  // One register write through an OPL2LPT adapter, with the delay reads.
  void lpt_write(uint16_t base, uint8_t reg, uint8_t value) {
    out(base, reg);
    for (uint8_t c : {0x0D, 0x09, 0x0D}) out(base + 2, c);
    for (int i = 0; i < 6; ++i) in(base + 2);
    out(base, value);
    for (uint8_t c : {0x0C, 0x08, 0x0C}) out(base + 2, c);
    for (int i = 0; i < 35; ++i) in(base + 2);
  }

  RecordingSink sink_;
  std::unique_ptr<VirtualPc> pc_;
  uint64_t now_ = 1000;
};

TEST_F(Bus, Opl2LptDecodesEachWriteOnTheStrobeOfItsValue) {
  make({.lpt_base = {0x378, 0x278}});
  struct Case {
    uint16_t base;
    uint8_t target, reg, value;
  };
  const Case cases[] = {
      {0x378, TargetOplLpt1, 0xBD, 0x00}, {0x278, TargetOplLpt2, 0x20, 0x01},
      {0x378, TargetOplLpt1, 0xF5, 0xFE}, {0x278, TargetOplLpt2, 0x01, 0x20},
      {0x378, TargetOplLpt1, 0xB0, 0x32},
  };
  std::vector<SoundEvent> expected;
  for (const Case &c : cases) {
    // The value is taken by the middle byte (08h) of its control sequence,
    // the 13th access of the write.
    expected.push_back({now_ + 12, c.target, c.reg, c.value});
    lpt_write(c.base, c.reg, c.value);
  }
  EXPECT_EQ(sink_.events, expected);
}

TEST_F(Bus, Opl2LptLatchesOnlyOnAFallingWriteLine) {
  make({.lpt_base = {0x378, 0}});
  out(0x378, 0x40);
  out(0x37A, 0x09);  // from the BIOS's 0Ch: the line falls, with A0 set
  out(0x378, 0x3F);
  out(0x37A, 0x08);  // already low: no strobe
  out(0x37A, 0x00);  // still low
  EXPECT_TRUE(sink_.events.empty());
  out(0x37A, 0x0C);
  out(0x37A, 0x08);  // falls with A0 clear: 3Fh goes to register 40h
  ASSERT_EQ(sink_.events.size(), 1u);
  EXPECT_EQ(sink_.events[0].a, 0x40);
  EXPECT_EQ(sink_.events[0].b, 0x3F);
  // The delay reads see the port's latches.
  EXPECT_EQ(in(0x37A), 0xE8);
  EXPECT_EQ(in(0x378), 0x3F);
}

TEST_F(Bus, AdlibWritesTheLatchedRegister) {
  make({});
  out(0x388, 0xA0);
  for (int i = 0; i < 6; ++i) in(0x388);
  out(0x389, 0x44);
  for (int i = 0; i < 35; ++i) EXPECT_EQ(in(0x389), 0xFF);
  out(0x389, 0x45);  // the latch stays: a second value for the same register
  EXPECT_EQ(sink_.events, (std::vector<SoundEvent>{{1007, TargetOplAdlib, 0xA0, 0x44},
                                                   {1043, TargetOplAdlib, 0xA0, 0x45}}));
}

TEST_F(Bus, AdlibTimersPassTheUsualDetection) {
  make({});
  auto reg = [&](uint8_t r, uint8_t v) {
    out(0x388, r);
    out(0x389, v);
  };
  reg(0x04, 0x60);  // mask both timers
  reg(0x04, 0x80);  // reset the flags
  EXPECT_EQ(in(0x388) & 0xE0, 0x00);
  reg(0x02, 0xFF);  // timer 1: one step of 80 us
  reg(0x04, 0x21);  // start timer 1, mask timer 2
  EXPECT_EQ(in(0x388) & 0xE0, 0x00);
  now_ += 80;
  EXPECT_EQ(in(0x388) & 0xE0, 0xC0);
  reg(0x04, 0x60);
  reg(0x04, 0x80);
  EXPECT_EQ(in(0x388), 0x06);  // an OPL-2, not an OPL-3
}

TEST_F(Bus, Mpu401AcknowledgesResetAndEntersUartMode) {
  make({});
  EXPECT_EQ(in(0x331) & 0xC0, 0x80);  // ready to take a byte, nothing to read
  out(0x330, 0x90);                   // not in UART mode yet: a parameter, no MIDI
  out(0x331, 0xFF);
  EXPECT_EQ(in(0x331) & 0x80, 0x00);
  EXPECT_EQ(in(0x330), 0xFE);
  EXPECT_EQ(in(0x331) & 0xC0, 0x80);
  out(0x331, 0x3F);
  EXPECT_EQ(in(0x331) & 0x80, 0x00);  // acknowledged too
  for (uint8_t b : {0xC0, 0x03, 0x90, 0x41, 0x50}) out(0x330, b);
  ASSERT_EQ(sink_.events.size(), 5u);
  EXPECT_EQ(sink_.events[0], (SoundEvent{now_ - 5, TargetMidi, 0xC0, 0}));
  EXPECT_EQ(sink_.events[4].a, 0x50);

  // Reset in UART mode is answered as well, and leaves UART mode: the stale
  // acknowledge of 3Fh is replaced, never queued behind.
  out(0x331, 0xFF);
  EXPECT_EQ(in(0x330), 0xFE);
  EXPECT_EQ(in(0x331) & 0x80, 0x80);
  out(0x330, 0x80);
  EXPECT_EQ(sink_.events.size(), 5u);
}

TEST_F(Bus, SbDspResetAnswersAaAndFramesMidiBytesBy38h) {
  make({});
  EXPECT_EQ(in(0x22E) & 0x80, 0x00);
  out(0x226, 0x01);
  EXPECT_EQ(in(0x22E) & 0x80, 0x00);  // still in reset
  out(0x226, 0x00);
  EXPECT_EQ(in(0x22E) & 0x80, 0x80);
  EXPECT_EQ(in(0x22A), 0xAA);
  EXPECT_EQ(in(0x22E) & 0x80, 0x00);
  for (uint8_t b : {0x38, 0x99, 0x38, 0x38, 0x38, 0x40}) {
    EXPECT_EQ(in(0x22C) & 0x80, 0x00);
    out(0x22C, b);
  }
  // A 38h that follows a 38h is the MIDI byte, not a command.
  std::vector<uint8_t> midi;
  for (const SoundEvent &e : sink_.events) {
    EXPECT_EQ(e.target, TargetMidi);
    midi.push_back(e.a);
  }
  EXPECT_EQ(midi, (std::vector<uint8_t>{0x99, 0x38, 0x40}));
}

TEST_F(Bus, SbDspResetDropsAHalfSentMidiByte) {
  make({});
  out(0x22C, 0x38);
  out(0x226, 0x01);
  out(0x226, 0x00);
  in(0x22A);
  out(0x22C, 0x90);  // a command again, not the byte 38h waited for
  EXPECT_TRUE(sink_.events.empty());
}

// Sends every protocol's traffic at a port and reads every port around it.
struct OpenBusCase {
  const char *name;
  VirtualPcConfig config;
  std::vector<uint16_t> ports;
};

class OpenBus : public Bus, public ::testing::WithParamInterface<OpenBusCase> {};

TEST_P(OpenBus, ReadsFfAndLosesWrites) {
  make(GetParam().config);
  for (uint16_t port : GetParam().ports) {
    EXPECT_EQ(in(port), 0xFF) << std::hex << port;
    for (uint8_t b : {0xFF, 0x3F, 0x01, 0x00, 0x38, 0x90, 0x0D, 0x09, 0x0C, 0x08}) out(port, b);
    EXPECT_EQ(in(port), 0xFF) << std::hex << port;
  }
  EXPECT_TRUE(sink_.events.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Ports, OpenBus,
    ::testing::Values(
        OpenBusCase{"MpuAt300AndSbAt240", {}, {0x300, 0x301, 0x240, 0x246, 0x24A, 0x24C, 0x24E}},
        OpenBusCase{"MissingParallelPorts", {}, {0x378, 0x379, 0x37A, 0x278, 0x27A, 0x3BC}},
        OpenBusCase{"NextToTheDevices", {}, {0x387, 0x38A, 0x32F, 0x332, 0x21F, 0x230}},
        OpenBusCase{"AbsentDevices",
                    {.adlib = false, .mpu401 = false, .sb = false},
                    {0x388, 0x389, 0x330, 0x331, 0x226, 0x22A, 0x22C, 0x22E}}),
    [](const auto &info) { return info.param.name; });

TEST_F(Bus, BiosListsOnlyTheGivenParallelPorts) {
  make({.lpt_base = {0, 0x278}});
  EXPECT_EQ(pc_->lpt_base(0), 0);
  EXPECT_EQ(pc_->lpt_base(1), 0x278);
  EXPECT_EQ(pc_->lpt_base(2), 0);
  EXPECT_EQ(pc_->lpt_base(-1), 0);
}

}  // namespace
