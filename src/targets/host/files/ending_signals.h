// The signals that end a run from outside: Ctrl+C and Ctrl+\ at the
// terminal, a polite kill, a closed terminal, and the two user signals,
// whose default is to end a program too. None may end a run in the middle
// of a write: the desktop takes each as a quit from outside (a beaten score
// saved, the recording finished), the headless run takes its half-written
// outputs away before the signal ends it.
#pragma once

#include <csignal>

inline constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2};
