// Sound events from the game thread to the audio thread. The audio thread
// must never wait for a lock and the game thread must never wait for the
// audio thread, so the crossing is a single-producer single-consumer ring of
// atomics. When the ring is full (the audio thread stalled, or has not started
// yet) the producer keeps further events on its own side, in order, and moves
// them over as room appears; only past a large limit, when the audio side has
// been gone for many seconds, are new events dropped, and counted.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <new>

template <typename T, size_t Capacity>
class SpscRing {
  static_assert(Capacity >= 2 && (Capacity & (Capacity - 1)) == 0, "a power of two");

 public:
  // Producer side.
  bool try_push(const T &item) {
    const size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail - head_cache_ == Capacity) {
      head_cache_ = head_.load(std::memory_order_acquire);
      if (tail - head_cache_ == Capacity) return false;
    }
    slots_[tail & (Capacity - 1)] = item;
    tail_.store(tail + 1, std::memory_order_release);
    return true;
  }

  // Consumer side: the oldest item, or null when empty; pop() removes it.
  const T *peek() {
    const size_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_cache_) {
      tail_cache_ = tail_.load(std::memory_order_acquire);
      if (head == tail_cache_) return nullptr;
    }
    return &slots_[head & (Capacity - 1)];
  }
  void pop() { head_.store(head_.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

 private:
  // Each index on its own cache line, so the two threads do not fight over one.
  alignas(64) std::atomic<size_t> head_{0};  // written by the consumer
  size_t tail_cache_ = 0;                    // the consumer's last view of tail_
  alignas(64) std::atomic<size_t> tail_{0};  // written by the producer
  size_t head_cache_ = 0;                    // the producer's last view of head_
  alignas(64) T slots_[Capacity];
};

template <typename T, size_t Capacity>
class EventQueue {
 public:
  explicit EventQueue(size_t overflow_limit) : overflow_limit_(overflow_limit) {}

  // Producer side. Never waits.
  void push(const T &item) {
    flush();
    if (overflow_.empty() && ring_.try_push(item)) return;
    if (overflow_.size() < overflow_limit_) {
      overflow_.push_back(item);
    } else {
      ++dropped_;
    }
  }
  // Moves held-back events into the ring while there is room; the producer
  // calls it now and then even when it has nothing new.
  void flush() {
    while (!overflow_.empty() && ring_.try_push(overflow_.front())) overflow_.pop_front();
  }
  size_t held_back() const { return overflow_.size(); }
  uint64_t dropped() const { return dropped_; }

  // Consumer side.
  const T *peek() { return ring_.peek(); }
  void pop() { ring_.pop(); }

 private:
  SpscRing<T, Capacity> ring_;
  std::deque<T> overflow_;
  size_t overflow_limit_;
  uint64_t dropped_ = 0;
};
