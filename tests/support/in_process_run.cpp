#include "support/in_process_run.h"

#include <csetjmp>
#include <memory>

#include "platform/platform.h"
#include "screens/program_flow.h"
#include "targets/headless/headless_platform.h"
#include "targets/host/recording_platform.h"
#include "targets/host/replaying_platform.h"
#include "targets/host/session_replay.h"

namespace {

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
  std::jmp_buf end;
  auto platform = std::make_unique<InProcessPlatform>(std::move(options), each_frame, end);
  running = platform.get();
  install_host_platform(platform.get());
  if (setjmp(end) == 0) exit_program(run_game());
  running = nullptr;
  return platform->exit_code;
}

int replay_in_process(HeadlessOptions options, SessionReplay &replay) {
  options.pc = replay.pc();
  options.idle_moves_clock = false;
  std::jmp_buf end;
  const std::function<void()> no_frames;
  auto platform = std::make_unique<InProcessPlatform>(std::move(options), no_frames, end);
  ReplayingPlatform layer(*platform, replay);
  install_host_platform(&layer);
  if (setjmp(end) == 0) exit_program(run_game());
  return platform->exit_code;
}

int record_in_process(HeadlessOptions options, SessionRecord &record) {
  std::jmp_buf end;
  const std::function<void()> no_frames;
  auto platform = std::make_unique<InProcessPlatform>(std::move(options), no_frames, end);
  RecordingPlatform layer(*platform, record);
  install_host_platform(&layer);
  if (setjmp(end) == 0) exit_program(run_game());
  return platform->exit_code;
}

void type_key_now(KeyCode key) {
  if (running) running->type_key(key);
}
