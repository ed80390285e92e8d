#include "support/screen_references.h"

#include <sstream>

#include "support/headless_run.h"

Picture headless_picture(const std::string &keys, int shot_ms,
                         const std::vector<std::string> &options) {
  HeadlessRun run;
  // The screen as the run ends: a run whose program waits for a key that
  // does not come ends there, before shot_ms.
  std::vector<std::string> args = {"--until", std::to_string(shot_ms), "--shot", "end:shot.png"};
  if (!keys.empty()) args.insert(args.end(), {"--keys", keys});
  args.insert(args.end(), options.begin(), options.end());
  run.run(args);
  return read_png(run.file("shot.png"));
}

namespace {

// Pieces dropped where they are dealt, one a second, until one is dealt
// onto the stack.
std::string drops_until_game_over() {
  std::ostringstream keys;
  keys << StartGame;
  for (int t = 2000; t <= 9000; t += 1000) keys << ' ' << t << ":Space";
  return keys.str();
}

}  // namespace

const ScreenReferences &screen_references() {
  static const ScreenReferences references = {
      headless_picture("", 500),
      headless_picture("100:Enter 200:Enter 300:y", 1000),
      headless_picture(StartGame, 1500),
      headless_picture(StartGame + " 2000:p", 2500),
      headless_picture(StartGame + " 2000:q", 2500),
      headless_picture(drops_until_game_over(), 12000),
  };
  return references;
}
