// A recording zlib cannot carry on with is no recording: the recorder says
// so at its end and leaves nothing under the name. deflate() is wrapped at
// link time (-Wl,--wrap, see tests/CMakeLists.txt): it goes to the real one
// unless a test put a fault in its place.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "targets/host/session_files/session_record.h"

namespace fs = std::filesystem;

// The flush that fails with Z_STREAM_ERROR; -1: none does.
int failing_flush = -1;

extern "C" {
int __real_deflate(z_streamp stream, int flush);
int __wrap_deflate(z_streamp stream, int flush) {
  return flush == failing_flush ? Z_STREAM_ERROR : __real_deflate(stream, flush);
}
}

namespace {

struct DeflateFault {
  const char *name;
  int flush;
};

void PrintTo(const DeflateFault &f, std::ostream *os) { *os << f.name; }

const DeflateFault DeflateFaults[] = {
    {"WhileTheEventsGoThrough", Z_SYNC_FLUSH},
    {"AtTheEnd", Z_FINISH},
};

class SessionRecordFaults : public testing::TestWithParam<DeflateFault> {
 protected:
  void TearDown() override { failing_flush = -1; }
  TempFolder temp_{"krambolo-recording"};
};

TEST_P(SessionRecordFaults, TheEndSaysSoAndLeavesNoFile) {
  const fs::path path = temp_.path() / "session.rec";
  SessionRecord record;
  std::string error;
  ASSERT_TRUE(record.open(path.string(), VirtualPcConfig{}, session::Recorder::Headless, error))
      << error;
  failing_flush = GetParam().flush;
  // Two reads of a whole 64 KB buffer: more events than one pass of zlib
  // takes before the end.
  static const std::vector<uint8_t> buffer(0xFFFF, 0x5A);
  record.file_read(true, buffer.data(), 0xFFFF);
  record.file_read(true, buffer.data(), 0xFFFF);
  static uint8_t pixels[320 * 200];
  static uint8_t dac[256][3];
  EXPECT_FALSE(record.finish(0, 1000, "{}", pixels, dac));
  EXPECT_TRUE(fs::is_empty(temp_.path()));
}

INSTANTIATE_TEST_SUITE_P(Deflate, SessionRecordFaults, testing::ValuesIn(DeflateFaults),
                         [](const testing::TestParamInfo<DeflateFault> &info) {
                           return std::string(info.param.name);
                         });

}  // namespace
