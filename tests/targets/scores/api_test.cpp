// The score server on loopback with SQLite: what it stores is what the
// replay computed, its table's order and pages, and every bad request a
// clear refusal with nothing stored.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/headless_run.h"
#include "support/process.h"
#include "support/session_rewrite.h"
#include "support/temp_folder.h"
#include "targets/host/session/session_format.h"
#include "targets/scores/scores_server.h"

namespace fs = std::filesystem;

namespace {

struct Games {
  std::vector<uint8_t> scoring;  // points on the board
  std::vector<uint8_t> idle_a;   // no points, quit at two times
  std::vector<uint8_t> idle_b;
};

class ScoresApi : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempFolder("krambolo-scores");
    games_ = new Games;
    const std::string after_start = scoring_keys().substr(StartGame.size() + 1);
    games_->scoring = record_game(folder_->path(), after_start, 12000);
    games_->idle_a = record_game(folder_->path(), "", 3000);
    games_->idle_b = record_game(folder_->path(), "", 3500);
  }
  static void TearDownTestSuite() {
    delete games_;
    delete folder_;
  }
  void SetUp() override {
    server_ =
        std::make_unique<ScoresServer>(dir_.path(), (dir_.path() / "t.sqlite").string(), options());
    ASSERT_TRUE(server_->running()) << server_->log();
  }
  virtual std::vector<std::string> options() {
    return {"--submits-per-minute", "600", "--submit-burst", "100", "--body-seconds", "3"};
  }
  Answer submit(const std::vector<uint8_t> &game, const std::string &name = "Ada") {
    return http_post(server_->port(), "/api/games?name=" + url_encoded(name), game);
  }
  int64_t total() { return http_get(server_->port(), "/api/games").json()["total"].get<int64_t>(); }

  static TempFolder *folder_;
  static Games *games_;
  TempFolder dir_{"krambolo-scores"};
  std::unique_ptr<ScoresServer> server_;
};
TempFolder *ScoresApi::folder_ = nullptr;
Games *ScoresApi::games_ = nullptr;

TEST_F(ScoresApi, AVerifiedGameIsStoredWithWhatItsReplayComputed) {
  const nlohmann::json state = replayed_state(dir_.path(), games_->scoring);
  ASSERT_TRUE(state.is_object());
  ASSERT_GT(state["game"]["score"].get<int64_t>(), 0);

  const Answer first = submit(games_->scoring, "Ada Lovelace");
  ASSERT_EQ(first.status, 201) << first.body;
  const nlohmann::json entry = first.json()["entry"];
  EXPECT_EQ(first.json()["rank"], 1);
  EXPECT_EQ(entry["name"], "Ada Lovelace");
  EXPECT_EQ(entry["score"], state["game"]["score"]);
  EXPECT_EQ(entry["blocks"], state["game"]["blocks_cleared"]);
  EXPECT_EQ(entry["length_ms"], state["virtual_ms"]);
  EXPECT_EQ(entry["build"].get<std::string>(),
            std::string(games_->scoring.begin() + session::BuildIdOffset,
                        games_->scoring.begin() + session::BuildIdOffset + session::BuildIdLength));
  EXPECT_EQ(entry["date"].get<std::string>().size(), 20u);

  // The same recording again, under another name: the one entry.
  const Answer again = submit(games_->scoring, "Somebody Else");
  ASSERT_EQ(again.status, 200) << again.body;
  EXPECT_EQ(again.json()["entry"], entry);
  EXPECT_EQ(total(), 1);

  const std::string id = std::to_string(entry["id"].get<int64_t>());
  const Answer one = http_get(server_->port(), "/api/games/" + id);
  ASSERT_EQ(one.status, 200);
  EXPECT_EQ(one.json()["entry"], entry);
  const Answer bytes = http_get(server_->port(), "/api/games/" + id + "/recording");
  ASSERT_EQ(bytes.status, 200);
  EXPECT_EQ(std::vector<uint8_t>(bytes.body.begin(), bytes.body.end()), games_->scoring);
  EXPECT_EQ(http_get(server_->port(), "/health").status, 200);
}

