// The crossing of sound events from the game thread to the audio thread.
#include "targets/desktop/event_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

struct Item {
  uint64_t serial;
  uint64_t check;  // serial * 3, so a torn item shows
};

TEST(EventQueue, FastProducerLosesNothingAndNeverWaits) {
  // A ring far smaller than the burst, and a consumer that is not running
  // at all while the producer pushes.
  constexpr uint64_t Count = 200000;
  EventQueue<Item, 256> queue(Count);
  std::atomic<bool> consumer_may_run{false};
  std::vector<uint64_t> received;
  received.reserve(Count);
  std::atomic<uint64_t> received_count{0};
  bool torn = false;

  std::thread consumer([&] {
    while (!consumer_may_run.load()) std::this_thread::yield();
    while (received.size() < Count) {
      // Slow: a handful of items, then a pause, as an audio callback does.
      for (int i = 0; i < 64; ++i) {
        const Item *item = queue.peek();
        if (!item) break;
        if (item->check != item->serial * 3) torn = true;
        received.push_back(item->serial);
        queue.pop();
        received_count.store(received.size(), std::memory_order_release);
      }
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  });

  // Every push returns while the consumer has not taken a single item: the
  // producer never depends on the consumer.
  for (uint64_t i = 0; i < Count; ++i) queue.push({i, i * 3});
  EXPECT_GT(queue.held_back(), 0u);
  consumer_may_run.store(true);
  // The game thread keeps flushing at its platform calls; new events mixed in
  // with the flushing keep their place behind the held-back ones.
  while (received_count.load(std::memory_order_acquire) < Count) queue.flush();
  consumer.join();

  EXPECT_FALSE(torn);
  EXPECT_EQ(queue.dropped(), 0u);
  ASSERT_EQ(received.size(), Count);
  for (uint64_t i = 0; i < Count; ++i) ASSERT_EQ(received[i], i) << "at " << i;
}

TEST(EventQueue, InterleavedPushesAndFlushesKeepTheOrder) {
  EventQueue<Item, 4> queue(1000);
  std::vector<uint64_t> got;
  auto drain = [&](int n) {
    for (int i = 0; i < n; ++i) {
      const Item *item = queue.peek();
      if (!item) return;
      got.push_back(item->serial);
      queue.pop();
    }
  };
  uint64_t next = 0;
  for (int round = 0; round < 50; ++round) {
    for (int i = 0; i < 7; ++i) queue.push({next, next * 3}), ++next;  // more than fits
    drain(3);
  }
  while (queue.held_back() > 0 || queue.peek()) {
    queue.flush();
    drain(4);
  }
  ASSERT_EQ(got.size(), next);
  for (uint64_t i = 0; i < next; ++i) ASSERT_EQ(got[i], i);
}

TEST(EventQueue, PastTheLimitNewEventsAreDroppedAndCounted) {
  // No consumer at all (the audio device went away): 4 in the ring, 10 held.
  EventQueue<Item, 4> queue(10);
  for (uint64_t i = 0; i < 20; ++i) queue.push({i, i * 3});
  EXPECT_EQ(queue.dropped(), 6u);
  std::vector<uint64_t> got;
  for (;;) {
    queue.flush();
    const Item *item = queue.peek();
    if (!item) break;
    got.push_back(item->serial);
    queue.pop();
  }
  // The oldest are kept, in order; only the newest were lost.
  std::vector<uint64_t> expected;
  for (uint64_t i = 0; i < 14; ++i) expected.push_back(i);
  EXPECT_EQ(got, expected);
}

}  // namespace
