// An output that cannot be written is never a success: the run goes on to
// its end, then names each such file in a line and exits with 4, and leaves
// nothing half-written (no temporary file) behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/headless_run.h"

namespace fs = std::filesystem;

namespace {

// A game with the Adlib card, so that every output has something to hold.
const std::string Game = setup_keys(0, 1, 0) + " 1000:Space 3000:q 3100:y";

TEST(UnwritableOutputs, EachEndsTheRunWithFourAndNamesTheFile) {
  const char *options[] = {"--state", "--ports", "--trace", "--wav", "--shot"};
  // Where the output is asked to go: a full device, a directory, a folder
  // that does not exist.
  const char *places[] = {"/dev/full", "taken", "no/such/folder/out"};
  for (const char *option : options) {
    for (const char *place : places) {
      SCOPED_TRACE(std::string(option) + " " + place);
      HeadlessRun run;
      fs::create_directory(run.file("taken"));
      const std::string name = place[0] == '/' ? place : run.file(place).string();
      const std::string value = std::string(option) == "--shot" ? "end:" + name : name;
      const int code = run.run({"--keys", Game, option, value});
      EXPECT_EQ(code, 4) << run.err();
      EXPECT_NE(run.err().find("cannot write"), std::string::npos) << run.err();
      EXPECT_NE(run.err().find(name), std::string::npos) << run.err();
      EXPECT_TRUE(fs::is_directory(run.file("taken")));
      EXPECT_TRUE(fs::is_empty(run.file("taken")));
      std::vector<std::string> names;
      for (const auto &entry : fs::directory_iterator(run.dir()))
        names.push_back(entry.path().filename().string());
      EXPECT_EQ(names, std::vector<std::string>{"taken"});
    }
  }
}

// The outputs that could be written are whole beside the one that could not.
TEST(UnwritableOutputs, TheOthersAreWrittenWhole) {
  HeadlessRun run;
  const int code = run.run(
      {"--keys", Game, "--state", "state.json", "--ports", "/dev/full", "--shot", "end:end.png"});
  EXPECT_EQ(code, 4);
  EXPECT_EQ(run.state()["exit_code"].as_int(), 0);
  EXPECT_GT(fs::file_size(run.file("end.png")), 100u);
}

}  // namespace