// Best score first; equal scores in the order they were stored; a rank is
// the place in that order.
TEST_F(ScoresApi, TheTableIsBestFirstThenFirstStoredAndPaged) {
  ASSERT_EQ(submit(games_->idle_a, "first").json()["rank"], 1);
  ASSERT_EQ(submit(games_->scoring, "best").json()["rank"], 1);
  ASSERT_EQ(submit(games_->idle_b, "third").json()["rank"], 3);

  const nlohmann::json whole = http_get(server_->port(), "/api/games").json();
  EXPECT_EQ(whole["total"], 3);
  std::vector<std::string> names;
  for (const auto &e : whole["entries"]) names.push_back(e["name"]);
  EXPECT_EQ(names, (std::vector<std::string>{"best", "first", "third"}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(whole["entries"][i]["rank"], i + 1);

  const nlohmann::json page = http_get(server_->port(), "/api/games?offset=1&limit=1").json();
  EXPECT_EQ(page["total"], 3);
  ASSERT_EQ(page["entries"].size(), 1u);
  EXPECT_EQ(page["entries"][0]["name"], "first");
  EXPECT_EQ(page["entries"][0]["rank"], 2);
  EXPECT_EQ(http_get(server_->port(), "/api/games?offset=3").json()["entries"].size(), 0u);
}

// The recording with its header's build id replaced (and its check made
// anew), as a recording of another build is.
std::vector<uint8_t> of_another_build(std::vector<uint8_t> game) {
  for (int i = 0; i < session::BuildIdLength; ++i)
    game[session::BuildIdOffset + i] = game[session::BuildIdOffset + i] == '0' ? '1' : '0';
  check_header_again(game.data());
  return game;
}

// A recording changed by `change`, event by event.
std::vector<uint8_t> rewritten(const std::vector<uint8_t> &game,
                               const std::function<void(session::Event &)> &change) {
  const TempFolder dir("krambolo-scores");
  write_bytes(dir.path() / "in.rec", game);
  rewrite_session(dir.path() / "in.rec", dir.path() / "out.rec", change);
  return read_bytes(dir.path() / "out.rec");
}

// A recording's header before a stream that inflates to more events than
// any session makes, a small file all the same.
std::vector<uint8_t> inflating(const std::vector<uint8_t> &game) {
  const std::vector<uint8_t> events(session::MaxEventBytes + 1);
  uLongf packed = compressBound(events.size());
  std::vector<uint8_t> out(game.begin(), game.begin() + session::HeaderLength);
  out.resize(session::HeaderLength + packed);
  EXPECT_EQ(compress2(out.data() + session::HeaderLength, &packed, events.data(), events.size(), 9),
            Z_OK);
  out.resize(session::HeaderLength + packed);
  return out;
}

struct Refusal {
  const char *what;
  std::string path;
  std::function<std::vector<uint8_t>(const Games &)> body;
  std::string type;
  int status;
  const char *reason;  // a part of the answer's error
};

TEST_F(ScoresApi, EveryBadSubmissionIsRefusedClearlyAndNothingIsStored) {
  const auto game = [](const Games &g) { return g.idle_a; };
  const std::string bin = "application/octet-stream";
  const Refusal cases[] = {
      {"no name", "/api/games", game, bin, 400, "names no player"},
      {"an empty name", "/api/games?name=", game, bin, 400, "empty"},
      {"a name too long", "/api/games?name=" + std::string(25, 'x'), game, bin, 400,
       "longer than 24"},
      {"a control character", "/api/games?name=a%0Ab", game, bin, 400, "does not show"},
      {"a direction override", "/api/games?name=a%E2%80%AEb", game, bin, 400, "does not show"},
      {"bytes that are no UTF-8", "/api/games?name=a%FFb", game, bin, 400, "not UTF-8"},
      {"a blank at the end", "/api/games?name=ab%20", game, bin, 400, "blank"},
      {"another type of body", "/api/games?name=a", game, "text/html", 415, "octet-stream"},
      {"an empty body", "/api/games?name=a", [](const Games &) { return std::vector<uint8_t>(); },
       bin, 422, "no recording"},
      {"bytes that are no recording", "/api/games?name=a",
       [](const Games &) { return std::vector<uint8_t>(4000, 'x'); }, bin, 422,
       "not a recorded session"},
      {"a recording cut short", "/api/games?name=a",
       [](const Games &g) { return std::vector<uint8_t>(g.idle_a.begin(), g.idle_a.end() - 40); },
       bin, 422, ""},
      {"a recording of another build", "/api/games?name=a",
       [](const Games &g) { return of_another_build(g.idle_a); }, bin, 422, "another build"},
      {"a game that ended otherwise", "/api/games?name=a",
       [](const Games &g) {
         return rewritten(g.scoring, [](session::Event &e) {
           if (auto *end = std::get_if<session::End>(&e)) end->exit_code = 1;
         });
       },
       bin, 422,
       "the replay went another way than the recorded session: the exit code is 0 where the "
       "recording ends with 1"},
      {"events that inflate past the bound", "/api/games?name=a",
       [](const Games &g) { return inflating(g.idle_a); }, bin, 422,
       "more than any recorded session"},
      {"a body over the bound", "/api/games?name=a",
       [](const Games &) { return std::vector<uint8_t>(5u << 20, 'x'); }, bin, 413, "longer"},
  };
  for (const Refusal &c : cases) {
    SCOPED_TRACE(c.what);
    const Answer a = http_post(server_->port(), c.path, c.body(*games_), c.type);
    EXPECT_EQ(a.status, c.status) << a.body;
    ASSERT_TRUE(a.json().is_object()) << a.body;
    EXPECT_NE(a.json()["error"].get<std::string>().find(c.reason), std::string::npos) << a.body;
  }
  EXPECT_EQ(total(), 0);
  // One line a request, each refusal with its reason.
  const std::string log = server_->log();
  EXPECT_NE(log.find("\"POST /api/games\" 400 "), std::string::npos) << log;
  EXPECT_NE(log.find("another build"), std::string::npos) << log;
}

TEST_F(ScoresApi, BadReadsAreRefusedClearly) {
  const std::pair<std::string, int> cases[] = {
      {"/api/games?limit=0", 400},
      {"/api/games?limit=101", 400},
      {"/api/games?offset=-1", 400},
      {"/api/games?offset=x", 400},
      {"/api/games/99", 404},
      {"/api/games/99/recording", 404},
      {"/api/games/99999999999999999999", 404},
      {"/nothing", 404},
  };
  for (const auto &[path, status] : cases) {
    SCOPED_TRACE(path);
    const Answer a = http_get(server_->port(), path);
    EXPECT_EQ(a.status, status) << a.body;
    EXPECT_TRUE(a.json().contains("error")) << a.body;
  }
}

// A body that trickles in is cut off at the server's bound of time.
TEST_F(ScoresApi, ASlowBodyIsRefusedInTime) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(server_->port()));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(s, reinterpret_cast<sockaddr *>(&to), sizeof to), 0);
  const std::string head =
      "POST /api/games?name=slow HTTP/1.1\r\nHost: x\r\nContent-Type: application/octet-stream\r\n"
      "Content-Length: 100000\r\n\r\n";
  ASSERT_EQ(send(s, head.data(), head.size(), MSG_NOSIGNAL), static_cast<ssize_t>(head.size()));
  const auto start = std::chrono::steady_clock::now();
  std::string answer;
  // A byte every 200 ms, so no single read waits long, until the server
  // answers or closes.
  wait_for(
      [&] {
        send(s, "x", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        char buffer[4096];
        const ssize_t n = recv(s, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) answer.append(buffer, static_cast<size_t>(n));
        return n == 0 || answer.find("\r\n\r\n") != std::string::npos;
      },
      30000, 200);
  close(s);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_NE(answer.find(" 408 "), std::string::npos) << answer;
  EXPECT_LT(took, std::chrono::seconds(15));
  EXPECT_EQ(total(), 0);
}

