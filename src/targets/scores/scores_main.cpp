// krambolo-scores: the table of best games, each one replayed to its end by
// the game program before it is stored.
//
//     krambolo-scores --listen 127.0.0.1:8642 --db FILE|postgresql://...
//
// It logs one line per request on stderr, and ends at SIGTERM or SIGINT
// once the requests under way are answered.
#include <httplib.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "targets/scores/scores_api.h"
#include "targets/scores/store.h"
#include "targets/scores/verifier.h"

namespace {

// The game program beside this one (a build folder), else where the
// package or an install from source puts it.
std::string default_game_program() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    const auto beside = self.parent_path() / "krambolo";
    if (access(beside.c_str(), X_OK) == 0) return beside;
  }
  for (const char *installed : {"/usr/games/krambolo", "/usr/local/games/krambolo"})
    if (access(installed, X_OK) == 0) return installed;
  return "/usr/games/krambolo";
}

}  // namespace

int main(int argc, char **argv) {
  CLI::App app{"krambolo-scores: a table of verified Krambolo games, served over HTTP"};
  std::string listen = "127.0.0.1:8642";
  std::string db = "krambolo-scores.sqlite";
  VerifierLimits verifier_limits;
  verifier_limits.program = default_game_program();
  verifier_limits.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  ApiLimits api;
  int threads = 0;
  int max_kib = static_cast<int>(api.max_recording_bytes >> 10);
  int max_game_minutes = static_cast<int>(verifier_limits.max_game_ms / 60000);
  app.add_option("--listen", listen, "HOST:PORT to serve on (port 0: any free one)")
      ->capture_default_str();
  app.add_option("--db", db,
                 "The table: an SQLite file (made on first start) or a "
                 "postgresql:// address")
      ->capture_default_str();
  app.add_option("--verifier", verifier_limits.program, "The game program that replays")
      ->capture_default_str();
  // An option within bounds, whose default --help shows.
  const auto bounded = [&app](const char *name, auto &value, const char *what, auto low,
                              auto high) {
    app.add_option(name, value, what)->check(CLI::Range(low, high))->capture_default_str();
  };
  bounded("--jobs", verifier_limits.jobs, "Replays at once", 1, 1024);
  bounded("--cpu-seconds", verifier_limits.cpu_seconds, "CPU time of one replay", 1, 3600);
  bounded("--memory-mib", verifier_limits.memory_mib, "Address space of one replay (0: no bound)",
          0, 1 << 20);
  bounded("--wall-seconds", verifier_limits.wall_seconds, "Wall-clock time of one replay", 1, 3600);
  bounded("--max-game-minutes", max_game_minutes, "The longest game taken", 1, 24 * 60);
  bounded("--max-recording-kib", max_kib, "The largest recording taken", 1, 32 * 1024);
  bounded("--body-seconds", api.body_seconds, "The longest a submission's body may take", 1, 600);
  bounded("--submits-per-minute", api.submits_per_minute, "Games one address may send a minute",
          0.01, 1e6);
  bounded("--submit-burst", api.submit_burst, "Games one address may send at once", 1.0, 1e6);
  bounded("--reads-per-minute", api.reads_per_minute,
          "Other requests one address may make a minute", 0.01, 1e7);
  bounded("--read-burst", api.read_burst, "Other requests one address may make at once", 1.0, 1e7);
  app.add_flag("--trust-proxy", api.trust_proxy,
               "Count the client as the last X-Forwarded-For address (behind a reverse proxy)");
  app.add_option("--threads", threads, "Requests served at once (default: 4 per replay + 8)")
      ->check(CLI::Range(1, 4096));
  CLI11_PARSE(app, argc, argv);
  api.max_recording_bytes = static_cast<size_t>(max_kib) << 10;
  verifier_limits.max_game_ms = static_cast<uint64_t>(max_game_minutes) * 60000;
  if (threads == 0) threads = 4 * verifier_limits.jobs + 8;

  const size_t colon = listen.rfind(':');
  int port = -1;
  if (colon != std::string::npos) {
    try {
      port = std::stoi(listen.substr(colon + 1));
    } catch (const std::exception &) {
    }
  }
  if (colon == std::string::npos || port < 0 || port > 65535) {
    std::fprintf(stderr, "krambolo-scores: --listen takes HOST:PORT, not %s\n", listen.c_str());
    return 2;
  }
  std::string host = listen.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  if (access(verifier_limits.program.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "krambolo-scores: no game program to replay with at %s (--verifier)\n",
                 verifier_limits.program.c_str());
    return 2;
  }

  // The signals that end the server are taken by a thread of their own; a
  // client gone mid-answer is an error of that write, not the end.
  signal(SIGPIPE, SIG_IGN);
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGTERM);
  sigaddset(&ending, SIGINT);
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);

  std::unique_ptr<Store> store;
  try {
    store = open_store(db, std::min(threads, 32));
  } catch (const std::exception &e) {
    std::fprintf(stderr, "krambolo-scores: %s\n", e.what());
    return 1;
  }
  Verifier verifier(verifier_limits);
  httplib::Server server;
  server.new_task_queue = [threads] {
    return new httplib::ThreadPool(static_cast<size_t>(threads));
  };
  server.set_read_timeout(5, 0);
  server.set_write_timeout(10, 0);
  server.set_keep_alive_timeout(5);
  serve_api(server, *store, verifier, api, stderr);

  // httplib listens with a backlog of 5. A burst of clients overflows that
  // queue at once, and with SYN cookies (Linux's default) a connection the
  // full queue dropped is answered with a reset when its request comes, so
  // the client gets no answer at all. The socket is kept as httplib makes
  // it, to listen again with the system's longest queue once bound.
  int listening = -1;
  server.set_socket_options([&listening](int socket) {
    const int on = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    listening = socket;
  });
  int bound = port;
  if (port == 0)
    bound = server.bind_to_any_port(host);
  else if (!server.bind_to_port(host, port))
    bound = -1;
  if (bound <= 0 || ::listen(listening, SOMAXCONN) != 0) {
    std::fprintf(stderr, "krambolo-scores: cannot listen on %s\n", listen.c_str());
    return 1;
  }
  std::fprintf(stderr, "krambolo-scores: listening on %s:%d, the table in %s\n", host.c_str(),
               bound, db.c_str());
  std::fflush(stderr);

  std::thread ender([&server, ending] {
    int signal_number = 0;
    sigwait(&ending, &signal_number);
    server.stop();
  });
  ender.detach();
  const bool ran = server.listen_after_bind();
  std::fprintf(stderr, "krambolo-scores: stopped\n");
  return ran ? 0 : 1;
}
