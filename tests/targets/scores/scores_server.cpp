/*
 * Gives the score tests real processes to work against: it records games in forked children, runs
 * the score server and a PostgreSQL server, and speaks HTTP to the former. The bytes from
 * record_game are posted to the port that ScoresServer reads out of its server's log, and what
 * comes back is reduced to an Answer. Failures show differently: record_game throws,
 * replayed_state gives a null value, a server that did not come up has port 0, Postgres fills
 * why_not_, and a request without an answer has status 0. Callers check these before they rely on
 * the rest.
 */
#include "targets/scores/scores_server.h"

#include <httplib.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <regex>
#include <stdexcept>

#include "support/in_process_run.h"
#include "support/process.h"
#include "targets/headless/headless_options.h"
#include "targets/host/session_files/session_record.h"

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> read_bytes(const fs::path &file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const fs::path &file, const std::vector<uint8_t> &bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char *>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Plays a key script in a forked child and returns the file it leaves. With no game_keys and
// quit_ms 2000 the script ends "1000:Space 2000:q 2100:y".
std::vector<uint8_t> record_game(const fs::path &dir, const std::string &game_keys, int quit_ms) {
  // Audio None on the Fast machine, the game started at 1000 ms.
  const std::string keys = "100:Enter 200:Enter 300:y 1000:Space " + game_keys +
                           (game_keys.empty() ? "" : " ") + std::to_string(quit_ms) + ":q " +
                           std::to_string(quit_ms + 100) + ":y";
  const fs::path file = dir / ("game-" + std::to_string(quit_ms) + ".rec");
  const pid_t pid = fork();
  // The child leaves only through _exit: returning would run the rest of the tests a second time,
  // and exit would run the handlers and flush the buffers copied from the parent.
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(100);
    HeadlessOptions options;
    if (!options_of_keys(keys, options)) _exit(101);
    std::string error;
    // A minute past the quit, in microseconds: 2000 ms gives 62000000. Widened first, so that the
    // product is not made in int.
    options.until_us = (static_cast<uint64_t>(quit_ms) + 60000) * 1000;
    SessionRecord record;
    if (!record.open(file.string(), options.pc, session::Recorder::Headless, error)) _exit(102);
    _exit(record_in_process(options, record));
  }
  int status = 0;
  // A child ended by a signal counts as a failure too, not just one with a nonzero code.
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("the game was not recorded: " + keys);
  std::vector<uint8_t> bytes = read_bytes(file);
  fs::remove(file);
  return bytes;
}

// One at a time: each is a fork of this process, whose child runs the
// game, and a fork beside other threads may leave a lock of the allocator
// held in the child (AddressSanitizer's does).
std::vector<std::vector<uint8_t>> many_games(const fs::path &dir, int count) {
  std::vector<std::vector<uint8_t>> games;
  // Each quit is 37 ms after the last, from 2000 ms to 5663 ms for 100 games, so no two share a
  // file name.
  for (int i = 0; i < count; ++i) games.push_back(record_game(dir, "", 2000 + 37 * i));
  return games;
}

// The file names are fixed, so replays in one dir must run one after another.
nlohmann::json replayed_state(const fs::path &dir, const std::vector<uint8_t> &recording) {
  write_bytes(dir / "replayed.rec", recording);
  const int code = std::system(("cd " + dir.string() +
                                " && " KRAMBOLO_BINARY
                                " --headless --replay replayed.rec --until 86400000 --state "
                                "replayed.json 2>/dev/null")
                                   .c_str());
  if (code != 0) return nullptr;
  std::ifstream in(dir / "replayed.json");
  return nlohmann::json::parse(in);
}

namespace {
// Each server's log a file of its own.
std::atomic<int> servers_started{0};
}  // namespace

ScoresServer::ScoresServer(const fs::path &dir, const std::string &db,
                           const std::vector<std::string> &options)
    : log_(dir / ("server-" + std::to_string(++servers_started) + ".log")) {
  // Port 0 lets the system pick a free port, so servers can run side by side.
  std::vector<std::string> args = {KRAMBOLO_SCORES_BINARY, "--listen", "127.0.0.1:0", "--db", db};
  if (std::find(options.begin(), options.end(), "--verifier") == options.end())
    args.insert(args.end(), {"--verifier", KRAMBOLO_BINARY});
#ifdef KRAMBOLO_SANITIZED
  // AddressSanitizer's shadow needs more address space than any bound.
  args.insert(args.end(), {"--memory-mib", "0"});
#endif
  args.insert(args.end(), options.begin(), options.end());
  pid_ = spawn(args, {}, dir.string(), log_.string());
  const std::regex listening("listening on 127\\.0\\.0\\.1:([0-9]+)");
  // Ends early if the process dies, leaving port_ at 0 for running() to report.
  wait_for(
      [&] {
        // The match points into text, so the log is held in a variable until stoi has read it.
        std::smatch m;
        const std::string text = log();
        if (std::regex_search(text, m, listening)) port_ = std::stoi(m[1]);
        return port_ > 0 || has_ended(pid_);
      },
      20000);
}

