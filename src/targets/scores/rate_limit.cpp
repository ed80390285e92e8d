/*
 * Grants or refuses a request from the client's token bucket, which is refilled for the time
 * passed only when that client asks again.
 */
#include "targets/scores/rate_limit.h"

#include <cmath>

bool RateLimit::allow(const std::string &client, int &wait_s) {
  const auto now = std::chrono::steady_clock::now();
  std::lock_guard lock(mutex_);
  const double per_second = per_minute_ / 60.0;
  if (now - last_sweep_ > std::chrono::minutes(1)) {
    // A bucket full again is the same as none.
    for (auto it = buckets_.begin(); it != buckets_.end();) {
      const double idle = std::chrono::duration<double>(now - it->second.at).count();
      it = it->second.tokens + idle * per_second >= burst_ ? buckets_.erase(it) : std::next(it);
    }
    last_sweep_ = now;
  }
  auto [it, fresh] = buckets_.try_emplace(client, Bucket{burst_, now});
  Bucket &b = it->second;
  if (!fresh) {
    const double idle = std::chrono::duration<double>(now - b.at).count();
    b.tokens = std::min(burst_, b.tokens + idle * per_second);
    b.at = now;
  }
  if (b.tokens >= 1.0) {
    b.tokens -= 1.0;
    return true;
  }
  // Rounded up, so the token is there when the wait ends: at 30 a minute with 0.25 left, 0.75 /
  // 0.5 = 1.5 gives 2 seconds.
  wait_s = per_second > 0 ? static_cast<int>(std::ceil((1.0 - b.tokens) / per_second)) : 60;
  return false;
}
