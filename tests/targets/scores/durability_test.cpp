// The score server killed (SIGKILL) in the middle of many submissions at
// once: the table it serves again afterwards holds every game it answered
// for, once each, and nothing else, whole.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/process.h"
#include "support/temp_folder.h"
#include "targets/scores/recording_key.h"
#include "targets/scores/scores_server.h"

namespace fs = std::filesystem;

namespace {

// Matches the limit=100 of the listing request below, so that one answer can hold every game;
// raise the two together.
constexpr int Games = 100;

// The first row of SQLite's own check, "ok" for a sound file. Opening read-only means a missing
// file is an error and is not created; the result then stays "cannot open".
std::string integrity_of(const fs::path &db) {
  sqlite3 *handle = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(handle, "PRAGMA integrity_check", -1, &s, nullptr);
    if (sqlite3_step(s) == SQLITE_ROW)
      result = reinterpret_cast<const char *>(sqlite3_column_text(s, 0));
    // Before the close: sqlite3_close refuses a connection that still has a statement.
    sqlite3_finalize(s);
  }
  sqlite3_close(handle);
  return result;
}

TEST(ScoresDurability, AKilledServerKeepsEveryAnsweredGameOnceAndNoOther) {
  const TempFolder dir("krambolo-scores");
  const auto games = many_games(dir.path(), Games);
  std::set<std::string> sent;
  // Recordings with equal keys would count as one game, so the test first proves that all 100
  // differ.
  for (const auto &g : games) sent.insert(recording_key(g));
  ASSERT_EQ(sent.size(), static_cast<size_t>(Games));

  const fs::path db = dir.path() / "table.sqlite";
  const std::vector<std::string> options = {
      "--jobs", "4", "--submits-per-minute", "100000", "--submit-burst", "1000"};
  std::map<std::string, int64_t> answered;  // key -> id, for each 201 or 200
  {
    ScoresServer server(dir.path(), db.string(), options);
    ASSERT_TRUE(server.running()) << server.log();
    std::mutex mutex;
    std::vector<std::thread> clients;
    for (int i = 0; i < Games; ++i)
      clients.emplace_back([&, i] {
        const Answer a = http_post(server.port(), "/api/games?name=p" + std::to_string(i),
                                   games[static_cast<size_t>(i)]);
        // Only these answers are a promise to keep. A request cut off by the kill comes back with
        // status 0 and promises nothing.
        if (a.status == 201 || a.status == 200) {
          // Taken after the post has returned, so the submissions themselves overlap.
          std::lock_guard lock(mutex);
          answered[a.json()["entry"]["sha256"]] = a.json()["entry"]["id"];
        }
      });
    // Killed once a third have been answered, the rest under way.
    const auto stored = [&] {
      std::lock_guard lock(mutex);
      return answered.size();
    };
    // Games / 3 is 33, so the kill can come with up to 67 games still unanswered.
    ASSERT_TRUE(wait_for([&] { return stored() >= Games / 3; }, 120000, 5)) << server.log();
    // Killed before the joins: the open requests then fail and their threads end. Joining first
    // would wait for every answer and leave nothing to interrupt. After the joins, answered is
    // read without the mutex.
    server.kill_now();
    for (auto &c : clients) c.join();
  }
  EXPECT_LT(answered.size(), static_cast<size_t>(Games)) << "the kill came after every answer";
  // Checked before the second server opens the file, while it is still as the kill left it.
  EXPECT_EQ(integrity_of(db), "ok");

  ScoresServer again(dir.path(), db.string(), options);
  ASSERT_TRUE(again.running()) << again.log();
  const nlohmann::json table = http_get(again.port(), "/api/games?limit=100").json();
  std::map<std::string, int64_t> kept;
  for (const auto &e : table["entries"]) {
    const std::string key = e["sha256"];
    // A game may be kept without having been answered, if the kill fell between storing and
    // answering: 33 answered and 36 kept passes, as long as all 36 were sent.
    EXPECT_TRUE(sent.count(key)) << "an entry of no game sent: " << e.dump();
    EXPECT_FALSE(kept.count(key)) << "a game stored twice: " << e.dump();
    kept[key] = e["id"];
    // Whole: its recording is the game's, byte for byte.
    const Answer bytes = http_get(
        again.port(), "/api/games/" + std::to_string(e["id"].get<int64_t>()) + "/recording");
    EXPECT_EQ(recording_key(std::vector<uint8_t>(bytes.body.begin(), bytes.body.end())), key);
  }
  EXPECT_EQ(table["total"], kept.size());
  for (const auto &[key, id] : answered) {
    // Stops here for a missing key, since kept[key] would insert one with id 0.
    ASSERT_TRUE(kept.count(key)) << "an answered game is gone: " << key;
    EXPECT_EQ(kept[key], id);
  }
}

}  // namespace
