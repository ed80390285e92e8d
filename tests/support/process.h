// Child processes and an X server of their own, for the tests that drive a
// real window: the desktop target and DOSBox.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include <functional>

void sleep_ms(int ms);
bool have_tool(const char *name);

// Polls `done` every poll_ms until it holds; false once timeout_ms have gone
// by without it. The tests that drive real programs wait only this way, for
// a state they can see, so a slow machine makes them slower, not wrong.
bool wait_for(const std::function<bool()> &done, int timeout_ms, int poll_ms = 50);

// In a child of `parent`, before it runs a program: the child gets SIGKILL
// when the parent's thread ends, however it ends (SIGKILL included), so no
// server a test starts (Xvfb, DOSBox, the game) outlives the test. A program
// keeps it across exec unless it is set-user-ID, and a change of user drops
// it, so it comes after one.
void end_with_parent(pid_t parent);

// Starts a program with extra environment, a working directory and stderr
// into a file (or nowhere); stdout into out_fd if given, else with stderr;
// stdin from in_fd if given. It ends with the calling thread
// (end_with_parent).
pid_t spawn(const std::vector<std::string> &args, const std::vector<std::string> &env,
            const std::string &cwd, const std::string &stderr_file, int out_fd = -1,
            int in_fd = -1);

// The exit code, or -1 (after killing it) if it has not ended in time.
int wait_exit(pid_t pid, int timeout_ms);

// A shell command whose outcome the caller looks for elsewhere (a key sent
// shows on the screen it waits for).
void run_shell(const std::string &command);

// What a shell command printed, trailing newlines and blanks cut.
std::string output_of(const std::string &command);

std::string read_text(const std::filesystem::path &path);

// Whether the child has ended, without reaping it: its exit code stays for
// wait_exit.
bool has_ended(pid_t pid);

// The first visible window of process `pid` on the display (by its
// _NET_WM_PID), once it is mapped; empty if none came in time or the process
// ended first.
std::string window_of(const std::string &display, pid_t pid, int timeout_ms);

// An Xvfb server on a display it picked itself; none when Xvfb is missing
// (why_not() tells).
class XvfbServer {
 public:
  XvfbServer();
  ~XvfbServer();
  XvfbServer(const XvfbServer &) = delete;
  XvfbServer &operator=(const XvfbServer &) = delete;

  // ":N", or empty when no server runs.
  const std::string &display() const { return display_; }
  const std::string &why_not() const { return why_not_; }
  // Ends the server at once (SIGKILL), as a crash would; the display stays
  // named.
  void kill_now();

 private:
  pid_t pid_ = 0;
  std::string display_;
  std::string why_not_;
};
