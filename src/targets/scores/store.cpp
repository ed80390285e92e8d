/*
 * Picks the kind of database by how its name begins, taking anything without a PostgreSQL scheme
 * as an SQLite file, and writes times as text.
 */
#include "targets/scores/store.h"

#include <ctime>

std::unique_ptr<Store> open_store(const std::string &where, int connections) {
  if (where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0)
    return open_postgres_store(where, connections);
  return open_sqlite_store(where, connections);
}

std::string utc_now() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}
