// The whole program on the headless target's virtual PC, run inside this
// process as often as needed: for the fuzzer of key streams and for the
// soaks, which look at the game while it runs.
#pragma once

#include <functional>
#include <string>

#include "platform/key_code.h"
#include "targets/headless/headless_options.h"

// Runs run_game from a fresh start (the program-wide state as at process
// start; the high score in the current directory) until it ends, and
// returns its exit code (124 at --until). each_frame runs after every frame
// the program waited for, with the game's state as that pass left it.
int run_in_process(HeadlessOptions options, const std::function<void()> &each_frame);

// Replays a loaded recording the way --replay does (its machine, the clock
// its readings give), until it ends; returns the exit code.
class SessionReplay;
int replay_in_process(HeadlessOptions options, SessionReplay &replay);

// Runs as run_in_process does and records the session into record (a file
// opened on options.pc, or memory) the way the desktop's --record and the
// page do; returns the exit code.
class SessionWriter;
int record_in_process(HeadlessOptions options, SessionWriter &record);

// The options of `krambolo --headless --keys KEYS`; false when the command
// line would not take them.
bool options_of_keys(const std::string &keys, HeadlessOptions &options);

// From each_frame: a key typed at this moment of the run.
void type_key_now(KeyCode key);
