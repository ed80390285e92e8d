#include "support/process.h"

#include <fcntl.h>
#include <signal.h>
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

pid_t spawn(const std::vector<std::string> &args, const std::vector<std::string> &env,
            const std::string &cwd, const std::string &stderr_file, int out_fd, int in_fd) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  for (const std::string &e : env) putenv(const_cast<char *>(e.c_str()));
  if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
  const int err = open(stderr_file.empty() ? "/dev/null" : stderr_file.c_str(),
                       O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(err, 2);
  dup2(out_fd >= 0 ? out_fd : err, 1);
  if (in_fd >= 0) dup2(in_fd, 0);
  std::vector<char *> argv;
  for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

int wait_exit(pid_t pid, int timeout_ms) {
  for (int waited = 0; waited <= timeout_ms; waited += 20) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
    sleep_ms(20);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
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
  if (!have_tool("Xvfb")) return;
  // -displayfd: the server picks a free display and tells its number.
  int fds[2];
  if (pipe(fds) != 0) return;
  pid_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                "-nolisten", "tcp"},
               {}, "", "", -1);
  close(fds[1]);
  char number[32] = {};
  FILE *in = fdopen(fds[0], "r");
  if (in && std::fgets(number, sizeof number, in)) display_ = std::string(":") + number;
  if (in) std::fclose(in);
  while (!display_.empty() && display_.back() == '\n') display_.pop_back();
  // Ready once a client gets an answer from it.
  if (display_.empty() || !have_tool("xdotool")) return;
  for (int i = 0; i < 200; ++i) {
    if (std::system(
            ("DISPLAY=" + display_ + " xdotool getdisplaygeometry >/dev/null 2>&1").c_str()) == 0)
      return;
    sleep_ms(50);
  }
  display_.clear();
}

XvfbServer::~XvfbServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    wait_exit(pid_, 5000);
  }
}