// Many clients at once, each on a connection of its own: every one is
// answered, however many connections wait to be taken.
TEST_F(ScoresApi, EveryOneOfABurstOfSubmissionsIsAnswered) {
  constexpr int Burst = 100;
  const auto games = many_games(dir_.path(), Burst);
  std::vector<Answer> answers(Burst);
  std::vector<std::thread> clients;
  for (int i = 0; i < Burst; ++i)
    clients.emplace_back([&, i] {
      answers[static_cast<size_t>(i)] =
          submit(games[static_cast<size_t>(i)], "p" + std::to_string(i));
    });
  for (auto &c : clients) c.join();
  int unanswered = 0;
  for (const Answer &a : answers) {
    unanswered += a.status == 0;
    EXPECT_TRUE(a.status == 201 || a.status == 0) << a.body;
  }
  EXPECT_EQ(unanswered, 0) << "connections closed unanswered";
  EXPECT_EQ(total(), Burst);
}

// SIGTERM ends the server once what is under way is answered, with exit 0
// and its table as it was.
TEST_F(ScoresApi, ATermSignalEndsTheServerWhole) {
  ASSERT_EQ(submit(games_->idle_a).status, 201);
  EXPECT_EQ(server_->stop(), 0) << server_->log();
  EXPECT_NE(server_->log().find("krambolo-scores: stopped"), std::string::npos);
  ScoresServer again(dir_.path(), (dir_.path() / "t.sqlite").string(), options());
  ASSERT_TRUE(again.running()) << again.log();
  EXPECT_EQ(http_get(again.port(), "/api/games").json()["total"], 1);
}

