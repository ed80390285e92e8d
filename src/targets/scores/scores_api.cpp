/*
 * Sets up the handlers through which an HTTP server reads and fills the score table. A request
 * first meets the pre-routing handler, which answers CORS preflights and applies the rate limits,
 * and only then its route. Reading routes go straight to the store; a submission passes the checks
 * of its name and body, a lookup by hash and a replay by the verifier before it is stored.
 * Refusals share one JSON form, from which the logger takes the reason back. The handlers keep
 * references to the store and the verifier, so both must outlive the server's run.
 */
#include "targets/scores/scores_api.h"

#include <httplib.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>

#include "targets/scores/player_name.h"
#include "targets/scores/recording_key.h"

using nlohmann::json;

namespace {

// The rank is not among these fields, as it depends on the other entries; the callers add it.
json entry_json(const Entry &e) {
  return {{"id", e.id},         {"name", e.name},           {"score", e.score},
          {"blocks", e.blocks}, {"length_ms", e.length_ms}, {"date", e.date},
          {"build", e.build},   {"sha256", e.sha256}};
}

// Text that is not valid UTF-8 is written with the replacement character, where dump would throw
// by default.
void answer(httplib::Response &res, int status, const json &body) {
  res.status = status;
  // Names are the players' text: the answer is JSON, never markup, and
  // says so.
  res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
  res.set_header("X-Content-Type-Options", "nosniff");
  // Opened in a browser as it is, an answer runs nothing and loads nothing.
  res.set_header("Content-Security-Policy", "default-src 'none'; frame-ancestors 'none'");
}

void refuse(httplib::Response &res, int status, const std::string &why) {
  answer(res, status, {{"error", why}});
}

// A request's number parameter within [low, high]; `fallback` when absent.
bool number_param(const httplib::Request &req, const char *name, int64_t fallback, int64_t low,
                  int64_t high, int64_t &value, std::string &why) {
  // Set before the check, so an absent parameter succeeds with the fallback, which is not itself
  // held against the range.
  value = fallback;
  if (!req.has_param(name)) return true;
  const std::string text = req.get_param_value(name);
  // The largest int64_t has nineteen digits, so with eighteen at most stoll cannot overflow. A
  // sign is no digit: "-5" is refused here, not by the range.
  if (text.empty() || text.size() > 18 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    why = std::string(name) + " is not a whole number";
    return false;
  }
  value = std::stoll(text);
  if (value < low || value > high) {
    why =
        std::string(name) + " must be from " + std::to_string(low) + " to " + std::to_string(high);
    return false;
  }
  return true;
}

// The route's pattern lets only digits through, so the length is what remains to check. An id that
// is too long gets the same 404 from the callers as an unknown one.
bool id_of(const httplib::Request &req, int64_t &id) {
  const std::string text = req.matches[1];
  if (text.empty() || text.size() > 18) return false;
  id = std::stoll(text);
  return true;
}

std::string client_of(const httplib::Request &req, bool trust_proxy) {
  // Proxies append to this header, so what stands before the last comma may be the client's own
  // invention. "a, b" gives "b"; a last part that is empty or all spaces falls back to the
  // connection's address.
  if (trust_proxy && req.has_header("X-Forwarded-For")) {
    std::string list = req.get_header_value("X-Forwarded-For");
    const size_t comma = list.rfind(',');
    std::string last = comma == std::string::npos ? list : list.substr(comma + 1);
    const size_t start = last.find_first_not_of(' ');
    return start == std::string::npos ? req.remote_addr : last.substr(start);
  }
  return req.remote_addr;
}

// A text for the log: what does not show in one line is escaped.
std::string loggable(const std::string &text) {
  std::string out;
  // The cut to 200 bytes comes before the escaping, which makes four characters of one byte (a
  // newline becomes \x0a), so at most 800 come out. Quotes are escaped because the log line sets
  // texts between them. Bytes from 0x80 up pass unchanged.
  for (unsigned char c : text.substr(0, 200)) {
    if (c < 0x20 || c == 0x7F || c == '"' || c == '\\') {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

void serve_api(httplib::Server &server, Store &store, Verifier &verifier, const ApiLimits &limits,
               std::FILE *log) {
  // The handlers copy these pointers and live on after this call returns; through them they share
  // one limiter of each kind and one mutex.
  auto submits = std::make_shared<RateLimit>(limits.submits_per_minute, limits.submit_burst);
  auto reads = std::make_shared<RateLimit>(limits.reads_per_minute, limits.read_burst);
  auto log_mutex = std::make_shared<std::mutex>();

  server.set_payload_max_length(limits.max_recording_bytes);

  // This runs before a route is looked for and before a body is read: unknown paths count against
  // the limit too, and a submission over it is refused without taking its recording. A preflight
  // costs nothing. The origin header is set first, so that a page can read refusals as well.
  server.set_pre_routing_handler([=](const httplib::Request &req, httplib::Response &res) {
    res.set_header("Access-Control-Allow-Origin", "*");
    if (req.method == "OPTIONS") {
      res.status = 204;
      res.set_header("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
      res.set_header("Access-Control-Allow-Headers", "Content-Type");
      res.set_header("Access-Control-Max-Age", "86400");
      return httplib::Server::HandlerResponse::Handled;
    }
    const bool submit = req.method == "POST";
    int wait_s = 0;
    if (!(submit ? submits : reads)->allow(client_of(req, limits.trust_proxy), wait_s)) {
      res.set_header("Retry-After", std::to_string(wait_s));
      refuse(res, 429,
             std::string(submit ? "too many games sent from this address"
                                : "too many requests from this address") +
                 "; try again in " + std::to_string(wait_s) + " s");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });

  // httplib's own refusals (an unknown path, a body over the bound) get the
  // API's form of answer.
  server.set_error_handler([](const httplib::Request &, httplib::Response &res) {
    // httplib calls this for the routes' own refusals too; those already have a body, which
    // stands.
    if (!res.body.empty()) return;
    switch (res.status) {
      case 404:
        refuse(res, 404, "no such resource");
        break;
      case 413:
        refuse(res, 413, "the recording is longer than this server takes");
        break;
      case 400:
        refuse(res, 400, "the request is not HTTP this server reads");
        break;
      default:
        refuse(res, res.status, "the request could not be served");
        break;
    }
  });

  // What a route throws ends here, such as a database error from the store. Its text is kept out
  // of the answer.
  server.set_exception_handler(
      [](const httplib::Request &, httplib::Response &res, std::exception_ptr) {
        refuse(res, 500, "the server could not serve the request");
      });

  server.set_logger([=](const httplib::Request &req, const httplib::Response &res) {
    std::string why;
    if (res.status >= 400) {
      // With false as its last argument, parse returns a discarded value for bad text instead of
      // throwing, and is_object then turns it away.
      const json body = json::parse(res.body, nullptr, false);
      if (body.is_object() && body.contains("error") && body["error"].is_string())
        why = " \"" + loggable(body["error"].get<std::string>()) + "\"";
    }
    std::lock_guard lock(*log_mutex);
    std::fprintf(log, "%s %s \"%s %s\" %d %zu%s\n", utc_now().c_str(),
                 loggable(client_of(req, limits.trust_proxy)).c_str(), loggable(req.method).c_str(),
                 loggable(req.path).c_str(), res.status, res.body.size(), why.c_str());
    std::fflush(log);
  });

  server.Get("/health", [&store](const httplib::Request &, httplib::Response &res) {
    if (store.healthy())
      answer(res, 200, {{"status", "ok"}});
    else
      refuse(res, 503, "the database does not answer");
  });

  server.Get("/api/games", [&store, limits](const httplib::Request &req, httplib::Response &res) {
    int64_t offset = 0, limit = 0;
    std::string why;
    // The bound of 2^40 keeps the rank sum below far from overflow. The || stops at the first bad
    // parameter, so why speaks of that one.
    if (!number_param(req, "offset", 0, 0, INT64_C(1) << 40, offset, why) ||
        !number_param(req, "limit", 20, 1, limits.max_page, limit, why))
      return refuse(res, 400, why);
    const Page page = store.page(offset, limit);
    json entries = json::array();
    for (size_t i = 0; i < page.entries.size(); ++i) {
      json e = entry_json(page.entries[i]);
      // The page comes in the table's order, so the place gives the rank: with offset 40, the
      // third entry has i = 2 and rank 43.
      e["rank"] = offset + static_cast<int64_t>(i) + 1;
      entries.push_back(std::move(e));
    }
    answer(res, 200,
           {{"total", page.total}, {"offset", offset}, {"limit", limit}, {"entries", entries}});
  });

  server.Get(R"(/api/games/(\d+))", [&store](const httplib::Request &req, httplib::Response &res) {
    int64_t id = 0, rank = 0;
    std::optional<Entry> e;
    if (id_of(req, id)) e = store.find(id, rank);
    if (!e) return refuse(res, 404, "no game has that id");
    answer(res, 200, {{"entry", entry_json(*e)}, {"rank", rank}});
  });

  server.Get(R"(/api/games/(\d+)/recording)", [&store](const httplib::Request &req,
                                                       httplib::Response &res) {
    int64_t id = 0;
    std::optional<std::vector<uint8_t>> bytes;
    if (id_of(req, id)) bytes = store.recording(id);
    if (!bytes) return refuse(res, 404, "no game has that id");
    res.status = 200;
    res.set_content(std::string(bytes->begin(), bytes->end()), "application/octet-stream");
    res.set_header("Content-Disposition",
                   "attachment; filename=\"krambolo-" + std::to_string(id) + ".rec\"");
  });

  // The checks go from cheap to costly: name and type before the body is read, the lookup by hash
  // before the replay.
  server.Post("/api/games", [&store, &verifier, limits](const httplib::Request &req,
                                                        httplib::Response &res,
                                                        const httplib::ContentReader &read) {
    if (!req.has_param("name")) return refuse(res, 400, "the request names no player (?name=)");
    const std::string name = req.get_param_value("name");
    if (const std::string why = name_problem(name); !why.empty()) return refuse(res, 400, why);
    if (req.has_header("Content-Type")) {
      const std::string type = req.get_header_value("Content-Type");
      // Only the beginning is compared, so parameters after the type do no harm. A request without
      // the header is taken as it is.
      if (type.rfind("application/octet-stream", 0) != 0)
        return refuse(res, 415, "the body must be the recording, as application/octet-stream");
    }
    std::vector<uint8_t> recording;
    // This bounds the body as a whole. A client that sends a few bytes now and then could stay
    // within the timeout of each single read.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(limits.body_seconds);
    bool too_long = false, too_slow = false;
    const bool whole = read([&](const char *data, size_t length) {
      // Tested before the insert, so the vector never grows past the bound. The assignment yields
      // true and the ! makes it false, which tells httplib to stop reading.
      if (recording.size() + length > limits.max_recording_bytes) return !(too_long = true);
      if (std::chrono::steady_clock::now() > deadline) return !(too_slow = true);
      recording.insert(recording.end(), data, data + length);
      return true;
    });
    // httplib can also stop at its own payload bound, with status 413. That leaves whole false as
    // well, so this test must come before the one for 408.
    if (too_long || res.status == 413)
      return refuse(res, 413,
                    "the recording is longer than this server takes (" +
                        std::to_string(limits.max_recording_bytes) + " bytes)");
    if (too_slow || !whole)
      return refuse(
          res, 408,
          "the recording did not come whole within " + std::to_string(limits.body_seconds) + " s");
    if (recording.empty()) return refuse(res, 422, "the body holds no recording");

    const std::string key = recording_key(recording);
    int64_t rank = 0;
    // A recording already in the table needs no replay. The answer shows the name it was first
    // stored under, not the one sent now.
    if (auto e = store.find_by_hash(key, rank))
      return answer(res, 200, {{"entry", entry_json(*e)}, {"rank", rank}});
    const Verdict verdict = verifier.verify(recording);
    // Busy says nothing about the recording, so the client is asked to come back; a refused
    // recording gets 422.
    if (verdict.outcome == Verdict::Outcome::Busy) {
      res.set_header("Retry-After", "10");
      return refuse(res, 503, verdict.reason);
    }
    if (verdict.outcome != Verdict::Outcome::Verified) return refuse(res, 422, verdict.reason);
    // Of the request only the name is taken over: score, blocks and length are what the replay
    // found. The id and date are left for the store to fill in.
    Entry e;
    e.name = name;
    e.score = verdict.score;
    e.blocks = verdict.blocks;
    e.length_ms = verdict.length_ms;
    e.build = recording_build(recording);
    e.sha256 = key;
    // Another request may have stored the same recording while this one was replayed. add looks
    // again inside its transaction and then returns that entry with added false, which makes the
    // answer 200.
    bool added = false;
    const Entry stored = store.add(e, recording, added, rank);
    answer(res, added ? 201 : 200, {{"entry", entry_json(stored)}, {"rank", rank}});
  });
}
