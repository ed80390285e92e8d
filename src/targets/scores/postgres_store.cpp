// The table in PostgreSQL, for several server instances on several machines:
// the database alone decides the order (its sequence gives the ids, its
// unique key makes one entry of one recording), so every instance ranks
// alike.
#include <pqxx/pqxx>

#include <stdexcept>

#include "targets/scores/connection_pool.h"
#include "targets/scores/entry_columns.h"
#include "targets/scores/store.h"

namespace {

const char *const Schema = R"sql(
CREATE TABLE IF NOT EXISTS games (
  id BIGSERIAL PRIMARY KEY,
  sha256 TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  score BIGINT NOT NULL,
  blocks BIGINT NOT NULL,
  length_ms BIGINT NOT NULL,
  submitted TEXT NOT NULL,
  build TEXT NOT NULL,
  recording BYTEA NOT NULL
);
CREATE INDEX IF NOT EXISTS games_order ON games (score DESC, id ASC);
)sql";

// Instances started together make the schema one after the other (two
// CREATE ... IF NOT EXISTS at once can collide); any constant key does.
const char *const SchemaLock = "SELECT pg_advisory_xact_lock(4242170001)";

const char *const RankQuery =
    "SELECT 1 + count(*) FROM games WHERE score > $1 OR (score = $1 AND id < $2)";

Entry entry_of(const pqxx::row &r) {
  Entry e;
  e.id = r[0].as<int64_t>();
  e.name = r[1].as<std::string>();
  e.score = r[2].as<int64_t>();
  e.blocks = r[3].as<int64_t>();
  e.length_ms = r[4].as<int64_t>();
  e.date = r[5].as<std::string>();
  e.build = r[6].as<std::string>();
  e.sha256 = r[7].as<std::string>();
  return e;
}

int64_t rank_of(pqxx::transaction_base &t, const Entry &e) {
  return t.exec_params1(RankQuery, e.score, e.id)[0].as<int64_t>();
}

template <typename Key>
std::optional<Entry> one(pqxx::transaction_base &t, const char *where, const Key &key,
                         int64_t &rank) {
  const pqxx::result r =
      t.exec_params(std::string("SELECT ") + EntryColumns + " FROM games WHERE " + where, key);
  if (r.empty()) return std::nullopt;
  Entry e = entry_of(r[0]);
  rank = rank_of(t, e);
  return e;
}

class PostgresStore : public Store {
 public:
  PostgresStore(const std::string &address, int connections) {
    try {
      {
        pqxx::connection first(address);
        pqxx::work t(first);
        t.exec(SchemaLock);
        t.exec(Schema);
        t.commit();
      }
      for (int i = 0; i < connections; ++i) pool_.add(std::make_unique<pqxx::connection>(address));
    } catch (const std::exception &e) {
      throw std::runtime_error(std::string("PostgreSQL: ") + e.what());
    }
  }

  Entry add(const Entry &entry, const std::vector<uint8_t> &recording, bool &added,
            int64_t &rank) override {
    auto c = pool_.take();
    pqxx::work t(*c);
    Entry e = entry;
    e.date = utc_now();
    const pqxx::binarystring bytes(recording.data(), recording.size());
    // Of two instances storing one recording at once, the second waits for
    // the first's commit here and then finds its entry.
    const pqxx::result r = t.exec_params(
        "INSERT INTO games (name, score, blocks, length_ms, submitted, build, sha256, recording) "
        "VALUES ($1, $2, $3, $4, $5, $6, $7, $8) ON CONFLICT (sha256) DO NOTHING RETURNING id",
        e.name, e.score, e.blocks, e.length_ms, e.date, e.build, e.sha256, bytes);
    if (r.empty()) {
      auto existing = one(t, "sha256 = $1", e.sha256, rank);
      if (!existing) throw std::runtime_error("PostgreSQL: an entry went while it was read");
      t.commit();
      added = false;
      return *existing;
    }
    e.id = r[0][0].as<int64_t>();
    rank = rank_of(t, e);
    t.commit();
    added = true;
    return e;
  }

  std::optional<Entry> find_by_hash(const std::string &sha256, int64_t &rank) override {
    auto c = pool_.take();
    pqxx::read_transaction t(*c);
    return one(t, "sha256 = $1", sha256, rank);
  }

  std::optional<Entry> find(int64_t id, int64_t &rank) override {
    auto c = pool_.take();
    pqxx::read_transaction t(*c);
    return one(t, "id = $1", id, rank);
  }

  Page page(int64_t offset, int64_t limit) override {
    auto c = pool_.take();
    // One statement, so one snapshot and one round trip: the count rides
    // on each row (and is asked alone only for a page past the end).
    pqxx::nontransaction t(*c);
    Page p;
    const pqxx::result r =
        t.exec_params(std::string("SELECT ") + EntryColumns +
                          ", (SELECT count(*) FROM games) FROM games ORDER BY score DESC, id ASC "
                          "LIMIT $1 OFFSET $2",
                      limit, offset);
    for (const pqxx::row &row : r) p.entries.push_back(entry_of(row));
    p.total =
        r.empty() ? t.exec1("SELECT count(*) FROM games")[0].as<int64_t>() : r[0][8].as<int64_t>();
    return p;
  }

  std::optional<std::vector<uint8_t>> recording(int64_t id) override {
    auto c = pool_.take();
    pqxx::read_transaction t(*c);
    const pqxx::result r = t.exec_params("SELECT recording FROM games WHERE id = $1", id);
    if (r.empty()) return std::nullopt;
    const pqxx::binarystring bytes(r[0][0]);
    return std::vector<uint8_t>(bytes.data(), bytes.data() + bytes.size());
  }

  bool healthy() override {
    try {
      auto c = pool_.take();
      pqxx::nontransaction t(*c);
      t.exec("SELECT 1");
      return true;
    } catch (const std::exception &) {
      return false;
    }
  }

 private:
  ConnectionPool<pqxx::connection> pool_;
};

}  // namespace

std::unique_ptr<Store> open_postgres_store(const std::string &address, int connections) {
  return std::make_unique<PostgresStore>(address, connections);
}
