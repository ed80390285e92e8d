// The command line: any argument vector gives either a run (its options
// parsed), the help, or exit 2 with a line that names what is wrong; the
// parser neither crashes nor accepts a value it cannot use.
#include <stdint.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "targets/desktop/desktop_options.h"
#include "targets/headless/headless_options.h"

namespace {

[[noreturn]] void broken(const char *what) {
  std::fprintf(stderr, "command_line: %s\n", what);
  std::abort();
}

}  // namespace

// The input split at NUL bytes is argv after the program's name; as in
// main(), "--headless" anywhere picks the headless target.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::vector<std::string> words = {"krambolo"};
  std::string word;
  for (size_t i = 0; i < size && words.size() < 64; ++i) {
    if (data[i] == 0) {
      words.push_back(word);
      word.clear();
    } else {
      word += static_cast<char>(data[i]);
    }
  }
  words.push_back(word);
  std::vector<char *> argv;
  bool headless = false;
  for (std::string &w : words) {
    argv.push_back(w.data());
    headless |= w == "--headless";
  }
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());

  if (headless) {
    HeadlessOptions options;
    std::string error;
    const ParseOutcome outcome = parse_headless_options(argc, argv.data(), options, error);
    if (outcome == ParseOutcome::Bad && error.empty()) broken("headless: refused without a reason");
    if (outcome == ParseOutcome::Run) {
      for (size_t i = 1; i < options.keys.size(); ++i)
        if (options.keys[i].time_us < options.keys[i - 1].time_us)
          broken("headless: keys out of time order");
      for (const ShotRequest &shot : options.shots)
        if (shot.file.empty()) broken("headless: a shot without a file");
    }
  } else {
    const ParsedDesktopOptions parsed = parse_desktop_options(argc, argv.data());
    if (parsed.outcome == ParsedDesktopOptions::Bad && parsed.error.empty())
      broken("desktop: refused without a reason");
    if (parsed.outcome == ParsedDesktopOptions::Run &&
        (parsed.options.scale < 0 || parsed.options.scale > MaxScale))
      broken("desktop: a scale out of range");
  }
  return 0;
}
