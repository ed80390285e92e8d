#include "targets/desktop/desktop_options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "targets/host/command_line.h"
#include "targets/host/port_base.h"

namespace {

bool parse_number(const char *text, int base, unsigned long max, unsigned long &out) {
  if (*text == '\0' || *text == '-' || *text == '+' || *text == ' ') return false;
  char *end = nullptr;
  errno = 0;
  out = std::strtoul(text, &end, base);
  return errno == 0 && *end == '\0' && out <= max;
}

}  // namespace

ParsedDesktopOptions parse_desktop_options(int argc, const char *const *argv) {
  ParsedDesktopOptions result;
  DesktopOptions &o = result.options;
  if (command_line_has(argc, argv, {"--help", "-h"})) {
    result.outcome = ParsedDesktopOptions::Help;
    return result;
  }
  auto bad = [&result](const std::string &why) {
    result.outcome = ParsedDesktopOptions::Bad;
    result.error = why;
    return result;
  };
  std::string scale, lpt[2];
  bool scale_given = false, lpt_given[2] = {false, false}, soundfont_given = false,
       midi_port_given = false, high_score_given = false, record_given = false,
       replay_given = false;
  CommandLine line;
  line.flag("--fullscreen", o.fullscreen);
  line.flag("--mute", o.mute);
  line.value("--scale", scale, scale_given);
  line.value("--soundfont", o.soundfont, soundfont_given);
  line.value("--midi-port", o.midi_port, midi_port_given);
  line.value("--lpt1", lpt[0], lpt_given[0]);
  line.value("--lpt2", lpt[1], lpt_given[1]);
  line.value("--high-score", o.high_score, high_score_given);
  line.value("--record", o.record, record_given);
  line.value("--replay", o.replay, replay_given);
  if (!line.parse(argc, argv, result.error)) {
    result.outcome = ParsedDesktopOptions::Bad;
    return result;
  }
  if (scale_given) {
    unsigned long n = 0;
    if (!parse_number(scale.c_str(), 10, kMaxScale, n) || n == 0)
      return bad("bad value " + quoted(scale) + " for --scale (1 to 16)");
    o.scale = static_cast<int>(n);
  }
  if (soundfont_given && o.soundfont.empty()) return bad("empty value for '--soundfont'");
  if (midi_port_given && o.midi_port.empty()) return bad("empty value for '--midi-port'");
  if (high_score_given && o.high_score.empty()) return bad("empty value for '--high-score'");
  if (record_given && o.record.empty()) return bad("empty value for '--record'");
  if (replay_given && o.replay.empty()) return bad("empty value for '--replay'");
  if (record_given && replay_given) return bad("'--record' and '--replay' do not go together");
  for (int i = 0; i < 2; ++i)
    if (lpt_given[i] && !parse_port_base(lpt[i], o.lpt[i]))
      return bad("bad value " + quoted(lpt[i]) + " for --lpt" + std::to_string(i + 1) +
                 " (hex port base)");
  return result;
}
