// The table of verified games, in SQLite or PostgreSQL. Each call below is
// one transaction of its own. The order of the table: the higher score first,
// and of equal scores the one stored first (the lower id); an entry's rank
// is 1 + the number of entries before it in that order, so it is the same
// whichever server instance asks.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct Entry {
  int64_t id = 0;
  std::string name;
  int64_t score = 0;
  int64_t blocks = 0;
  int64_t length_ms = 0;
  std::string date;    // when it was stored, UTC, "YYYY-MM-DDTHH:MM:SSZ"
  std::string build;   // the build id the recording names
  std::string sha256;  // of the recording's bytes, which make an entry one
};

struct Page {
  int64_t total = 0;
  std::vector<Entry> entries;  // best first
};

class Store {
 public:
  virtual ~Store() = default;
  // Stores the entry (its id and date filled in here) with its recording,
  // unless an entry of the same recording is there: then that one is
  // returned and `added` is false. The rank comes with it.
  virtual Entry add(const Entry &entry, const std::vector<uint8_t> &recording, bool &added,
                    int64_t &rank) = 0;
  virtual std::optional<Entry> find_by_hash(const std::string &sha256, int64_t &rank) = 0;
  virtual std::optional<Entry> find(int64_t id, int64_t &rank) = 0;
  virtual Page page(int64_t offset, int64_t limit) = 0;
  virtual std::optional<std::vector<uint8_t>> recording(int64_t id) = 0;
  // Whether the database answers.
  virtual bool healthy() = 0;
};

// Opens (and on first use makes) the database that `where` names: a
// "postgresql://" or "postgres://" address, or a file for SQLite. Throws
// std::runtime_error with the reason when it cannot.
std::unique_ptr<Store> open_store(const std::string &where, int connections);

std::unique_ptr<Store> open_sqlite_store(const std::string &file, int connections);
std::unique_ptr<Store> open_postgres_store(const std::string &address, int connections);

// The time now as the table keeps it.
std::string utc_now();
