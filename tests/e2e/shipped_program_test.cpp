// The shipped program reads no switch that only tests use: those are in its
// test build, behind the seam of targets/host/machine/test_hooks.h.
#include <gtest/gtest.h>

#include <string>

#include "support/process.h"

namespace {

TEST(ShippedProgram, ReadsNoTestSwitch) {
  const std::string shipped = read_text(KRAMBOLO_BINARY);
  const std::string test_build = read_text(KRAMBOLO_TEST_BUILD);
  ASSERT_FALSE(shipped.empty());
  for (const char *name : {"KRAMBOLO_TEST_PAD", "KRAMBOLO_IDLE_POLLS", "KRAMBOLO_FIRST_FRAME"}) {
    EXPECT_EQ(shipped.find(name), std::string::npos) << name;
    // The same search finds it where it belongs.
    EXPECT_NE(test_build.find(name), std::string::npos) << name;
  }
}

}  // namespace
