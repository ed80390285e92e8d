// A day on the title screen (Fast: the block fields redrawn every frame).
// Its scroll counter goes negative after about 38 minutes and wraps back
// after 76; the picture must stay one of those it shows in its first
// minute, where every map row has met every block pattern.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/headless_run.h"

namespace {

const std::string ToTheTitle = "100:Enter 200:Enter 300:y";

using Pixels = std::vector<uint8_t>;

size_t hash_of(const Pixels &p) {
  return std::hash<std::string>{}(std::string(p.begin(), p.end()));
}

TEST(TitleSoak, ADayOnTheTitleScreenShowsOnlyItsOwnPictures) {
  // Every frame of the first 36 s: the scroll meets every row of the map
  // 23 times in each 7 s of a block pattern, and the five patterns come
  // round in 35 s.
  HeadlessRun first;
  std::vector<std::string> args = {"--keys", ToTheTitle, "--until", "36500"};
  std::vector<std::string> names;
  for (int t = 500; t <= 36400; t += 14) {
    names.push_back("r" + std::to_string(t) + ".png");
    args.push_back("--shot");
    args.push_back(std::to_string(t) + ":" + names.back());
  }
  ASSERT_EQ(first.run(args), 124);
  std::map<size_t, Pixels> pictures;
  for (const std::string &name : names) {
    const Pixels pixels = read_png(first.file(name)).pixels;
    pictures.emplace(hash_of(pixels), pixels);
  }
  EXPECT_GE(pictures.size(), 23u * 5u);

  // 24 virtual hours and a minute; shots before and after the scroll
  // counter turns negative (2294 s) and after it wraps back (4588 s).
  HeadlessRun day;
  const uint64_t shots_s[] = {2290, 2300, 3000, 4580, 4600, 10000, 30000, 50000, 70000, 86400};
  args = {"--keys", ToTheTitle, "--until", std::to_string(86460ull * 1000)};
  for (uint64_t s : shots_s) {
    args.push_back("--shot");
    args.push_back(std::to_string(s * 1000) + ":d" + std::to_string(s) + ".png");
  }
  ASSERT_EQ(day.run(args), 124);
  for (uint64_t s : shots_s) {
    const Pixels pixels = read_png(day.file("d" + std::to_string(s) + ".png")).pixels;
    const auto found = pictures.find(hash_of(pixels));
    EXPECT_TRUE(found != pictures.end() && found->second == pixels)
        << "at " << s << " s the title shows a picture of its own";
  }
}

}  // namespace
