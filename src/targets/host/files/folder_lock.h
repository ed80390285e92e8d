// An exclusive lock on the folder of a file that the program replaces by
// rename (output_file.h), for the steps that must not meet another run's:
// a save of the record, which re-reads the record under it, and the
// removal of the temporary files that runs killed halfway left beside a
// file's name.
#pragma once

#include <csignal>
#include <cstdint>
#include <string>

// The folder a path names a file in: "." for a bare name.
std::string folder_of(const std::string &path);

// How long the lock is waited for while another program (any that can
// read the folder) holds it, and a flag that ends the wait at once: the
// one a signal handler sets.
struct LockWait {
  int timeout_ms = 5000;
  const volatile std::sig_atomic_t *stop = nullptr;
};

class FolderLock {
 public:
  enum class Outcome {
    Held,
    None,     // no lock to be had (the folder cannot be opened or locked)
    Locked,   // the lock stayed held for the whole wait
    Stopped,  // the stop flag was set while waiting
  };

  FolderLock(const std::string &folder, const LockWait &wait);
  ~FolderLock();
  FolderLock(const FolderLock &) = delete;
  FolderLock &operator=(const FolderLock &) = delete;

  Outcome outcome() const { return outcome_; }
  bool held() const { return outcome_ == Outcome::Held; }

 private:
  int fd_ = -1;
  Outcome outcome_ = Outcome::Held;
};

// Under the lock on its folder: removes the temporary files that runs
// killed halfway (SIGKILL, a power cut) left beside the file: its name, a
// dot and six letters or digits (output_file's), a regular file of the player's
// own that no live run holds locked (output_file locks each of its
// temporary files while it stands).
void remove_leftovers(const std::string &file);
