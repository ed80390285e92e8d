// The events of a recording: every kind is the bytes the format names and
// reads back as written, and bytes no writer makes (a code of no event, a
// field cut short, a number beyond its field) are no event.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include "targets/host/session/build_id.h"
#include "targets/host/session/session_codec.h"

namespace {

const uint8_t Picture[session::PictureBytes + session::DacBytes] = {7};
const uint8_t Buffer[3] = {1, 2, 3};

// One event of every kind, with fields that take more than one byte.
std::vector<session::Event> every_kind() {
  return {session::Ticks{300},
          session::NoKey{},
          session::KeyWaiting{},
          session::Key{0x1C0D, 1u << 20},
          session::File{true, {Buffer, sizeof Buffer}},
          session::Break{129},
          session::End{3,
                       uint64_t{1} << 40,
                       {reinterpret_cast<const uint8_t *>("{}"), 2},
                       {Picture, session::PictureBytes},
                       {Picture + session::PictureBytes, session::DacBytes}},
          session::End{0,
                       5,
                       {reinterpret_cast<const uint8_t *>("{}"), 2},
                       {Picture, session::PictureBytes},
                       {Picture + session::PictureBytes, session::DacBytes},
                       session::Ending::AtBound}};
}

std::vector<uint8_t> written(const session::Event &event) {
  std::vector<uint8_t> bytes;
  session::EventWriter(bytes).write(event);
  return bytes;
}

// Each kind's bytes written out by hand, field by field in the file's order
// (numbers as LEB128), beside what the writer makes of every_kind(): a
// field the codec moved, dropped or widened is another file.
TEST(SessionCodec, EveryKindIsTheBytesTheFormatNames) {
  std::vector<uint8_t> end = {6,    3,    0,                       // End, exit code 3, exited
                              0x80, 0x80, 0x80, 0x80, 0x80, 0x20,  // 2^40 ms
                              2,    '{',  '}'};                    // the state's text
  end.insert(end.end(), Picture, Picture + sizeof Picture);        // pixels, then DAC
  // Stopped at the bound, with exit code 0, after 5 ms.
  std::vector<uint8_t> at_bound = {6, 0, 1, 5, 2, '{', '}'};
  at_bound.insert(at_bound.end(), Picture, Picture + sizeof Picture);
  const std::vector<std::vector<uint8_t>> bytes = {
      {1, 0xAC, 0x02},                    // Ticks, step 300
      {2},                                // NoKey
      {3},                                // KeyWaiting
      {4, 0x8D, 0x38, 0x80, 0x80, 0x40},  // Key 1C0Dh at 2^20 ms
      {5, 1, 3, 1, 2, 3},                 // File: could be read, 3 bytes 1 2 3
      {7, 0x81, 0x01},                    // Break in the 129th call
      end,
      at_bound,
  };
  const std::vector<session::Event> events = every_kind();
  ASSERT_EQ(events.size(), bytes.size());
  for (size_t i = 0; i < events.size(); ++i) {
    SCOPED_TRACE(events[i].index());
    EXPECT_EQ(written(events[i]), bytes[i]);
  }
}

TEST(SessionCodec, EveryKindReadsBackAsWritten) {
  for (const session::Event &event : every_kind()) {
    SCOPED_TRACE(event.index());
    const std::vector<uint8_t> bytes = written(event);
    session::EventReader reader(bytes.data(), bytes.size());
    session::Event read;
    ASSERT_EQ(reader.next(read), session::EventReader::Whole);
    EXPECT_TRUE(reader.at_end());
    ASSERT_EQ(read.index(), event.index());
    // Written again, the same bytes: every field came back.
    EXPECT_EQ(written(read), bytes);
    EXPECT_EQ(reader.next(read), session::EventReader::NoMore);
  }
}

TEST(SessionCodec, AnEventCutAnywhereIsNone) {
  for (const session::Event &event : every_kind()) {
    const std::vector<uint8_t> bytes = written(event);
    for (size_t size = 1; size < bytes.size(); ++size) {
      SCOPED_TRACE(testing::Message() << event.index() << " cut to " << size);
      session::EventReader reader(bytes.data(), size);
      session::Event read;
      EXPECT_EQ(reader.next(read), session::EventReader::Broken);
      EXPECT_EQ(reader.code(), session::code_of(event));
      EXPECT_EQ(reader.left(), size) << "a broken event is not taken";
    }
  }
}

TEST(SessionCodec, BytesNoWriterMakesAreNoEvent) {
  const std::vector<std::vector<uint8_t>> cases = {
      {0},                              // no event has code 0
      {8},                              // nor 8
      {4, 0x80, 0x80, 0x04, 0},         // a key code beyond 16 bits
      {1, 0x80, 0x80, 0x80, 0x80, 16},  // a clock step beyond 32 bits
      {7, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02},  // beyond 64 bits
      {5, 2, 0},                 // a file read neither ok nor not
      {5, 1, 0x80, 0x80, 0x04},  // a file read of more than 64 KB
      {6, 0, 2, 5, 0},           // an end neither exited nor stopped at the bound
  };
  for (const std::vector<uint8_t> &bytes : cases) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    session::EventReader reader(bytes.data(), bytes.size());
    session::Event read;
    EXPECT_EQ(reader.next(read), session::EventReader::Broken);
  }
}

