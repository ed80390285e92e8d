#include "targets/host/files/temporary_files.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

#include "targets/host/files/ending_signals.h"

namespace {

// A slot's name is written while it is not in use, and in use only once
// whole: a handler that interrupts the writing sees the slot as free.
struct Slot {
  char name[PATH_MAX];
  volatile std::sig_atomic_t in_use;
};
Slot slots[16];

void on_signal(int signal_number) {
  remove_temporaries();
  std::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

}  // namespace

void track_temporary(const char *name) {
  const size_t length = std::strlen(name);
  if (length >= PATH_MAX) return;
  for (Slot &slot : slots) {
    if (slot.in_use) continue;
    std::memcpy(slot.name, name, length + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    slot.in_use = 1;
    return;
  }
}

void untrack_temporary(const char *name) {
  for (Slot &slot : slots) {
    if (slot.in_use && std::strcmp(slot.name, name) == 0) {
      slot.in_use = 0;
      return;
    }
  }
}

void remove_temporaries() {
  for (Slot &slot : slots)
    if (slot.in_use) ::unlink(slot.name);
}

void remove_temporaries_on_signals() {
  struct sigaction action = {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  for (const int s : EndingSignals) sigaddset(&action.sa_mask, s);
  for (const int s : EndingSignals) {
    // A signal the parent made the run ignore (nohup) stays ignored.
    struct sigaction was;
    if (sigaction(s, nullptr, &was) == 0 && was.sa_handler == SIG_IGN) continue;
    sigaction(s, &action, nullptr);
  }
}
