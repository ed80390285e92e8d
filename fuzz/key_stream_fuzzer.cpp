// Key streams: the whole program on the headless virtual PC, fed a fuzzed
// sequence of (delay, key) pairs over up to ten virtual minutes, with every
// rule of the game checked after every pass of the game loop. A broken rule
// aborts with the pass and the game's state.
#include <stdint.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/key_code.h"
#include "screens/run_state.h"
#include "support/game_rules.h"
#include "support/in_process_run.h"
#include "targets/host/run_end/state_json.h"

namespace {

// Keys some screen reacts to, and a few it does not; a byte past the end of
// the table is taken as a KeyCode itself.
const KeyCode Keys[] = {KeyEnter, KeyEsc, KeySpace, KeyUp, KeyDown, KeyLeft, KeyRight,
                        'q',      'y',    'Y',      'n',   'N',     'p',     's',
                        'c',      'b',    'h',      'j',   'k',     'l',     'Q',
                        'K',      'a',    0,        3,     KeyF1,   KeyTab};
constexpr size_t KeyCount = sizeof Keys / sizeof Keys[0];
constexpr uint64_t LongestRunMs = 600000;

uint64_t passes = 0;

[[noreturn]] void broken(const char *rule) {
  std::fprintf(stderr, "key_stream: after pass %llu: %s\n%s\n",
               static_cast<unsigned long long>(passes), rule, state_json(0, 0, 0).c_str());
  std::abort();
}

void check_rules() {
  const Playfield *field = run_state().field;
  if (field == nullptr) return;
  ++passes;
  if (const char *rule = broken_game_rule(*field)) broken(rule);
}

}  // namespace

// Two bytes a key: the delay before it in steps of 8 ms, and the key.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  HeadlessOptions options;
  uint64_t t_ms = 0;
  for (size_t i = 0; i + 1 < size; i += 2) {
    t_ms += uint64_t{data[i]} * 8;
    if (t_ms >= LongestRunMs) break;
    const KeyCode key = data[i + 1] < KeyCount ? Keys[data[i + 1]] : KeyCode{data[i + 1]};
    options.keys.push_back({t_ms * 1000, key});
  }
  // Long enough after the last key for a message or the game over to pass.
  options.until_us = (t_ms + 3000 < LongestRunMs ? t_ms + 3000 : LongestRunMs) * 1000;
  // The high score of the last run stays out of this one.
  unlink("krambolo.hig");
  passes = 0;
  const int code = run_in_process(options, check_rules);
  if (code != 0 && code != 1 && code != 124) {
    std::fprintf(stderr, "key_stream: exit code %d\n", code);
    std::abort();
  }
  return 0;
}
