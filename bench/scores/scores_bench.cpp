// The score server under load: verified submissions per second with SQLite
// and with PostgreSQL, and the table's answer time meanwhile (median and
// 99th percentile), beside what replaying the same games one after another
// costs, so that the figures show whether verifying is the bottleneck.
//
//     scores_bench [GAMES] [JOBS]      (default 300 games, 6 replays at once)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "support/headless_run.h"
#include "support/temp_folder.h"
#include "targets/scores/scores_server.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// Games with points, each quit at its own time: every one a replay. One at
// a time, each a fork of this process (see many_games).
std::vector<std::vector<uint8_t>> scoring_games(const fs::path &dir, int count) {
  const std::string after_start = scoring_keys().substr(StartGame.size() + 1);
  std::vector<std::vector<uint8_t>> games;
  for (int i = 0; i < count; ++i) games.push_back(record_game(dir, after_start, 12000 + 31 * i));
  return games;
}

// One game verified as the server's verifier does it (`krambolo --verify`),
// in a folder of its own.
void verified(const fs::path &dir, const std::vector<uint8_t> &recording) {
  write_bytes(dir / "verified.rec", recording);
  const std::string command = "cd " + dir.string() +
                              " && " KRAMBOLO_BINARY
                              " --verify verified.rec --state verdict.json >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) std::printf("a game was not verified\n");
}

void load(const char *what, const std::string &db, const fs::path &dir,
          const std::vector<std::vector<uint8_t>> &games, int jobs) {
  ScoresServer server(
      dir, db,
      {"--jobs", std::to_string(jobs), "--submits-per-minute", "1000000", "--submit-burst",
       "100000", "--reads-per-minute", "10000000", "--read-burst", "1000000"});
  if (!server.running()) {
    std::printf("%s: the server did not start: %s\n", what, server.log().c_str());
    return;
  }
  std::atomic<size_t> next{0};
  std::atomic<int> stored{0}, refused{0};
  std::atomic<bool> done{false};
  std::vector<double> reads;
  std::thread reader([&] {
    while (!done) {
      const auto start = Clock::now();
      if (http_get(server.port(), "/api/games?limit=20").status == 200)
        reads.push_back(ms_since(start));
    }
  });
  const auto start = Clock::now();
  std::vector<std::thread> clients;
  for (int c = 0; c < 4 * jobs; ++c)
    clients.emplace_back([&] {
      for (size_t i; (i = next++) < games.size();) {
        const Answer a = http_post(server.port(), "/api/games?name=bench", games[i]);
        if (a.status == 201)
          ++stored;
        else if (refused++ == 0)
          std::printf("%s: refused: %d %s\n", what, a.status, a.body.c_str());
      }
    });
  for (auto &c : clients) c.join();
  const double seconds = ms_since(start) / 1000;
  done = true;
  reader.join();
  std::printf(
      "%-10s %4d stored in %6.2f s: %7.1f submissions/s; the table's answer: median "
      "%.2f ms, 99th percentile %.2f ms (%zu reads)\n",
      what, stored.load(), seconds, stored / seconds, percentile(reads, 0.5),
      percentile(reads, 0.99), reads.size());
}

}  // namespace

int main(int argc, char **argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 300;
  const int jobs = argc > 2 ? std::atoi(argv[2]) : 6;
  const TempFolder dir("krambolo-scores-bench");
  const auto games = scoring_games(dir.path(), count);

  // The replays alone, one after another, as the server runs them.
  const auto start = Clock::now();
  for (const auto &g : games) verified(dir.path(), g);
  const double per_game = ms_since(start) / count;
  std::printf("replay    %.2f ms a game alone, one after another\n", per_game);
  // The same replays, jobs at once, with no server: the most a server with
  // that many replays at once could verify on this machine.
  const auto parallel = Clock::now();
  std::atomic<size_t> next{0};
  std::vector<std::thread> replayers;
  for (int j = 0; j < jobs; ++j)
    replayers.emplace_back([&, j] {
      const fs::path own = dir.path() / ("r" + std::to_string(j));
      fs::create_directory(own);
      for (size_t i; (i = next++) < games.size();) verified(own, games[i]);
    });
  for (auto &r : replayers) r.join();
  std::printf("replay    %d at once, no server: %.1f games/s\n", jobs,
              count / (ms_since(parallel) / 1000));

  load("SQLite", (dir.path() / "bench.sqlite").string(), dir.path(), games, jobs);
  const TempFolder pg_dir("krambolo-scores-bench-pg");
  Postgres postgres(pg_dir.path());
  if (postgres.why_not().empty())
    load("PostgreSQL", postgres.address(), dir.path(), games, jobs);
  else
    std::printf("PostgreSQL: not measured: %s\n", postgres.why_not().c_str());
  return 0;
}
