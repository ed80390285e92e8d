// The command line of the headless target, parsed into one plain record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/key_code.h"
#include "virtual_pc/virtual_pc.h"

struct ScriptedKey {
  uint64_t time_us;
  KeyCode key;
};

struct ShotRequest {
  bool at_end;
  uint64_t time_us;  // unused when at_end
  std::string file;
};

struct HeadlessOptions {
  std::vector<ScriptedKey> keys;  // in time order
  uint64_t until_us = 600000ull * 1000;
  std::vector<ShotRequest> shots;
  std::string state_file;
  std::string ports_file;
  std::string wav_file;
  std::string trace_file;
  std::string soundfont;
  VirtualPcConfig pc;
  uint32_t tick_base = 0;
  // Off only to check that moving the clock at idle changes no output: each
  // idle call then costs nothing and the waiting loops poll in 1 us steps.
  bool idle_moves_clock = true;
  // --replay: a recorded desktop session in place of --keys, loaded and
  // checked before the run; its machine replaces --lpt1, --lpt2, --devices.
  std::string replay_file;
};

enum class ParseOutcome { Run, Help, Bad };

// Reads every argument after the program name (--headless included). On Bad,
// error names the offending token.
ParseOutcome parse_headless_options(int argc, char **argv, HeadlessOptions &options,
                                    std::string &error);

// One token of --keys, "T:KEY". False for anything malformed.
bool parse_key_token(const std::string &token, ScriptedKey &out);
