/*
 * Loads a recorded session, runs the game against it and turns the way the replay ended into a
 * verdict. verify_main() reads the options and loads the SessionReplay, then puts a
 * VerifyingPlatform over a HeadlessPlatform and installs the pair before run_game() starts. Both
 * the replaying layer and the verdict read that one replay. The verdict is made in report(), which
 * prints a line, writes JSON if a state file was named, and passes the outcome on through RunEnd.
 */
#include "targets/headless/verify_main.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "platform/platform.h"
#include "screens/program_flow.h"
#include "targets/headless/headless_options.h"
#include "targets/headless/headless_platform.h"
#include "targets/host/command_line/command_line.h"
#include "targets/host/command_line/usage.h"
#include "targets/host/files/output_file.h"
#include "targets/host/files/temporary_files.h"
#include "targets/host/layers/replaying_platform.h"
#include "targets/host/machine/exit_codes.h"
#include "targets/host/session/build_id.h"
#include "targets/host/session_files/session_replay.h"

namespace {

using Json = nlohmann::ordered_json;

// These words go into the JSON as recorded_on, so changing one changes the output for whoever
// reads it; the printed line uses session::recorder_name() instead.
const char *recorder_key(session::Recorder r) {
  switch (r) {
    case session::Recorder::Desktop:
      return "desktop";
    case session::Recorder::Page:
      return "page";
    case session::Recorder::Headless:
      return "headless";
  }
  return "unknown";
}

// "9:58.123".
std::string play_time(uint64_t ms) {
  // Minutes are not carried into hours: 598123 ms gives 9:58.123 and 3600000 ms gives 60:00.000.
  // The largest 64-bit input still fits the buffer.
  char text[40];
  std::snprintf(
      text, sizeof text, "%llu:%02llu.%03llu", static_cast<unsigned long long>(ms / 60000),
      static_cast<unsigned long long>(ms / 1000 % 60), static_cast<unsigned long long>(ms % 1000));
  return text;
}

// A replay that ends in a verdict instead of the replay's own line.
class VerifyingPlatform : public ReplayingPlatform {
 public:
  VerifyingPlatform(SessionMachine &machine, SessionReplay &replay, std::string file,
                    std::string state_file)
      : ReplayingPlatform(machine, replay),
        recorded_(replay),
        file_(std::move(file)),
        state_file_(std::move(state_file)) {}

 private:
  // A verified recording ends the run as a game played, whatever code the
  // recorded program ended with.
  void report(Ending ending, const std::string &why, RunEnd &end) override {
    const bool at_bound = ending == Ending::AtBound;
    const bool verified = ending == Ending::AsRecorded || at_bound;
    // Ended as recorded, the recording's end state is the replay's own.
    const Json claimed = Json::parse(replay().state_json(), nullptr, false);
    // A null value for game to refer to when the state did not parse or has no "game" member.
    // operator[] on a const object needs the key to exist, hence the contains() test first.
    const Json none;
    const Json &game = claimed.is_object() && claimed.contains("game") ? claimed["game"] : none;
    // A replay that failed reports no score, even if its state holds a game. A game object must
    // have both score and blocks_cleared, because at() throws on a missing key.
    const bool played = verified && game.is_object();
    Json verdict;
    verdict["file"] = file_;
    verdict["verified"] = verified;
    // Json() is null, so the keys are the same for every verdict, in the order assigned here.
    verdict["reason"] = verified ? Json() : Json(reason(ending, why));
    verdict["score"] = played ? game.at("score") : Json();
    verdict["blocks_cleared"] = played ? game.at("blocks_cleared") : Json();
    verdict["session_ms"] = verified ? Json(replay().session_ms()) : Json();
    verdict["stopped_at_bound"] = at_bound;
    verdict["build"] = std::string(BuildId);
    verdict["recorded_on"] = recorder_key(recorded_.recorder());
    std::string line = file_ + ": ";
    if (!verified) {
      line += "not verified: " + reason(ending, why);
    } else {
      line += "verified: ";
      if (played)
        line += "a score of " + game.at("score").dump() + ", " + game.at("blocks_cleared").dump() +
                " blocks cleared, ";
      else
        line += "no game played, ";
      line += play_time(replay().session_ms()) + " of play, build " + BuildId + ", recorded on " +
              session::recorder_name(recorded_.recorder());
      // The game went on past it, unrecorded: what is verified is the game
      // up to there.
      if (at_bound) line += ", recorded up to the most a recording holds";
    }
    std::printf("%s\n", line.c_str());
    // A failed verdict is carried by replay_diverged alone; ended_with is the same either way.
    end.ended_with = ExitGamePlayed;
    end.replay_diverged = !verified;
    if (state_file_.empty()) return;
    OutputFile out;
    bool ok = out.open(state_file_);
    if (ok) {
      const std::string text = verdict.dump() + "\n";
      std::fwrite(text.data(), 1, text.size(), out.stream());
      ok = out.commit();
    }
    if (ok) return;
    std::fprintf(stderr, "krambolo: cannot write the state %s: %s\n", state_file_.c_str(),
                 out.error().c_str());
    // The verdict was already printed, so a failed write is reported separately from it.
    end.outputs_written = false;
  }

  static std::string reason(Ending ending, const std::string &why) {
    switch (ending) {
      case Ending::Otherwise:
        return "the replay went another way than the recorded session: " + why;
      case Ending::Stopped:
        return "the replay was stopped before the recorded session's end";
      // Unfinished takes the text after the switch. The two verified endings are listed for
      // completeness, as report() asks for a reason only when not verified.
      case Ending::Unfinished:
      case Ending::AsRecorded:
      case Ending::AtBound:
        break;
    }
    return "the replay ended before the recorded session's end";
  }

  // Held by reference, so the replay must outlive this platform.
  const SessionReplay &recorded_;
  std::string file_, state_file_;
};

}  // namespace

int verify_main(int argc, char **argv) {
  // text() refuses an empty value, so an empty state_file means --state was not given, and
  // report() then writes no JSON.
  std::string file, state_file;
  bool help = false;
  CommandLine line;
  line.flag("--help", help);
  line.text("--verify", file);
  line.text("--state", state_file);
  std::string error;
  if (!line.parse(argc, argv, error)) {
    std::fprintf(stderr, "krambolo: %s\nusage: krambolo --verify FILE [--state FILE]\n",
                 error.c_str());
    return ExitBadUsage;
  }
  if (help) {
    std::fputs(Usage, stdout);
    return 0;
  }
  // Static: the run ends inside exit_program.
  static SessionReplay replay;
  if (!replay.load(file, error)) {
    std::fprintf(stderr, "krambolo: %s\n", error.c_str());
    return ExitBadUsage;
  }
  HeadlessOptions options;
  options.replay_file = file;
  // The virtual PC is set up from the recording, not from the command line.
  options.pc = replay.pc();
  options.idle_moves_clock = false;
  // The recording's own end is the only limit.
  options.until_us = std::numeric_limits<uint64_t>::max();
  remove_temporaries_on_signals();
  auto *machine = new HeadlessPlatform(std::move(options));
  install_host_platform(new VerifyingPlatform(*machine, replay, file, state_file));
  exit_program(run_game());
}
