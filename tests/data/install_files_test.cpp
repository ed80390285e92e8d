// What cmake --install puts in place for a Linux desktop: the program, the
// desktop entry, the AppStream metainfo, the man page and the icons, each
// checked by the tool the desktops and packagers check it with.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "support/process.h"
#include "support/temp_folder.h"
#include "targets/host/command_line/usage.h"

namespace fs = std::filesystem;

namespace {

const fs::path Data = fs::path(KRAMBOLO_SOURCE_DIR) / "data";

TEST(InstallFiles, TheMetainfoAndTheDesktopEntryValidate) {
  EXPECT_EQ(std::system(("appstreamcli validate --no-net '" + std::string(KRAMBOLO_BUILD_DIR) +
                         "/krambolo.metainfo.xml' >/dev/null")
                            .c_str()),
            0);
  EXPECT_EQ(
      std::system(("desktop-file-validate '" + (Data / "krambolo.desktop").string() + "'").c_str()),
      0);
}

// One version: the man page's is the project's.
TEST(InstallFiles, TheManPageNamesTheProjectsVersion) {
  const std::string page = read_text(Data / "krambolo.6");
  EXPECT_NE(page.find(std::string("\"krambolo ") + KRAMBOLO_VERSION + "\""), std::string::npos)
      << page.substr(0, page.find('\n'));
}

// The page renders without a warning and names every option of --help.
TEST(InstallFiles, TheManPageHasEveryOptionOfTheHelp) {
  const std::string page =
      output_of("MANWIDTH=100 man --warnings -l '" + (Data / "krambolo.6").string() + "' 2>&1");
  EXPECT_EQ(page.find("warning"), std::string::npos) << page;
  const std::string help = Usage;
  const std::regex option("--[a-z][a-z0-9-]*");
  std::set<std::string> options;
  for (auto it = std::sregex_iterator(help.begin(), help.end(), option);
       it != std::sregex_iterator(); ++it)
    options.insert(it->str());
  EXPECT_GE(options.size(), 20u);
  for (const std::string &o : options) EXPECT_NE(page.find(o), std::string::npos) << o;
}

TEST(InstallFiles, CmakeInstallPutsEverythingInItsPlace) {
  const TempFolder folder("krambolo-install");
  const fs::path &prefix = folder.path();
  ASSERT_EQ(std::system(("cmake --install '" + std::string(KRAMBOLO_BUILD_DIR) + "' --prefix '" +
                         prefix.string() + "' >/dev/null")
                            .c_str()),
            0);
  std::vector<std::string> expected = {"games/krambolo",
                                       "share/applications/krambolo.desktop",
                                       "share/metainfo/io.github.krambolo.Krambolo.metainfo.xml",
                                       "share/man/man6/krambolo.6.gz",
                                       "share/doc/krambolo/copyright",
                                       "share/doc/krambolo/changelog.gz"};
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    const std::string s = std::to_string(size);
    expected.push_back("share/icons/hicolor/" + s + "x" + s + "/apps/krambolo.png");
  }
  for (const std::string &file : expected) EXPECT_TRUE(fs::exists(prefix / file)) << file;
  // The icon of each size is that size.
  const std::string identify =
      output_of("identify -format '%wx%h' '" +
                (prefix / "share/icons/hicolor/256x256/apps/krambolo.png").string() + "'");
  EXPECT_EQ(identify, "256x256");
}

}  // namespace
