// The events of a recording: every kind reads back as written, and bytes no
// writer makes (a code of no event, a field cut short, a number beyond its
// field) are no event.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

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
                       {Picture + session::PictureBytes, session::DacBytes}}};
}

std::vector<uint8_t> written(const session::Event &event) {
  std::vector<uint8_t> bytes;
  session::EventWriter(bytes).write(event);
  return bytes;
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

TEST(SessionCodec, TheHeaderSaysTheMachine) {
  VirtualPcConfig pc;
  pc.lpt_base[1] = 0x278;
  pc.mpu401 = false;
  const auto header = session::header(pc);
  VirtualPcConfig read;
  ASSERT_EQ(session::read_header(header.data(), header.size(), read), session::HeaderIs::Ours);
  EXPECT_EQ(read.lpt_base[0], 0);
  EXPECT_EQ(read.lpt_base[1], 0x278);
  EXPECT_TRUE(read.adlib && !read.mpu401 && read.sb);
  EXPECT_EQ(session::read_header(header.data(), header.size() - 1, read),
            session::HeaderIs::NotOne);
}

}  // namespace
