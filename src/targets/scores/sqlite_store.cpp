// The table in one SQLite file, in WAL mode: readers never wait for the
// writer, a transaction that was answered is on the disk (synchronous=FULL),
// and a server killed at any moment leaves the file whole.
#include <sqlite3.h>

#include <stdexcept>

#include "targets/scores/connection_pool.h"
#include "targets/scores/entry_columns.h"
#include "targets/scores/store.h"

namespace {

// Run at every start, so each statement makes only what is not there yet. The index has the
// table's own order, which lets a page be read along it without sorting.
const char *const Schema = R"sql(
CREATE TABLE IF NOT EXISTS games (
  id INTEGER PRIMARY KEY,
  sha256 TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  score INTEGER NOT NULL,
  blocks INTEGER NOT NULL,
  length_ms INTEGER NOT NULL,
  submitted TEXT NOT NULL,
  build TEXT NOT NULL,
  recording BLOB NOT NULL
);
CREATE INDEX IF NOT EXISTS games_order ON games (score DESC, id ASC);
)sql";

// The number of entries before (score, id) in the table's order.
const char *const RankQuery =
    "SELECT 1 + count(*) FROM games WHERE score > ?1 OR (score = ?1 AND id < ?2)";

// One connection. NOMUTEX leaves out SQLite's own lock on it, so only one thread at a time may use
// it; the store takes one from its pool for each call.
class Database {
 public:
  explicit Database(const std::string &file) {
    if (sqlite3_open_v2(file.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      // A failed open usually still leaves a handle, which holds the message and must be closed.
      // The message is copied first, since closing frees it.
      const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw std::runtime_error("cannot open " + file + ": " + why);
    }
    sqlite3_busy_timeout(db_, 10000);
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=FULL");
    exec("PRAGMA foreign_keys=ON");
  }
  ~Database() { sqlite3_close_v2(db_); }
  Database(const Database &) = delete;
  Database &operator=(const Database &) = delete;

  void exec(const char *sql) {
    char *error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
      const std::string why = error ? error : sqlite3_errmsg(db_);
      sqlite3_free(error);
      throw std::runtime_error("SQLite: " + why);
    }
  }
  sqlite3 *get() { return db_; }

 private:
  sqlite3 *db_ = nullptr;
};

// A prepared statement, finalized at the end of its scope, whose failures are thrown. Parameters
// count from 1 but columns from 0. It keeps the bare connection, so the Database must outlive it.
class Statement {
 public:
  Statement(Database &db, const std::string &sql) : db_(db.get()) {
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s_, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db_));
  }
  ~Statement() { sqlite3_finalize(s_); }
  Statement(const Statement &) = delete;
  Statement &operator=(const Statement &) = delete;

  Statement &bind(int i, int64_t v) { return check(sqlite3_bind_int64(s_, i, v)); }
  Statement &bind(int i, const std::string &v) {
    return check(sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
  }
  // Not copied (SQLITE_STATIC), unlike the text above: the vector must stay alive and unchanged
  // until the statement has run.
  Statement &bind(int i, const std::vector<uint8_t> &v) {
    return check(sqlite3_bind_blob64(s_, i, v.data(), v.size(), SQLITE_STATIC));
  }
  // True while there is a row.
  bool step() {
    const int rc = sqlite3_step(s_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db_));
  }
  int64_t integer(int i) { return sqlite3_column_int64(s_, i); }
  std::string text(int i) {
    // Fetched before its length is asked, so that the length is that of the text form. A NULL
    // column gives an empty string.
    const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(s_, i));
    return t ? std::string(t, static_cast<size_t>(sqlite3_column_bytes(s_, i))) : std::string();
  }
  std::vector<uint8_t> blob(int i) {
    const auto *b = static_cast<const uint8_t *>(sqlite3_column_blob(s_, i));
    return b ? std::vector<uint8_t>(b, b + sqlite3_column_bytes(s_, i)) : std::vector<uint8_t>();
  }
  // Columns are read by place, so EntryColumns must list them in this order.
  Entry entry() {
    Entry e;
    e.id = integer(0);
    e.name = text(1);
    e.score = integer(2);
    e.blocks = integer(3);
    e.length_ms = integer(4);
    e.date = text(5);
    e.build = text(6);
    e.sha256 = text(7);
    return e;
  }

 private:
  Statement &check(int rc) {
    if (rc != SQLITE_OK) throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db_));
    return *this;
  }
  sqlite3 *db_;
  sqlite3_stmt *s_ = nullptr;
};

// BEGIN IMMEDIATE ... COMMIT, or ROLLBACK when left by an exception.
class Transaction {
 public:
  Transaction(Database &db, const char *begin) : db_(db) { db_.exec(begin); }
  ~Transaction() {
    // The plain C call ignores a failure, where exec would throw out of a destructor and end the
    // program. done_ is set only after COMMIT succeeds, so a failed one is rolled back too.
    if (!done_) sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
  }
  void commit() {
    db_.exec("COMMIT");
    done_ = true;
  }

