/*
 * Starts the program as a child process inside the run's own directory and gathers what it leaves
 * behind. The two public ways to start it differ only in the leading switch; both end in
 * run_program, which replaces the stored output texts and exit code on every run. The readers open
 * files in the directory afterwards, so a run has to come first. The free functions at the end
 * build key scripts, as "time:key" words with times in milliseconds.
 */
#include "support/headless_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/process.h"

namespace fs = std::filesystem;

namespace {
// The uid and gid of "nobody" on Debian.
constexpr unsigned Nobody = 65534;
}  // namespace

HeadlessRun::HeadlessRun() : folder_("krambolo-e2e"), dir_(folder_.path()) {}

int HeadlessRun::run(const std::vector<std::string> &args) {
  std::vector<std::string> all = {"--headless"};
  all.insert(all.end(), args.begin(), args.end());
  return run_program(all);
}

int HeadlessRun::verify(const std::vector<std::string> &args) {
  std::vector<std::string> all = {"--verify"};
  all.insert(all.end(), args.begin(), args.end());
  return run_program(all);
}

namespace {
// Removes the file once read, so nothing is left beside the directory. A file that was never
// created gives an empty text.
std::string contents(const fs::path &file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  fs::remove(file);
  return text.str();
}
}  // namespace

int HeadlessRun::run_program(const std::vector<std::string> &args) {
  // Beside the directory, not in it: a test may make the directory read-only.
  const fs::path err_file = dir_.string() + ".stderr";
  const fs::path out_file = dir_.string() + ".stdout";
  // Taken before the fork, so the child knows who started it even if that process has already
  // ended.
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir_.c_str()) != 0) _exit(127);
    if (!std::freopen(err_file.c_str(), "w", stderr)) _exit(127);
    if (!std::freopen(out_file.c_str(), "w", stdout)) _exit(127);
    for (const auto &[name, value] : env_) setenv(name.c_str(), value.c_str(), 1);
    // After the chdir and the reopened streams, which still need the caller's rights, and the
    // group before the user: once the user id is given up, the group can no longer be changed.
    if (as_nobody_ && (setgid(Nobody) != 0 || setuid(Nobody) != 0)) _exit(127);
    end_with_parent(parent);
    std::vector<char *> argv;
    std::string binary = binary_;
    argv.push_back(binary.data());
    // execv wants writable char pointers, so argv points into these copies, which must outlive the
    // call.
    std::vector<std::string> copies = args;
    for (std::string &a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  stderr_ = contents(err_file);
  stdout_ = contents(out_file);
  last_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return last_code_;
}

bool HeadlessRun::run_as_nobody() {
  if (geteuid() != 0 || chown(dir_.c_str(), Nobody, Nobody) != 0) return false;
  as_nobody_ = true;
  return true;
}

Json HeadlessRun::run_state(const std::vector<std::string> &args) {
  std::vector<std::string> all = args;
  all.push_back("--state");
  all.push_back("state.json");
  run(all);
  return state();
}

Json HeadlessRun::state() const { return parse_json(read("state.json")); }

std::vector<PortWrite> HeadlessRun::ports() const {
  std::istringstream in(read("ports.log"));
  std::vector<PortWrite> out;
  std::string time, port, value;
  // The time is decimal, port and value hexadecimal: "1200 388 20" becomes 1200, 0x388, 0x20.
  while (in >> time >> port >> value) {
    out.push_back({std::stoull(time), static_cast<uint16_t>(std::stoul(port, nullptr, 16)),
                   static_cast<uint8_t>(std::stoul(value, nullptr, 16))});
  }
  return out;
}

std::string HeadlessRun::read(const std::string &name) const {
  std::ifstream in(dir_ / name, std::ios::binary);
  if (!in) throw std::runtime_error("no file " + name);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void HeadlessRun::write(const std::string &name, const std::string &bytes) const {
  std::ofstream out(dir_ / name, std::ios::binary);
  out << bytes;
}

std::string setup_keys(int speed_downs, int audio_downs, int option_downs) {
  // One key every 100 ms; the menu blocks in read_key, so the spacing only
  // has to keep the keys in order.
  std::ostringstream keys;
  int t = 100;
  auto key = [&](const char *name) {
    keys << t << ':' << name << ' ';
    t += 100;
  };
  for (int i = 0; i < speed_downs; ++i) key("Down");
  key("Enter");
  for (int i = 0; i < audio_downs; ++i) key("Down");
  key("Enter");
  // A negative count sends nothing for this menu, while 0 still presses Enter. With (1, 0, -1) the
  // script is "100:Down 200:Enter 300:Enter 400:y ".
  if (option_downs >= 0) {
    for (int i = 0; i < option_downs; ++i) key("Down");
    key("Enter");
  }
  key("y");
  return keys.str();
}

std::string scoring_keys() {
  std::ostringstream keys;
  keys << StartGame;
  int t = 1100;
  const std::pair<const char *, int> moves[] = {{"Left", 7},  {"Left", 5},  {"Left", 3},
                                                {"Right", 2}, {"Right", 4}, {"Left", 0}};
  // The first piece moves at 1100 to 1220 ms and drops at 1340; the next begins at 2140. The sixth
  // has no moves and drops at 6120.
  for (const auto &[key, count] : moves) {
    for (int i = 0; i < count; ++i, t += 20) keys << ' ' << t << ':' << key;
    t += 100;
    keys << ' ' << t << ":Space";
    t += 800;
  }
  return keys.str();
}
