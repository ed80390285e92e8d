// Proves a submitted recording: the game program verifies it (replays it to
// its end and holds that end to the recorded one) in a child process of its
// own, under limits of CPU time, memory and wall-clock time, with no file it
// may write, and what the child's verdict says of the game is what the table
// stores. At most `jobs` children run at once; a submission waits for
// a place up to a bound, then is turned away as busy.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct VerifierLimits {
  std::string program;                        // the game program that replays
  int jobs = 2;                               // children at once
  int cpu_seconds = 60;                       // RLIMIT_CPU of a child
  int memory_mib = 512;                       // RLIMIT_AS of a child; 0: none
  int wall_seconds = 120;                     // a child still running then is killed
  int queue_seconds = 30;                     // the longest wait for a place
  uint64_t max_game_ms = 6ull * 3600 * 1000;  // a longer game is refused
};

struct Verdict {
  enum class Outcome {
    Verified,  // the fields below hold what the replay computed
    Refused,   // not a game this program played: reason says why
    Busy,      // no place came free in time
  };
  Outcome outcome = Outcome::Refused;
  std::string reason;
  int64_t score = 0;
  int64_t blocks = 0;
  int64_t length_ms = 0;
};

class Verifier {
 public:
  explicit Verifier(VerifierLimits limits) : limits_(std::move(limits)) {}
  Verdict verify(const std::vector<uint8_t> &recording);
  const VerifierLimits &limits() const { return limits_; }

 private:
  Verdict replay(const std::vector<uint8_t> &recording);

  VerifierLimits limits_;
  std::mutex mutex_;
  std::condition_variable freed_;
  int running_ = 0;
};

// The command line of a child that verifies the recording open on descriptor
// `recording_fd` and writes its verdict as JSON to descriptor `verdict_fd`.
std::vector<std::string> replay_command(const VerifierLimits &limits, int recording_fd,
                                        int verdict_fd);
