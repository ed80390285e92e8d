#include "support/in_process_run.h"

#include <csetjmp>
#include <memory>

#include "platform/platform.h"
#include "screens/program_flow.h"
#include "targets/headless/headless_platform.h"
#include "targets/host/layers/recording_platform.h"
#include "targets/host/layers/replaying_platform.h"
#include "targets/host/session_files/session_record.h"
#include "targets/host/session_files/session_replay.h"

namespace {

// Ends the run by jumping back into run(). What it jumps over are the frames
// of the game and of the platform calls, none of which holds anything to
// destroy.
class InProcessPlatform : public HeadlessPlatform {
 public:
  InProcessPlatform(HeadlessOptions options, std::function<void()> each_frame = {})
      : HeadlessPlatform(std::move(options)), each_frame_(std::move(each_frame)) {}

  // Runs the game on top (this platform or a layer over it) until it ends,
  // and returns its exit code. The setjmp is in this frame, which stays live
  // under run_game, so finish's longjmp lands in it. The exit goes through
  // the machine interface, so through top's layers; this platform's own
  // member would pass them by.
  int run(HostPlatform &top) {
    install_host_platform(&top);
    if (setjmp(end_) == 0) ::exit_program(run_game());
    return exit_code_;
  }

  void wait_retrace() override {
    HeadlessPlatform::wait_retrace();
    if (each_frame_) each_frame_();
  }
  using HeadlessPlatform::type_key;

 protected:
  [[noreturn]] void finish(int code) override {
    exit_code_ = code;
    std::longjmp(end_, 1);
  }

 private:
  const std::function<void()> each_frame_;
  std::jmp_buf end_;
  int exit_code_ = 0;
};

InProcessPlatform *running = nullptr;

}  // namespace

int run_in_process(HeadlessOptions options, const std::function<void()> &each_frame) {
  auto platform = std::make_unique<InProcessPlatform>(std::move(options), each_frame);
  running = platform.get();
  const int code = platform->run(*platform);
  running = nullptr;
  return code;
}

int replay_in_process(HeadlessOptions options, SessionReplay &replay) {
  options.pc = replay.pc();
  options.idle_moves_clock = false;
  auto platform = std::make_unique<InProcessPlatform>(std::move(options));
  ReplayingPlatform layer(*platform, replay);
  return platform->run(layer);
}

int record_in_process(HeadlessOptions options, SessionWriter &record) {
  auto platform = std::make_unique<InProcessPlatform>(std::move(options));
  RecordingPlatform layer(*platform, record);
  return platform->run(layer);
}

void type_key_now(KeyCode key) {
  if (running) running->type_key(key);
}

bool options_of_keys(const std::string &keys, HeadlessOptions &options) {
  std::string program = "krambolo", keys_option = "--keys", keys_text = keys;
  char *args[] = {program.data(), keys_option.data(), keys_text.data()};
  std::string error;
  return parse_headless_options(3, args, options, error) == ParseOutcome::Run;
}
