#include "targets/desktop/desktop_options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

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
  auto bad = [&result](const std::string &why) {
    result.outcome = ParsedDesktopOptions::Bad;
    result.error = why;
    return result;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--help" || arg == "-h") {
      result.outcome = ParsedDesktopOptions::Help;
      return result;
    } else if (arg == "--fullscreen") {
      o.fullscreen = true;
    } else if (arg == "--mute") {
      o.mute = true;
    } else if (arg == "--scale" || arg == "--soundfont" || arg == "--midi-port" ||
               arg == "--lpt1" || arg == "--lpt2") {
      if (!has_value) return bad("option '" + arg + "' needs a value");
      const char *value = argv[++i];
      unsigned long n = 0;
      if (arg == "--scale") {
        if (!parse_number(value, 10, kMaxScale, n) || n == 0)
          return bad("bad value '" + std::string(value) + "' for --scale (1 to 16)");
        o.scale = static_cast<int>(n);
      } else if (arg == "--soundfont" || arg == "--midi-port") {
        if (*value == '\0') return bad("empty value for '" + arg + "'");
        (arg == "--soundfont" ? o.soundfont : o.midi_port) = value;
      } else {
        if (!parse_port_base(value, o.lpt[arg == "--lpt1" ? 0 : 1]))
          return bad("bad value '" + std::string(value) + "' for " + arg + " (hex port base)");
      }
    } else {
      return bad("unknown option '" + arg + "'");
    }
  }
  return result;
}