class FloodedScoresApi : public ScoresApi {
  std::vector<std::string> options() override {
    return {"--submits-per-minute", "1", "--submit-burst", "3"};
  }
};

TEST_F(FloodedScoresApi, OneAddressSendingTooManyIsAnswered429) {
  for (int i = 0; i < 3; ++i) EXPECT_EQ(submit(std::vector<uint8_t>(100, 'x')).status, 422);
  const Answer flooded = submit(games_->idle_a);
  EXPECT_EQ(flooded.status, 429) << flooded.body;
  EXPECT_FALSE(flooded.retry_after.empty());
  EXPECT_EQ(total(), 0);
  // Reading the table is not held up by it.
  EXPECT_EQ(http_get(server_->port(), "/api/games").status, 200);
}

TEST_F(ScoresApi, APageOfAnotherOriginMayReadAndSubmit) {
  httplib::Client c("127.0.0.1", server_->port());
  const auto preflight =
      c.Options("/api/games?name=a", {{"Origin", "http://example.test"},
                                      {"Access-Control-Request-Method", "POST"},
                                      {"Access-Control-Request-Headers", "content-type"}});
  ASSERT_TRUE(preflight);
  EXPECT_EQ(preflight->status, 204);
  EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Origin"), "*");
  EXPECT_NE(preflight->get_header_value("Access-Control-Allow-Methods").find("POST"),
            std::string::npos);
  const auto table = c.Get("/api/games", {{"Origin", "http://example.test"}});
  ASSERT_TRUE(table);
  EXPECT_EQ(table->get_header_value("Access-Control-Allow-Origin"), "*");
  // A name is text in JSON, and the answer opened as a page runs nothing.
  EXPECT_EQ(table->get_header_value("Content-Type"), "application/json");
  EXPECT_EQ(table->get_header_value("X-Content-Type-Options"), "nosniff");
  EXPECT_EQ(table->get_header_value("Content-Security-Policy"),
            "default-src 'none'; frame-ancestors 'none'");
}

}  // namespace

