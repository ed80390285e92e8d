/*
 * Runs the game's platform calls on a virtual clock, now_us_, which moves only as calls are made.
 * Game calls start with enter, which ends the run at the time limit and hands over the scripted
 * keys that are due; polls and port accesses then cost 1 us, a retrace runs to the next frame, and
 * idle skips time in which nothing would change. Clock and key reads finish in a took_ step, which
 * the answered_ methods share for answers that come from a recording. end_run is the way out: it
 * writes the requested outputs, then calls finish.
 */
#include "targets/headless/headless_platform.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "screens/run_state.h"
#include "targets/host/files/record_file.h"
#include "targets/host/machine/exit_codes.h"
#include "targets/host/outputs/png_shot.h"
#include "targets/host/run_end/state_json.h"

namespace {

// VirtualPc needs a sink by reference, so this one drops the events when no sound file is being
// written.
class SilentSink : public SoundEventSink {
 public:
  void sound_event(const SoundEvent &) override {}
};

}  // namespace

// Only notes the failure, and the run goes on. write_outputs prints the lines and lets them count
// in the exit code.
void HeadlessPlatform::unwritten(const std::string &what, const std::string &file,
                                 const std::string &why) {
  unwritten_.push_back("krambolo: cannot write " + what + " " + file + ": " + why);
}

// The parameter has been moved from by the time shot_taken_ is sized, so the size comes from
// options_, which must be declared before shot_taken_ in the class.
HeadlessPlatform::HeadlessPlatform(HeadlessOptions options)
    : options_(std::move(options)), shot_taken_(options_.shots.size(), false) {
  if (std::any_of(options_.shots.begin(), options_.shots.end(),
                  [](const ShotRequest &shot) { return shot.at_end; }))
    keep_end_picture();
  std::string error;
  if (!options_.ports_file.empty() && !ports_.open(options_.ports_file, error)) {
    unwritten("port log", options_.ports_file, error);
  }
  if (!options_.trace_file.empty() && !trace_.open(options_.trace_file, error)) {
    unwritten("trace", options_.trace_file, error);
  }
  if (!options_.wav_file.empty()) {
    if (wav_file_.open(options_.wav_file)) {
      SoundRendererConfig config;
      // Borrows the characters of options_.soundfont, so that string must not change while the
      // pointer is in use.
      if (!options_.soundfont.empty()) config.soundfont = options_.soundfont.c_str();
      wav_ = std::make_unique<WavStream>(wav_file_.stream(), config);
      // Only a warning: it adds nothing to unwritten_, so it does not count as a missing output.
      if (!wav_->renderer().midi_ready()) {
        std::fprintf(stderr, "krambolo: MIDI is silent: %s\n", wav_->renderer().midi_error());
      }
    } else {
      unwritten("sound", options_.wav_file, wav_file_.error());
    }
  }
  // Null both when no sound was asked for and when its file could not be opened.
  SoundEventSink *sink = wav_.get();
  if (!sink) {
    silence_ = std::make_unique<SilentSink>();
    sink = silence_.get();
  }
  pc_ = std::make_unique<VirtualPc>(options_.pc, *sink);
}

HeadlessPlatform::~HeadlessPlatform() = default;

// Marks the pass as not quiet; only the clock and key polls can restore the mark, through
// quiet_at_read_. The limit is tested first, so a call made exactly at until_us ends the run
// before it does its work.
void HeadlessPlatform::enter() {
  quiet_pass_ = false;
  if (now_us_ >= options_.until_us) end_run(ExitUntil);
  deliver_keys();
}

void HeadlessPlatform::read_begins() {
  // Saved before enter clears it, for the took_ step that follows.
  quiet_at_read_ = quiet_pass_;
  enter();
}

void HeadlessPlatform::deliver_keys() {
  while (next_key_ < options_.keys.size() && options_.keys[next_key_].time_us <= now_us_) {
    buffer_.push(options_.keys[next_key_].key);
    ++next_key_;
  }
}

// The earliest time at which something the current pass polls could read differently. What the
// pass did not poll is left out, since it could not notice that change.
uint64_t HeadlessPlatform::next_change_us() const {
  uint64_t change = options_.until_us;
  if (pass_polls_keys_) {
    if (!buffer_.empty()) return now_us_;
    if (next_key_ < options_.keys.size())
      change = std::min(change, options_.keys[next_key_].time_us);
  }
  if (pass_polls_ticks_ && clock_running_) {
    if (ticks_now() != last_ticks_read_) return now_us_;
    // The next millisecond is counted from the start of the clock, not from 0: started at 500 us
    // and now at 2750 us, it is 3000 us after the start, at 3500 us.
    const uint64_t next_ms = ((now_us_ - clock_start_us_) / 1000 + 1) * 1000;
    change = std::min(change, clock_start_us_ + next_ms);
  }
  // Never earlier than now, so the unsigned subtraction in idle cannot wrap.
  return std::max(change, now_us_);
}

// ---- video ---------------------------------------------------------------------

