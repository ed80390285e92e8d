// What a replaced file is made with: a new one gets the mode the process's
// umask gives any new file, without the umask ever changing under the
// process's other threads (the audio and the soundfont's run beside a
// save), and a failure is told in its own words. umask() is wrapped at link
// time (-Wl,--wrap, see tests/CMakeLists.txt): each call is seen, as another
// thread making a file at that moment would see it.
#include "targets/host/files/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "support/temp_folder.h"

namespace fs = std::filesystem;

// Where the file another thread makes during each umask() call goes, and
// the modes those files got, in octal; empty: none is made.
std::string meanwhile_folder;
std::string meanwhile_modes;

std::string octal(mode_t mode) {
  char text[16];
  std::snprintf(text, sizeof text, "%03o ", static_cast<unsigned>(mode));
  return text;
}

extern "C" {
mode_t __real_umask(mode_t mask);
int __real_open(const char *name, int flags, ...);
mode_t __wrap_umask(mode_t mask) {
  const mode_t before = __real_umask(mask);
  if (!meanwhile_folder.empty()) {
    const std::string name = meanwhile_folder + "/meanwhile";
    const int fd = __real_open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    struct stat st;
    if (fd >= 0 && ::fstat(fd, &st) == 0) meanwhile_modes += octal(st.st_mode & 0777);
    if (fd >= 0) ::close(fd);
    ::unlink(name.c_str());
  }
  return before;
}
}

namespace {

class OutputFileMode : public testing::TestWithParam<mode_t> {
 protected:
  void SetUp() override { old_mask_ = __real_umask(GetParam()); }
  void TearDown() override {
    meanwhile_folder.clear();
    __real_umask(old_mask_);
  }
  TempFolder temp_{"krambolo-output"};
  mode_t old_mask_ = 0;
};

TEST_P(OutputFileMode, ANewFileGetsTheUmasksModeAndNoOtherFileAnyOther) {
  const mode_t mask = GetParam();
  meanwhile_folder = temp_.path().string();
  meanwhile_modes.clear();
  const std::string path = (temp_.path() / "out").string();
  OutputFile out;
  ASSERT_TRUE(out.open(path, OutputFile::Writes::Direct)) << out.error();
  ASSERT_TRUE(out.write("x", 1));
  ASSERT_TRUE(out.commit()) << out.error();
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
  // Whatever another thread made while the file was made has the mode the
  // process's umask gives it.
  const std::string expected = octal(0666 & ~mask);
  for (size_t at = 0; at < meanwhile_modes.size(); at += expected.size())
    EXPECT_EQ(meanwhile_modes.substr(at, expected.size()), expected) << meanwhile_modes;
}

INSTANTIATE_TEST_SUITE_P(Umasks, OutputFileMode,
                         testing::Values(mode_t{022}, mode_t{077}, mode_t{0}));

// A write through the stream that failed long before the end, with errno
// since set by an unrelated call (a missing file looked for): the end names
// no reason of that call's.
TEST(OutputFile, AStreamsEarlierFailureIsNotToldInALaterCallsWords) {
  TempFolder temp("krambolo-output");
  OutputFile out;
  ASSERT_TRUE(out.open((temp.path() / "out").string()));
  // A read from a stream opened for writing fails and marks the stream.
  EXPECT_EQ(std::fgetc(out.stream()), EOF);
  ASSERT_TRUE(std::ferror(out.stream()));
  struct stat st;
  ASSERT_NE(::stat((temp.path() / "no-such-file").c_str(), &st), 0);
  ASSERT_EQ(errno, ENOENT);
  EXPECT_FALSE(out.commit());
  EXPECT_EQ(out.error(), std::strerror(EIO));
  EXPECT_TRUE(fs::is_empty(temp.path()));
}

}  // namespace
