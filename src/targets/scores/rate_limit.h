// How often one client may ask: a bucket of `burst` requests per address,
// refilled at `per_minute`. Addresses not seen for a while are forgotten, so
// the table stays small under a flood from many addresses.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

class RateLimit {
 public:
  RateLimit(double per_minute, double burst) : per_minute_(per_minute), burst_(burst) {}
  // True when the client may go on; else seconds until it may, in wait_s.
  bool allow(const std::string &client, int &wait_s);

 private:
  struct Bucket {
    double tokens;
    std::chrono::steady_clock::time_point at;
  };
  double per_minute_, burst_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
  std::chrono::steady_clock::time_point last_sweep_{};
};