void HeadlessPlatform::set_video_mode(uint8_t) { enter(); }

void HeadlessPlatform::save_shot(const ShotRequest &shot, const VgaScreen &picture) {
  std::string error;
  if (!write_indexed_png(shot.file, picture.pixels, picture.dac, error))
    unwritten("shot", shot.file, error);
}

void HeadlessPlatform::take_due_shots() {
  for (size_t i = 0; i < options_.shots.size(); ++i) {
    const ShotRequest &shot = options_.shots[i];
    if (shot_taken_[i] || shot.at_end || shot.time_us > now_us_) continue;
    // Marked before the write, so a failed shot is neither tried again at the next frame nor
    // reported a second time at the end.
    shot_taken_[i] = true;
    save_shot(shot, screen_);
  }
}

void HeadlessPlatform::wait_retrace() {
  enter();
  take_due_shots();
  // Always moves forward: a call made right on a frame boundary waits one whole period.
  now_us_ = (now_us_ / FramePeriodUs + 1) * FramePeriodUs;
  trace_.event(now_us_, "retrace");
  if (wav_) wav_->advance(now_us_);
}

// A run that ends at a DAC write's own call shows the screen without it.
void HeadlessPlatform::write_dac(uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
  enter();
  screen_.set_dac(index, r, g, b);
}

// ---- clock ---------------------------------------------------------------------

uint32_t HeadlessPlatform::ticks_now() const {
  if (!clock_running_) return clock_stopped_at_;
  // With tick_base 100, a start at 500 us and now at 2750 us this gives 102. The cast wraps the
  // count at 32 bits, which a high tick_base can bring about early.
  return static_cast<uint32_t>(options_.tick_base + (now_us_ - clock_start_us_) / 1000);
}

void HeadlessPlatform::start_tick_clock() {
  enter();
  clock_running_ = true;
  clock_start_us_ = now_us_;
}

void HeadlessPlatform::stop_tick_clock() {
  enter();
  // Must come before the flag is cleared, or ticks_now would return the count of an earlier stop.
  clock_stopped_at_ = ticks_now();
  clock_running_ = false;
}

uint32_t HeadlessPlatform::read_ticks() {
  read_begins();
  const uint32_t ticks = ticks_now();
  took_ticks(ticks);
  return ticks;
}

// A replay's clock is the recording's: virtual time keeps up with it.
void HeadlessPlatform::answered_ticks(uint32_t ticks) {
  keep_up_with(clock_start_us_ + uint64_t{ticks} * 1000);
  took_ticks(ticks);
}

// Moves the clock forward to at_us, never back. A time at or past the limit ends the run here,
// with the clock at the limit unless it was already later.
void HeadlessPlatform::keep_up_with(uint64_t at_us) {
  if (at_us >= options_.until_us) {
    now_us_ = std::max(now_us_, options_.until_us);
    end_run(ExitUntil);
  }
  now_us_ = std::max(now_us_, at_us);
}

void HeadlessPlatform::took_ticks(uint32_t ticks) {
  // The pass stays quiet only if it was so before this read and the count is the one read last.
  quiet_pass_ = quiet_at_read_ && ticks == last_ticks_read_;
  last_ticks_read_ = ticks;
  pass_polls_ticks_ = true;
  trace_.event(now_us_, "ticks", ticks);
  // The cost is added after the value is taken; it also lets a loop that only polls the clock
  // reach the next tick.
  now_us_ += 1;
}

// ---- keyboard --------------------------------------------------------------------

uint16_t HeadlessPlatform::key_ready() {
  read_begins();
  const uint16_t ready = buffer_.empty() ? 0 : 1;
  took_key_ready(ready);
  return ready;
}

void HeadlessPlatform::answered_key_ready(uint16_t ready) { took_key_ready(ready ? 1 : 0); }

void HeadlessPlatform::took_key_ready(uint16_t ready) {
  now_us_ += 1;
  quiet_pass_ = quiet_at_read_ && !ready;
  pass_polls_keys_ = true;
}

KeyCode HeadlessPlatform::read_key() {
  read_begins();
  if (buffer_.empty()) {
    // Blocked until the next scripted key; with none before --until, the
    // run ends there.
    keep_up_with(next_key_ < options_.keys.size() ? options_.keys[next_key_].time_us : UINT64_MAX);
    // enter delivered keys for the time before the wait, so the key waited for still has to enter
    // the buffer before the pop.
    deliver_keys();
  }
  const KeyCode key = buffer_.pop();
  took_key(key);
  return key;
}

void HeadlessPlatform::answered_key(KeyCode key, uint64_t at_ms) {
  // A recording's key time may be any number; past --until it is just late.
  constexpr uint64_t Latest = UINT64_MAX / 1000;
  keep_up_with(at_ms > Latest ? UINT64_MAX : at_ms * 1000);
  took_key(key);
}

void HeadlessPlatform::took_key(KeyCode key) { trace_.event(now_us_, "key", key); }

