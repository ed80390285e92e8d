// The end of a run inside the test's own process (the fuzzers, the soaks):
// the harness leaves the run by a jump out of the machine's end, so the end
// must hold nothing that needs destroying when it jumps. An output that
// cannot be written gives the end a reason to keep (a line about it): under
// LeakSanitizer a reason jumped over is a leak.
#include <gtest/gtest.h>

#include "support/in_process_run.h"
#include "targets/headless/headless_options.h"

namespace {

TEST(InProcessEnd, AnOutputThatCannotBeWrittenLeavesNothingBehind) {
  HeadlessOptions options;
  options.until_us = 2000 * 1000;
  options.trace_file = "/dev/full";
  testing::internal::CaptureStderr();
  const int code = run_in_process(options, {});
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 4);
  EXPECT_NE(err.find("cannot write trace /dev/full: "), std::string::npos) << err;
}

}  // namespace
