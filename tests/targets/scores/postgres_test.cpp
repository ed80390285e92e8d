// Two score servers on one PostgreSQL database, a real one started for the
// test as the postgres user on a socket in a folder of its own: games sent
// to both at once make one table, which both rank alike.
#include <gtest/gtest.h>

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

TEST(ScoresPostgres, TwoServersOnOneDatabaseRankAlike) {
  const TempFolder dir("krambolo-scores-pg");
  Postgres postgres(dir.path());
  if (!postgres.why_not().empty()) GTEST_SKIP() << postgres.why_not();

  const TempFolder games_dir("krambolo-scores");
  // Games of two scores, so that the order has both its keys to follow.
  std::vector<std::vector<uint8_t>> games;
  for (int i = 0; i < 30; ++i) games.push_back(record_game(games_dir.path(), "", 2000 + 41 * i));
  const std::vector<std::string> options = {
      "--jobs", "3", "--submits-per-minute", "100000", "--submit-burst", "1000"};
  ScoresServer one(games_dir.path(), postgres.address(), options);
  ScoresServer two(games_dir.path(), postgres.address(), options);
  ASSERT_TRUE(one.running()) << one.log();
  ASSERT_TRUE(two.running()) << two.log();

  // Each game sent to both at once.
  std::vector<std::thread> clients;
  std::vector<int> statuses(games.size() * 2);
  std::vector<std::string> bodies(games.size() * 2);
  for (size_t i = 0; i < games.size(); ++i)
    for (int s = 0; s < 2; ++s)
      clients.emplace_back([&, i, s] {
        const int port = (s ? two : one).port();
        const std::string path = "/api/games?name=p" + std::to_string(i);
        const Answer r = http_post(port, path, games[i]);
        statuses[i * 2 + static_cast<size_t>(s)] = r.status;
        bodies[i * 2 + static_cast<size_t>(s)] = r.body;
      });
  for (auto &c : clients) c.join();
  for (size_t i = 0; i < games.size(); ++i) {
    const std::multiset<int> pair = {statuses[i * 2], statuses[i * 2 + 1]};
    EXPECT_EQ(pair, (std::multiset<int>{200, 201}))
        << "game " << i << bodies[i * 2] << bodies[i * 2 + 1];
  }

  const nlohmann::json a = http_get(one.port(), "/api/games?limit=100").json();
  const nlohmann::json b = http_get(two.port(), "/api/games?limit=100").json();
  EXPECT_EQ(a, b);
  ASSERT_EQ(a["total"], games.size());
  std::set<std::string> keys;
  for (size_t i = 0; i < a["entries"].size(); ++i) {
    const nlohmann::json &e = a["entries"][i];
    keys.insert(e["sha256"].get<std::string>());
    EXPECT_EQ(e["rank"], i + 1);
    if (i > 0) {
      const nlohmann::json &before = a["entries"][i - 1];
      EXPECT_TRUE(before["score"] > e["score"] ||
                  (before["score"] == e["score"] && before["id"] < e["id"]));
    }
    // One entry's own rank is its place, asked of either server.
    const std::string id = std::to_string(e["id"].get<int64_t>());
    EXPECT_EQ(http_get(two.port(), "/api/games/" + id).json()["rank"], i + 1);
  }
  EXPECT_EQ(keys.size(), games.size());
}

}  // namespace
