#include "support/in_process_run.h"

#include <csetjmp>
#include <cstring>
#include <memory>

#include "gfx/backdrop.h"
#include "gfx/game_screen.h"
#include "gfx/glyphs.h"
#include "gfx/palette.h"
#include "platform/platform.h"
#include "screens/program_flow.h"
#include "screens/settings.h"
#include "screens/title_screen.h"
#include "targets/headless/headless_platform.h"

namespace {

// The program-wide state that a process starts with and run_game does not
// set itself.
struct ProgramState {
  Settings settings;
  uint16_t background_index, block_pattern_index, colour_theme_index, title_theme_index;
  uint16_t title_drum_step;
  HudCounter hud_table[4];

  static ProgramState now() {
    ProgramState s;
    s.settings = ::settings;
    s.background_index = ::background_index;
    s.block_pattern_index = ::block_pattern_index;
    s.colour_theme_index = ::colour_theme_index;
    s.title_theme_index = ::title_theme_index;
    s.title_drum_step = ::title_drum_step;
    std::memcpy(s.hud_table, ::hud_table, sizeof s.hud_table);
    return s;
  }
  void restore() const {
    ::settings = settings;
    ::background_index = background_index;
    ::block_pattern_index = block_pattern_index;
    ::colour_theme_index = colour_theme_index;
    ::title_theme_index = title_theme_index;
    ::title_drum_step = title_drum_step;
    std::memcpy(::hud_table, hud_table, sizeof hud_table);
  }
};

// Ends the run by jumping back into run_in_process. What it jumps over are
// the frames of the game and of the platform calls, none of which holds
// anything to destroy.
class InProcessPlatform : public HeadlessPlatform {
 public:
  InProcessPlatform(HeadlessOptions options, const std::function<void()> &each_frame,
                    std::jmp_buf &end)
      : HeadlessPlatform(std::move(options)), each_frame_(each_frame), end_(end) {}

  void wait_retrace() override {
    HeadlessPlatform::wait_retrace();
    if (each_frame_) each_frame_();
  }
  using HeadlessPlatform::type_key;
  int exit_code = 0;

 protected:
  [[noreturn]] void finish(int code) override {
    exit_code = code;
    std::longjmp(end_, 1);
  }

 private:
  const std::function<void()> &each_frame_;
  std::jmp_buf &end_;
};

InProcessPlatform *running = nullptr;

}  // namespace

int run_in_process(HeadlessOptions options, const std::function<void()> &each_frame) {
  static const ProgramState at_start = ProgramState::now();
  at_start.restore();
  std::jmp_buf end;
  auto platform = std::make_unique<InProcessPlatform>(std::move(options), each_frame, end);
  running = platform.get();
  install_host_platform(platform.get());
  if (setjmp(end) == 0) exit_program(run_game());
  running = nullptr;
  return platform->exit_code;
}

void type_key_now(KeyCode key) {
  if (running) running->type_key(key);
}