namespace {

// A replay kept to its bounds: each refused with the bound it passed, and
// nothing stored. Stand-ins for the game program pass the bounds of CPU
// time, wall-clock time, memory and files.
TEST(ScoresBounds, AReplayPastABoundIsRefusedWithIt) {
  const TempFolder dir("krambolo-scores");
  // Seven minutes of a game left alone, quit by its keys.
  const std::vector<uint8_t> long_game = record_game(dir.path(), "", 420000);
  const fs::path written = dir.path() / "written";
  const auto stand_in = [&](const std::string &name, const std::string &body) {
    const fs::path script = dir.path() / name;
    write_bytes(script, std::vector<uint8_t>(body.begin(), body.end()));
    fs::permissions(script, fs::perms::owner_all);
    return script.string();
  };
  struct Row {
    std::vector<std::string> options;
    const char *reason;
  };
  const Row rows[] = {
      {{"--max-game-minutes", "5"}, "longer than this server takes (5 minutes)"},
      {{"--cpu-seconds", "1", "--verifier", stand_in("spin", "#!/bin/sh\nwhile :; do :; done\n")},
       "more than 1 s of CPU time"},
      {{"--wall-seconds", "1", "--verifier", stand_in("sleep", "#!/bin/sh\nexec sleep 600\n")},
       "took longer than 1 s"},
      {{"--verifier", stand_in("write", "#!/bin/sh\necho x > " + written.string() + "\n")},
       "the replay failed"},
#ifndef KRAMBOLO_SANITIZED
      {{"--memory-mib", "64", "--verifier",
        stand_in("grow", "#!/bin/sh\nexec python3 -c 'x = bytearray(256 << 20)'\n")},
       "the replay failed"},
#endif
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.reason);
    const TempFolder own("krambolo-scores");
    ScoresServer server(own.path(), (own.path() / "t.sqlite").string(), row.options);
    ASSERT_TRUE(server.running()) << server.log();
    const auto start = std::chrono::steady_clock::now();
    const Answer a = http_post(server.port(), "/api/games?name=long", long_game);
    EXPECT_EQ(a.status, 422) << a.body;
    EXPECT_NE(a.body.find(row.reason), std::string::npos) << a.body;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(http_get(server.port(), "/api/games").json()["total"], 0);
  }
  // The file the replay may not write stays empty, if it was made at all.
  EXPECT_TRUE(!fs::exists(written) || fs::file_size(written) == 0);
}

// The replay's child has the signals of a program started on its own: none
// blocked (the server blocks its ending signals for the thread that takes
// them), none ignored (the server ignores a broken pipe), so a kill or a
// closed pipe ends it as it would end the game anywhere.
TEST(ScoresBounds, TheReplayHasTheSignalsOfAProgramOfItsOwn) {
  const TempFolder dir("krambolo-scores");
  const fs::path script = dir.path() / "signals";
  const std::string body =
      "#!/bin/sh\ngrep -E '^Sig(Blk|Ign)' /proc/$$/status | tr -s '\\t\\n' '  ' >&2\nexit 2\n";
  write_bytes(script, std::vector<uint8_t>(body.begin(), body.end()));
  fs::permissions(script, fs::perms::owner_all);
  ScoresServer server(dir.path(), (dir.path() / "t.sqlite").string(),
                      {"--verifier", script.string()});
  ASSERT_TRUE(server.running()) << server.log();
  const Answer a = http_post(server.port(), "/api/games?name=a", std::vector<uint8_t>(100, 'x'));
  EXPECT_EQ(a.status, 422);
  EXPECT_EQ(a.json()["error"], "SigBlk: 0000000000000000 SigIgn: 0000000000000000") << a.body;
}

}  // namespace