// ---- waiting -------------------------------------------------------------------------

// Costs nothing itself. The first idle after a pass that saw a change only
// starts the count; after a quiet pass the clock moves on by as many whole
// passes as fit before the next change, so the pass that may see it runs at
// the very time it would have run without idle.
void HeadlessPlatform::idle() {
  // Saved before enter clears it.
  const bool quiet = quiet_pass_;
  enter();
  trace_.event(now_us_, "idle");
  if (!options_.idle_moves_clock) return;
  if (quiet && idle_seen_) {
    const uint64_t pass = now_us_ - pass_start_us_;
    const uint64_t ahead = next_change_us() - now_us_;
    // A pass from 1001 to 1003 us with the next tick at 2000 us has 997 us ahead; 498 passes of 2
    // us fit, so the clock goes to 1999 us. A pass that took no time jumps straight to the change,
    // which also avoids a division by zero.
    now_us_ += pass == 0 ? ahead : ahead / pass * pass;
  }
  idle_seen_ = true;
  // The new pass counts as quiet until a call shows otherwise, and its length is measured from the
  // time after the jump.
  quiet_pass_ = true;
  pass_polls_ticks_ = pass_polls_keys_ = false;
  pass_start_us_ = now_us_;
}

// ---- ports and the BIOS data area ----------------------------------------------------

void HeadlessPlatform::port_out(uint16_t port, uint8_t value) {
  enter();
  // The log and the machine get the same time, taken before the cost, so two writes in a row never
  // share one.
  ports_.port_write(now_us_, port, value);
  pc_->out(now_us_, port, value);
  now_us_ += 1;
}

uint8_t HeadlessPlatform::port_in(uint16_t port) {
  enter();
  const uint8_t value = pc_->in(now_us_, port);
  now_us_ += 1;
  return value;
}

uint16_t HeadlessPlatform::bios_lpt_base(int16_t index) {
  enter();
  return pc_->lpt_base(index);
}

// ---- files and process -------------------------------------------------------------

bool HeadlessPlatform::read_whole_file(const char *name, void *buffer, uint16_t count) {
  enter();
  return read_record_file(name, buffer, count);
}

void HeadlessPlatform::write_whole_file(const char *name, const void *buffer, uint16_t count) {
  enter();
  tell_record_save(name, save_record_file(name, buffer, count));
}

void HeadlessPlatform::exit_program(uint8_t code) {
  // At the time limit this ends the run with ExitUntil, and code is not used.
  enter();
  end_run(code);
}

// Nothing with a destructor is alive here as the run finishes: a harness's
// finish() may leave by a jump (tests/support/in_process_run.cpp).
void HeadlessPlatform::end_run(int exit_code) {
  finish(write_outputs(exit_code));
  __builtin_unreachable();  // a [[noreturn]] virtual call does not count as one
}

// Tries each output even after another has failed, and returns the exit code with the failures
// taken into account.
int HeadlessPlatform::write_outputs(int exit_code) {
  for (size_t i = 0; i < options_.shots.size(); ++i) {
    const ShotRequest &shot = options_.shots[i];
    if (shot.at_end) {
      save_shot(shot, end_picture());
    } else if (!shot_taken_[i]) {
      // A shot whose time no later retrace reached counts as an output that could not be written.
      unwritten("shot", shot.file,
                "the run ended at " + std::to_string(now_us_ / 1000) +
                    " ms with no frame shown at or after " + std::to_string(shot.time_us / 1000) +
                    " ms");
    }
  }
  const uint64_t ms = reported_session_ms(now_us_ / 1000);
  if (!options_.state_file.empty()) {
    // Records the exit code as passed in, before failures of the outputs are weighed.
    const std::string json = state_json(exit_code, ms, run_state().high_score);
    OutputFile file;
    bool ok = file.open(options_.state_file);
    if (ok) {
      std::fwrite(json.data(), 1, json.size(), file.stream());
      ok = file.commit();
    }
    if (!ok) unwritten("state", options_.state_file, file.error());
  }
  std::string error;
  if (!ports_.close(error)) unwritten("port log", options_.ports_file, error);
  if (!trace_.close(error)) unwritten("trace", options_.trace_file, error);
  if (wav_) {
    // The sound is finished before the commit because wav_ works on the stream of wav_file_. The
    // commit is tried even when the sound is not whole.
    const bool whole = wav_->finish(now_us_);
    if (!wav_file_.commit() || !whole)
      unwritten("sound", options_.wav_file,
                wav_file_.error().empty() ? "write failed" : wav_file_.error());
  }
  // Every output has been tried; each one missing is a line.
  for (const std::string &line : unwritten_) std::fprintf(stderr, "%s\n", line.c_str());
  return exit_code_at_end(exit_code, unwritten_.empty());
}

// std::exit does not unwind the stack, so destructors of local objects in the callers do not run;
// the outputs must be complete before this.
void HeadlessPlatform::finish(int exit_code) {
  std::fflush(nullptr);
  std::exit(exit_code);
}
