// A few connections to one database, each used by one request at a time.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

// Keeps idle connections in free_ and lends each to one holder at a time. take() waits until one
// is free and wraps it in a Lease, whose destructor gives it back and wakes one waiter. The pool
// must outlive its leases, which refer to it.
template <typename Connection>
class ConnectionPool {
 public:
  class Lease {
   public:
    Lease(ConnectionPool &pool, std::unique_ptr<Connection> c) : pool_(pool), c_(std::move(c)) {}
    ~Lease() { pool_.give_back(std::move(c_)); }
    Lease(const Lease &) = delete;
    Lease &operator=(const Lease &) = delete;
    Connection &operator*() { return *c_; }
    Connection *operator->() { return c_.get(); }

   private:
    ConnectionPool &pool_;
    std::unique_ptr<Connection> c_;
  };

  void add(std::unique_ptr<Connection> c) {
    std::lock_guard lock(mutex_);
    free_.push_back(std::move(c));
  }
  Lease take() {
    std::unique_lock lock(mutex_);
    freed_.wait(lock, [this] { return !free_.empty(); });
    std::unique_ptr<Connection> c = std::move(free_.back());
    free_.pop_back();
    return Lease(*this, std::move(c));
  }

 private:
  void give_back(std::unique_ptr<Connection> c) {
    {
      std::lock_guard lock(mutex_);
      free_.push_back(std::move(c));
    }
    // Notified after the lock is released, so the woken thread need not wait for it.
    freed_.notify_one();
  }

  std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<std::unique_ptr<Connection>> free_;
};
