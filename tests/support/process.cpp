/*
 * Starts, watches and ends child processes for tests, and runs a private Xvfb on top of that.
 * spawn gives a pid that has_ended can look at without reaping and that wait_exit reaps, by force
 * after its timeout. XvfbServer learns its display through a pipe, then polls until a client is
 * answered; its destructor ends the server.
 */
#include "support/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool have_tool(const char *name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The condition is tested before the deadline, so it runs at least once even with a timeout of 0,
// and once more after the last sleep.
bool wait_for(const std::function<bool()> &done, int timeout_ms, int poll_ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    sleep_ms(poll_ms);
  }
}

bool has_ended(pid_t pid) {
  siginfo_t info{};
  // WNOWAIT leaves the child to be reaped later. With WNOHANG, waitid also returns 0 when nothing
  // has ended, and then si_pid is 0, hence the comparison.
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == pid;
}

std::string window_of(const std::string &display, pid_t pid, int timeout_ms) {
  std::string id;
  wait_for(
      [&] {
        id = output_of("DISPLAY=" + display + " xdotool search --onlyvisible --pid " +
                       std::to_string(pid) + " 2>/dev/null | head -n 1");
        // A process that has ended can't map a window any more, so waiting out the timeout would
        // be pointless.
        return !id.empty() || has_ended(pid);
      },
      timeout_ms, 100);
  return id;
}

void end_with_parent(pid_t parent) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(127);  // it ended before the line above
}

pid_t spawn(const std::vector<std::string> &args, const std::vector<std::string> &env,
            const std::string &cwd, const std::string &stderr_file, int out_fd, int in_fd) {
  // Taken before the fork, so the child can tell whether its parent has already gone and it was
  // handed to another process.
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid != 0) return pid;
  end_with_parent(parent);
  for (const std::string &e : env) putenv(const_cast<char *>(e.c_str()));
  if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
  const int err = open(stderr_file.empty() ? "/dev/null" : stderr_file.c_str(),
                       O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(err, 2);
  // Without out_fd, stdout shares stderr's open file and its offset, so the two streams don't
  // overwrite each other.
  dup2(out_fd >= 0 ? out_fd : err, 1);
  if (in_fd >= 0) dup2(in_fd, 0);
  std::vector<char *> argv;
  for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  // Reached only when execvp fails. _exit skips the exit handlers and stdio buffers copied from
  // the parent, which would otherwise run or be flushed twice.
  _exit(127);
}

int wait_exit(pid_t pid, int timeout_ms) {
  // Time is counted in sleeps of 20 ms: a timeout of 50 polls at 0, 20 and 40, then kills.
  for (int waited = 0; waited <= timeout_ms; waited += 20) {
    int status = 0;
    // 200 stands for a child ended by a signal, which has no exit code of its own.
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
    sleep_ms(20);
  }
  kill(pid, SIGKILL);
  // Blocks until the killed child is reaped, so no zombie is left.
  waitpid(pid, nullptr, 0);
  return -1;
}

void run_shell(const std::string &command) {
  [[maybe_unused]] const int status = std::system(command.c_str());
}

std::string output_of(const std::string &command) {
  std::string out;
  if (FILE *p = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

std::string read_text(const std::filesystem::path &path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

XvfbServer::XvfbServer() {
  if (!have_tool("Xvfb")) {
    why_not_ = "no Xvfb";
    return;
  }
  // -displayfd: the server picks a free display and tells its number.
  // -noreset: by default the server resets whenever its last client leaves,
  // and a client that connects during the reset is refused. The tests'
  // xdotool calls come and go all the time, so a game starting beside them
  // would now and then find no server (seen on a loaded machine as "cannot
  // open a window").
  int fds[2];
  if (pipe(fds) != 0) {
    why_not_ = "no pipe for Xvfb";
    return;
  }
  pid_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                "-nolisten", "tcp", "-noreset"},
               {}, "", "", -1);
  // The parent's copy of the write end must go, or fgets below would wait forever if Xvfb died
  // without writing its number.
  close(fds[1]);
  char number[32] = {};
  FILE *in = fdopen(fds[0], "r");
  if (in && std::fgets(number, sizeof number, in)) display_ = std::string(":") + number;
  if (in) std::fclose(in);
  while (!display_.empty() && display_.back() == '\n') display_.pop_back();
  if (display_.empty()) {
    why_not_ = "Xvfb did not start";
    return;
  }
  // Ready once a client gets an answer from it.
  if (!have_tool("xdotool")) return;
  if (!wait_for(
          [&] {
            return std::system(
                       ("DISPLAY=" + display_ + " xdotool getdisplaygeometry >/dev/null 2>&1")
                           .c_str()) == 0;
          },
          60000, 100)) {
    why_not_ = "Xvfb on " + display_ + " did not answer within 60 s";
    // An empty display tells callers there is no server; pid_ is kept so that the destructor still
    // ends the process.
    display_.clear();
  }
}

void XvfbServer::kill_now() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  wait_exit(pid_, 5000);
  // The pid is reaped and may be reused, so the destructor must not signal it again.
  pid_ = 0;
}

XvfbServer::~XvfbServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    wait_exit(pid_, 5000);
  }
}
