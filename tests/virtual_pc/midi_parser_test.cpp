/*
 * Feeds byte streams one byte at a time to a fresh MidiParser and compares the messages it
 * completes, in order, with those listed for each named stream.
 */
#include "virtual_pc/midi_parser.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<std::vector<int>> parse(const std::vector<int> &bytes) {
  MidiParser parser;
  std::vector<std::vector<int>> out;
  // One message object serves the whole stream, so a stale field would show: in RunningStatus, C1
  // 05 must give a data2 of 0 although the message before left 0x40 there.
  MidiMessage m;
  for (int b : bytes)
    if (parser.feed(static_cast<uint8_t>(b), m)) out.push_back({m.status, m.data1, m.data2});
  return out;
}

struct Case {
  const char *name;
  std::vector<int> bytes;
  std::vector<std::vector<int>> messages;
};

class MidiParserCases : public ::testing::TestWithParam<Case> {};

TEST_P(MidiParserCases, Assembles) { EXPECT_EQ(parse(GetParam().bytes), GetParam().messages); }

// In SysExEndsRunningStatus the 3C 00 after F7 gives no message, since F0 ended the running status
// 90; the next message needs its own status, 80. F8 and FE, by contrast, leave a half-read message
// intact.
INSTANTIATE_TEST_SUITE_P(
    Streams, MidiParserCases,
    ::testing::Values(
        Case{"StatusOnEveryMessage",
             {0xC0, 0x03, 0x90, 0x41, 0x50, 0x90, 0x41, 0x00},
             {{0xC0, 0x03, 0}, {0x90, 0x41, 0x50}, {0x90, 0x41, 0x00}}},
        Case{"RunningStatus",
             {0x99, 0x24, 0x40, 0x26, 0x40, 0xC1, 0x05, 0x06},
             {{0x99, 0x24, 0x40}, {0x99, 0x26, 0x40}, {0xC1, 0x05, 0}, {0xC1, 0x06, 0}}},
        Case{"ControlAndPitchBend",
             {0xB9, 0x7B, 0x00, 0xE2, 0x00, 0x40},
             {{0xB9, 0x7B, 0x00}, {0xE2, 0x00, 0x40}}},
        Case{"RealTimeInsideAMessage", {0x90, 0xF8, 0x3C, 0xFE, 0x64}, {{0x90, 0x3C, 0x64}}},
        Case{"SysExEndsRunningStatus",
             {0x90, 0x3C, 0x64, 0xF0, 0x41, 0x10, 0xF7, 0x3C, 0x00, 0x80, 0x3C, 0x00},
             {{0x90, 0x3C, 0x64}, {0x80, 0x3C, 0x00}}},
        Case{"DataWithoutStatus", {0x3C, 0x64, 0x90, 0x3C, 0x64}, {{0x90, 0x3C, 0x64}}},
        Case{"StatusCutsAMessageShort", {0x90, 0x3C, 0xC0, 0x05}, {{0xC0, 0x05, 0}}}),
    [](const auto &info) { return info.param.name; });

}  // namespace
