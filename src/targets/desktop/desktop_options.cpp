/*
 * Binds each option name to the field it fills, then parses the whole line once; the outcome tells
 * the caller whether to run, show help or report an error.
 */
#include "targets/desktop/desktop_options.h"

#include "targets/host/command_line/command_line.h"
#include "targets/host/command_line/port_base.h"

ParsedDesktopOptions parse_desktop_options(int argc, const char *const *argv) {
  ParsedDesktopOptions result;
  DesktopOptions &o = result.options;
  // Help is looked for before any value is checked, so it wins even beside a bad option.
  if (command_line_has(argc, argv, {"--help", "-h"})) {
    result.outcome = ParsedDesktopOptions::Help;
    return result;
  }
  // The values are checked in this order, the first that does not fit named.
  CommandLine line;
  line.flag("--fullscreen", o.fullscreen);
  line.flag("--mute", o.mute);
  line.number("--scale", o.scale, 1, MaxScale);
  line.text("--soundfont", o.soundfont);
  line.text("--midi-port", o.midi_port);
  line.text("--high-score", o.high_score);
  line.text("--record", o.record);
  line.text("--replay", o.replay);
  line.value("--lpt1", o.pc.lpt_base[0], parse_port_base, "hex port base");
  line.value("--lpt2", o.pc.lpt_base[1], parse_port_base, "hex port base");
  line.apart("--record", "--replay");
  // The outcome starts as Run, so only a failed parse has to change it.
  if (!line.parse(argc, argv, result.error)) result.outcome = ParsedDesktopOptions::Bad;
  return result;
}
