#include "targets/scores/verifier.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <nlohmann/json.hpp>

namespace {

// The child's descriptors of the recording and of its verdict as JSON, and
// the names it opens them by.
constexpr int RecordingFd = 3;
constexpr int VerdictFd = 4;

// Exit codes of the game program's --verify (its --help lists them).
constexpr int Verified = 0;
constexpr int NotARecording = 2;
constexpr int NotVerified = 3;

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) close(fd);
  }
};

bool write_all(int fd, const uint8_t *bytes, size_t count) {
  while (count > 0) {
    const ssize_t n = write(fd, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

// Reads what the child writes to out and err until both close or the
// deadline passes; false at the deadline. Each is kept to its bound.
bool drain(int out, int err, std::string &out_text, std::string &err_text,
           std::chrono::steady_clock::time_point deadline) {
  constexpr size_t Bound = 1 << 20;
  pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
  std::string *texts[2] = {&out_text, &err_text};
  int open_count = 2;
  while (open_count > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    const int ready = poll(fds, 2, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        fds[i].fd = -1;
        --open_count;
        continue;
      }
      if (texts[i]->size() < Bound) texts[i]->append(buffer, static_cast<size_t>(n));
    }
  }
  return true;
}

// The child's line on stderr, without the program's name and the file's.
std::string reason_of(std::string err) {
  while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
  if (const size_t nl = err.rfind('\n'); nl != std::string::npos) err.erase(0, nl + 1);
  const std::string program = "krambolo: ";
  if (err.compare(0, program.size(), program) == 0) err.erase(0, program.size());
  const std::string path = "/dev/fd/" + std::to_string(RecordingFd);
  if (err.compare(0, path.size(), path) == 0) err.replace(0, path.size(), "the recording");
  if (err.empty()) err = "the recording could not be replayed";
  return err;
}

Verdict refused(std::string reason) {
  Verdict v;
  v.outcome = Verdict::Outcome::Refused;
  v.reason = std::move(reason);
  return v;
}

// After fork in a server of many threads: only calls that take no lock
// (no allocation), so everything it needs is made before.
[[noreturn]] void run_child(const VerifierLimits &limits, char *const *argv, int recording,
                            int verdict, int err) {
  // The child's own descriptors: nothing to read, the verdict's line
  // dropped (its JSON says all of it), stderr into its pipe, the recording
  // and the verdict's JSON at their numbers, and no other descriptor of the
  // server's. Each is first copied above those numbers, so that no dup2
  // lands on one still to be copied; the copies go with closefrom.
  int from[] = {open("/dev/null", O_RDONLY), open("/dev/null", O_WRONLY), err, recording, verdict};
  for (int &fd : from) {
    fd = fd < 0 ? -1 : fcntl(fd, F_DUPFD, VerdictFd + 1);
    if (fd < 0) _exit(127);
  }
  for (int to = 0; to <= VerdictFd; ++to)
    if (dup2(from[to], to) < 0) _exit(127);
  closefrom(VerdictFd + 1);
  // Its own process group, so the wall-clock kill takes whatever it started;
  // the signals as a program of its own has them, not as the server keeps
  // them (the ending signals blocked, a broken pipe ignored).
  setpgid(0, 0);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  signal(SIGPIPE, SIG_DFL);
  const rlimit cpu = {static_cast<rlim_t>(limits.cpu_seconds),
                      static_cast<rlim_t>(limits.cpu_seconds + 1)};
  const rlimit no_files = {0, 0};
  if (setrlimit(RLIMIT_CPU, &cpu) != 0 || setrlimit(RLIMIT_FSIZE, &no_files) != 0 ||
      setrlimit(RLIMIT_CORE, &no_files) != 0)
    _exit(127);
  if (limits.memory_mib > 0) {
    const rlim_t bytes = static_cast<rlim_t>(limits.memory_mib) << 20;
    const rlimit memory = {bytes, bytes};
    if (setrlimit(RLIMIT_AS, &memory) != 0) _exit(127);
  }
  // The working folder is one nobody writes in; the replay writes nothing
  // but its state record, to the pipe.
  if (chdir("/") != 0) _exit(127);
  char *const envp[] = {const_cast<char *>("PATH=/usr/bin:/bin"), nullptr};
  execve(argv[0], argv, envp);
  _exit(127);
}

}  // namespace

std::vector<std::string> replay_command(const VerifierLimits &limits, int recording_fd,
                                        int verdict_fd) {
  return {limits.program, "--verify", "/dev/fd/" + std::to_string(recording_fd), "--state",
          "/dev/fd/" + std::to_string(verdict_fd)};
}

Verdict Verifier::verify(const std::vector<uint8_t> &recording) {
  {
    std::unique_lock lock(mutex_);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(limits_.queue_seconds);
    if (!freed_.wait_until(lock, deadline, [this] { return running_ < limits_.jobs; })) {
      Verdict v;
      v.outcome = Verdict::Outcome::Busy;
      v.reason = "the server is busy verifying other games; try again later";
      return v;
    }
    ++running_;
  }
  Verdict verdict = replay(recording);
  {
    std::lock_guard lock(mutex_);
    --running_;
  }
  freed_.notify_one();
  return verdict;
}

Verdict Verifier::replay(const std::vector<uint8_t> &recording) {
  // The recording lies in memory, not on a disk: the child reads it as a
  // regular file, and nothing is left behind whatever ends the server.
  Fd file{memfd_create("recording", MFD_CLOEXEC)};
  if (file.fd < 0 || !write_all(file.fd, recording.data(), recording.size()))
    return refused("the server could not hold the recording for its replay");
  int verdict_pipe[2], err_pipe[2];
  if (pipe2(verdict_pipe, O_CLOEXEC) != 0) return refused("the server could not start a replay");
  Fd verdict_read{verdict_pipe[0]}, verdict_write{verdict_pipe[1]};
  if (pipe2(err_pipe, O_CLOEXEC) != 0) return refused("the server could not start a replay");
  Fd err_read{err_pipe[0]}, err_write{err_pipe[1]};

  const std::vector<std::string> command = replay_command(limits_, RecordingFd, VerdictFd);
  std::vector<char *> argv;
  for (const std::string &arg : command) argv.push_back(const_cast<char *>(arg.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return refused("the server could not start a replay");
  if (pid == 0) run_child(limits_, argv.data(), file.fd, verdict_write.fd, err_write.fd);
  setpgid(pid, pid);
  close(verdict_write.fd);
  verdict_write.fd = -1;
  close(err_write.fd);
  err_write.fd = -1;

  std::string out, err;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(limits_.wall_seconds);
  const bool in_time = drain(verdict_read.fd, err_read.fd, out, err, deadline);
  if (!in_time) kill(-pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!in_time)
    return refused("the replay took longer than " + std::to_string(limits_.wall_seconds) + " s");
  if (WIFSIGNALED(status)) {
    if (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL)
      return refused("the replay used more than " + std::to_string(limits_.cpu_seconds) +
                     " s of CPU time");
    return refused("the replay failed (signal " + std::to_string(WTERMSIG(status)) + ")");
  }
  const int code = WEXITSTATUS(status);
  if (code == NotARecording) return refused(reason_of(err));
  if (code != Verified && code != NotVerified)
    return refused("the replay failed (exit code " + std::to_string(code) + ")");
  const nlohmann::json verdict = nlohmann::json::parse(out, nullptr, false);
  if (!verdict.is_object() || !verdict.contains("verified") || !verdict["verified"].is_boolean() ||
      verdict["verified"].get<bool>() != (code == Verified))
    return refused("the replay gave no verdict");
  if (code == NotVerified) {
    // The verify's own words: what the replay found where it went another
    // way than the recorded game.
    const nlohmann::json &reason = verdict["reason"];
    return refused(reason.is_string() && !reason.get<std::string>().empty()
                       ? reason.get<std::string>()
                       : "the game went another way than the recording says");
  }
  const nlohmann::json &score = verdict["score"], &blocks = verdict["blocks_cleared"],
                       &length = verdict["session_ms"];
  if (score.is_null()) return refused("the recording holds no game, only the menus");
  if (!score.is_number_integer() || !blocks.is_number_integer() || !length.is_number_integer())
    return refused("the replay gave no verdict");
  // The replay has no bound of game time but the CPU time it is given; a
  // game longer than the table takes is refused once its length is known.
  const int64_t length_ms = length.get<int64_t>();
  if (length_ms < 0 || static_cast<uint64_t>(length_ms) > limits_.max_game_ms)
    return refused("the game is longer than this server takes (" +
                   std::to_string(limits_.max_game_ms / 60000) + " minutes)");
  Verdict v;
  v.outcome = Verdict::Outcome::Verified;
  v.score = score.get<int64_t>();
  v.blocks = blocks.get<int64_t>();
  v.length_ms = length_ms;
  return v;
}