// A step of the clock is taken modulo 2^32, so its wrap is a short step.
TEST(SessionCodec, TheClockWrapsInAShortStep) {
  session::ClockSteps writing, reading;
  EXPECT_EQ(reading.reading_after(writing.step_to(0xFFFFFF00u)), 0xFFFFFF00u);
  for (uint32_t r : {0xFFFFFFFFu, 0x10u}) {
    const session::Ticks step = writing.step_to(r);
    EXPECT_LE(step.step, 0x100u);
    EXPECT_EQ(reading.reading_after(step), r);
  }
}

// The header written out by hand: magic, version, build id, both parallel
// ports little-endian, the devices' bits, the recorder, then the CRC-32 of
// those 55 bytes.
TEST(SessionCodec, TheHeaderIsTheBytesTheFormatNames) {
  VirtualPcConfig pc;
  pc.lpt_base[0] = 0x378;
  pc.lpt_base[1] = 0x278;
  pc.mpu401 = false;
  std::vector<uint8_t> bytes = {'K', 'R', 'A', 'M', 'B', 'O', 'L', 'O', ' ',
                                'S', 'E', 'S', 'S', 'I', 'O', 'N', 3};
  ASSERT_EQ(std::strlen(BuildId), 32u);
  bytes.insert(bytes.end(), BuildId, BuildId + 32);
  bytes.insert(bytes.end(), {0x78, 0x03, 0x78, 0x02, 0x05});  // Adlib and Sound Blaster
  bytes.push_back(2);                                         // the web page
  ASSERT_EQ(bytes.size(), 55u);
  const uLong check = crc32(0, bytes.data(), 55);
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(check >> (8 * i)));
  const auto header = session::header(pc, session::Recorder::Page);
  EXPECT_EQ(std::vector<uint8_t>(header.begin(), header.end()), bytes);
}

TEST(SessionCodec, TheHeaderSaysTheMachine) {
  VirtualPcConfig pc;
  pc.lpt_base[1] = 0x278;
  pc.mpu401 = false;
  for (const auto recorder :
       {session::Recorder::Desktop, session::Recorder::Page, session::Recorder::Headless}) {
    const auto header = session::header(pc, recorder);
    VirtualPcConfig read;
    session::Recorder read_recorder{};
    ASSERT_EQ(session::read_header(header.data(), header.size(), read, read_recorder),
              session::HeaderIs::Ours);
    EXPECT_EQ(read.lpt_base[0], 0);
    EXPECT_EQ(read.lpt_base[1], 0x278);
    EXPECT_TRUE(read.adlib && !read.mpu401 && read.sb);
    EXPECT_EQ(read_recorder, recorder);
    EXPECT_EQ(session::read_header(header.data(), header.size() - 1, read, read_recorder),
              session::HeaderIs::NotOne);
  }
}

}  // namespace