ScoresServer::~ScoresServer() {
  if (pid_ > 0) kill_now();
}

// Does nothing once pid_ is 0, which matters because kill with pid 0 signals the test's own
// process group. port_ keeps its value, so running() says that the server came up, not that it is
// still there.
void ScoresServer::kill_now() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  wait_exit(pid_, 10000);
  pid_ = 0;
}

// For a server still up. Clearing pid_ leaves the destructor nothing to kill.
int ScoresServer::stop() {
  kill(pid_, SIGTERM);
  const int code = wait_exit(pid_, 20000);
  pid_ = 0;
  return code;
}

std::string ScoresServer::log() const { return read_text(log_); }

namespace {
const char *const PgBin = "/usr/lib/postgresql/15/bin";
}  // namespace

Postgres::Postgres(const fs::path &dir) : dir_(dir) {
  if (getuid() != 0) {
    why_not_ = "PostgreSQL runs as its own user here, which only root can start it as";
    return;
  }
  if (access((std::string(PgBin) + "/pg_ctl").c_str(), X_OK) != 0 ||
      getpwnam("postgres") == nullptr) {
    why_not_ = "no PostgreSQL 15 server (Debian's postgresql) on this machine";
    return;
  }
  // Between 20000 and 39999: process 45678 gets 25678. Without TCP the number only names the
  // socket file in dir.
  port_ = 20000 + getpid() % 20000;
  const std::string d = dir_.string();
  // The test's own folder must be one the postgres user can reach.
  if (std::system(("chmod 755 " + d + " && chown postgres " + d).c_str()) != 0 ||
      std::system(("runuser -u postgres -- " + std::string(PgBin) + "/initdb -D " + d +
                   "/data -A trust -U test >" + d + "/initdb.log 2>&1")
                      .c_str()) != 0 ||
      std::system(("runuser -u postgres -- " + std::string(PgBin) + "/pg_ctl -D " + d +
                   "/data -o \"-k " + d + " -c listen_addresses='' -p " + std::to_string(port_) +
                   "\" -l " + d + "/log -w start >/dev/null 2>&1")
                      .c_str()) != 0) {
    why_not_ =
        "PostgreSQL did not start: " + read_text(dir_ / "log") + read_text(dir_ / "initdb.log");
    return;
  }
  // Set only after pg_ctl has waited for the start, so the destructor stops nothing that never
  // ran.
  started_ = true;
}
// A fast stop disconnects clients instead of waiting for them, and -w holds on until the server is
// down. The folder must outlive this object, so declare it first.
Postgres::~Postgres() {
  if (started_)
    std::system(("runuser -u postgres -- " + std::string(PgBin) + "/pg_ctl -D " + dir_.string() +
                 "/data -m fast -w stop >/dev/null 2>&1")
                    .c_str());
}
// A host that is a path makes the PostgreSQL client use the socket there. The user test is the one
// initdb made, and trust asks for no password.
std::string Postgres::address() const {
  return "postgresql://test@/postgres?host=" + dir_.string() + "&port=" + std::to_string(port_);
}

// A body that is not JSON gives a discarded value instead of an exception.
nlohmann::json Answer::json() const { return nlohmann::json::parse(body, nullptr, false); }

namespace {

// Without a response the status stays 0 and the body carries the error, so a test that prints the
// body shows the cause.
Answer answer_of(const httplib::Result &r) {
  Answer a;
  if (!r) {
    a.body = "no answer: " + httplib::to_string(r.error());
    return a;
  }
  a.status = r->status;
  a.body = r->body;
  a.retry_after = r->get_header_value("Retry-After");
  return a;
}

// Made anew for each request, so threads calling http_get and http_post at once share no
// connection.
httplib::Client client(int port) {
  httplib::Client c("127.0.0.1", port);
  c.set_connection_timeout(10);
  c.set_read_timeout(120);
  c.set_write_timeout(30);
  return c;
}

}  // namespace

Answer http_get(int port, const std::string &path) { return answer_of(client(port).Get(path)); }

Answer http_post(int port, const std::string &path, const std::vector<uint8_t> &body,
                 const std::string &type) {
  // The size is passed along because a recording may contain zero bytes.
  return answer_of(
      client(port).Post(path, reinterpret_cast<const char *>(body.data()), body.size(), type));
}

// Works byte by byte: "a b" becomes "a%20b", and a UTF-8 é becomes "%C3%A9".
std::string url_encoded(const std::string &text) {
  std::string out;
  // Unsigned, since isalnum is undefined for negative values and %02X would print them too wide.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      // Exactly the percent sign, two digits and the terminating zero.
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}