 private:
  Database &db_;
  bool done_ = false;
};

// Call it in the transaction that read or stored e, or the rank may belong to another state of the
// table. With scores 90, 70, 70 by rising id, the last has two before it and gets 3.
int64_t rank_of(Database &db, const Entry &e) {
  Statement s(db, RankQuery);
  s.bind(1, e.score).bind(2, e.id);
  s.step();
  return s.integer(0);
}

// The where text becomes part of the SQL, so callers pass fixed text and the value goes in as ?1.
// rank is written only when an entry is found.
std::optional<Entry> one(Database &db, const std::string &where, const auto &key, int64_t &rank) {
  Statement s(db, std::string("SELECT ") + EntryColumns + " FROM games WHERE " + where);
  s.bind(1, key);
  if (!s.step()) return std::nullopt;
  Entry e = s.entry();
  rank = rank_of(db, e);
  return e;
}

class SqliteStore : public Store {
 public:
  SqliteStore(const std::string &file, int connections) {
    {
      // The table is made on a connection of its own, closed again before the pool's connections
      // open and find it in place.
      Database first(file);
      first.exec(Schema);
    }
    for (int i = 0; i < connections; ++i) pool_.add(std::make_unique<Database>(file));
  }

  Entry add(const Entry &entry, const std::vector<uint8_t> &recording, bool &added,
            int64_t &rank) override {
    auto db = pool_.take();
    // Takes the write lock at once, so nobody can store the same recording between the lookup and
    // the insert. A plain BEGIN would start as a reader, and its step to writing fails if another
    // connection has written since.
    Transaction t(*db, "BEGIN IMMEDIATE");
    if (auto existing = one(*db, "sha256 = ?1", entry.sha256, rank)) {
      t.commit();
      added = false;
      return *existing;
    }
    Entry e = entry;
    e.date = utc_now();
    Statement s(*db,
                "INSERT INTO games (name, score, blocks, length_ms, submitted, build, sha256, "
                "recording) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    s.bind(1, e.name).bind(2, e.score).bind(3, e.blocks).bind(4, e.length_ms).bind(5, e.date);
    s.bind(6, e.build).bind(7, e.sha256).bind(8, recording);
    s.step();
    // The id column is an INTEGER PRIMARY KEY and so the rowid itself. The value is kept per
    // connection, so inserts elsewhere do not disturb it. rank_of needs it, hence the order.
    e.id = sqlite3_last_insert_rowid(db->get());
    rank = rank_of(*db, e);
    t.commit();
    added = true;
    return e;
  }

  std::optional<Entry> find_by_hash(const std::string &sha256, int64_t &rank) override {
    auto db = pool_.take();
    // Entry and rank are two queries; the transaction gives both one snapshot, so a game stored in
    // between cannot shift the rank.
    Transaction t(*db, "BEGIN");
    auto e = one(*db, "sha256 = ?1", sha256, rank);
    t.commit();
    return e;
  }

  std::optional<Entry> find(int64_t id, int64_t &rank) override {
    auto db = pool_.take();
    Transaction t(*db, "BEGIN");
    auto e = one(*db, "id = ?1", id, rank);
    t.commit();
    return e;
  }

  Page page(int64_t offset, int64_t limit) override {
    auto db = pool_.take();
    // One snapshot again, so that total and entries agree. An offset past the end gives no entries
    // but still the total.
    Transaction t(*db, "BEGIN");
    Page p;
    {
      Statement count(*db, "SELECT count(*) FROM games");
      count.step();
      p.total = count.integer(0);
    }
    Statement s(*db, std::string("SELECT ") + EntryColumns +
                         " FROM games ORDER BY score DESC, id ASC LIMIT ?1 OFFSET ?2");
    s.bind(1, limit).bind(2, offset);
    while (s.step()) p.entries.push_back(s.entry());
    t.commit();
    return p;
  }

  std::optional<std::vector<uint8_t>> recording(int64_t id) override {
    auto db = pool_.take();
    // A single SELECT is a transaction by itself, so no BEGIN is needed.
    Statement s(*db, "SELECT recording FROM games WHERE id = ?1");
    s.bind(1, id);
    if (!s.step()) return std::nullopt;
    return s.blob(0);
  }

  bool healthy() override {
    // A database error becomes false here, which the health route answers with 503.
    try {
      auto db = pool_.take();
      Statement s(*db, "SELECT 1");
      return s.step();
    } catch (const std::exception &) {
      return false;
    }
  }

 private:
  ConnectionPool<Database> pool_;
};

}  // namespace

std::unique_ptr<Store> open_sqlite_store(const std::string &file, int connections) {
  return std::make_unique<SqliteStore>(file, connections);
}
