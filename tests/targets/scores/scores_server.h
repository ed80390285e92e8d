// The score server run for real on loopback, and games recorded for it to
// verify.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// A game recorded the way the desktop records one: the setup menu, a game
// with the keys given after it, the quit at quit_ms (one recording at a time
// for each quit_ms). The bytes of the file.
std::vector<uint8_t> record_game(const std::filesystem::path &dir, const std::string &game_keys,
                                 int quit_ms);
// count games that differ in when they were quit.
std::vector<std::vector<uint8_t>> many_games(const std::filesystem::path &dir, int count);
std::vector<uint8_t> read_bytes(const std::filesystem::path &file);
void write_bytes(const std::filesystem::path &file, const std::vector<uint8_t> &bytes);

// What `krambolo --headless --replay` says of a recording: its state.
nlohmann::json replayed_state(const std::filesystem::path &dir,
                              const std::vector<uint8_t> &recording);

class ScoresServer {
 public:
  // Starts krambolo-scores on 127.0.0.1 on a port of its choosing with the
  // table in `db`, and waits until it listens.
  ScoresServer(const std::filesystem::path &dir, const std::string &db,
               const std::vector<std::string> &options = {});
  ~ScoresServer();
  ScoresServer(const ScoresServer &) = delete;
  ScoresServer &operator=(const ScoresServer &) = delete;

  int port() const { return port_; }
  bool running() const { return port_ > 0; }
  // As a crash would end it.
  void kill_now();
  // SIGTERM, and its exit code.
  int stop();
  std::string log() const;

 private:
  std::filesystem::path log_;
  pid_t pid_ = 0;
  int port_ = 0;
};

// A PostgreSQL server of the test's own, run as the postgres user on a
// socket in dir (no TCP port), stopped when the object goes; why_not() says
// why there is none.
class Postgres {
 public:
  explicit Postgres(const std::filesystem::path &dir);
  ~Postgres();
  Postgres(const Postgres &) = delete;
  Postgres &operator=(const Postgres &) = delete;
  const std::string &why_not() const { return why_not_; }
  std::string address() const;

 private:
  std::filesystem::path dir_;
  int port_ = 0;
  bool started_ = false;
  std::string why_not_;
};

struct Answer {
  int status = 0;  // 0: no answer at all
  std::string body;
  std::string retry_after;
  nlohmann::json json() const;
};

Answer http_get(int port, const std::string &path);
Answer http_post(int port, const std::string &path, const std::vector<uint8_t> &body,
                 const std::string &type = "application/octet-stream");

// The name as a query parameter's value.
std::string url_encoded(const std::string &text);
