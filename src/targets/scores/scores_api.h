// The score table's HTTP API (JSON; the README's "Score server" lists it):
//
//   POST /api/games?name=NAME   the recording's bytes as the body: 201 and
//                               {"entry":{...},"rank":N}, 200 and the same
//                               for a recording already stored, or a 4xx
//                               and {"error":"..."}
//   GET  /api/games?offset=&limit=   {"total":N,"entries":[...]}, best first
//   GET  /api/games/ID          {"entry":{...},"rank":N}
//   GET  /api/games/ID/recording     the recording's bytes
//   GET  /health                {"status":"ok"}, 503 when the database fails
//
// Every answer may be read by a page of another origin (CORS), and every
// request leaves one line in the log.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "targets/scores/rate_limit.h"
#include "targets/scores/store.h"
#include "targets/scores/verifier.h"

namespace httplib {
class Server;
}

struct ApiLimits {
  size_t max_recording_bytes = 4u << 20;
  int body_seconds = 20;     // the longest a submission's body may take
  int max_page = 100;        // entries in one answer of the table
  bool trust_proxy = false;  // the client is the last X-Forwarded-For address
  double submits_per_minute = 6, submit_burst = 10;
  double reads_per_minute = 1200, read_burst = 200;
};

// Routes the API to store and verifier on server; the log lines go to log.
void serve_api(httplib::Server &server, Store &store, Verifier &verifier, const ApiLimits &limits,
               std::FILE *log);
