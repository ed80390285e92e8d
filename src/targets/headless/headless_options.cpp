/*
 * Turns the arguments of a headless run into one HeadlessOptions record. parse_headless_options
 * declares the options to a CommandLine, with callbacks that check a value and store it straight
 * into the caller's record; the parse at the end runs them over the arguments. The helpers before
 * it read one kind of value each and answer false for a malformed one, which the callbacks turn
 * into a message. Values stored before a refusal stay stored, so the record is fit for use only
 * after Run.
 */
#include "targets/headless/headless_options.h"

#include <sstream>

#include "targets/host/command_line/command_line.h"
#include "targets/host/command_line/port_base.h"

namespace {

// Times are at most twelve decimal digits of milliseconds (about 31 years),
// so every time in microseconds fits 64 bits with room to spare.
bool parse_ms(const std::string &text, uint64_t &us) {
  uint64_t ms;
  // The length test counts characters, so 0000000000001 is refused although its value is 1. On
  // false, us keeps what it had.
  if (text.size() > 12 || !read_decimal(text, 999999999999ull, ms)) return false;
  us = ms * 1000;
  return true;
}

struct NamedKey {
  const char *name;
  KeyCode code;
};

constexpr NamedKey NamedKeys[] = {
    {"Enter", KeyEnter},         {"Esc", KeyEsc},   {"Space", KeySpace}, {"Tab", KeyTab},
    {"Backspace", KeyBackspace}, {"Up", KeyUp},     {"Down", KeyDown},   {"Left", KeyLeft},
    {"Right", KeyRight},         {"Home", KeyHome}, {"End", KeyEnd},     {"PgUp", KeyPgUp},
    {"PgDn", KeyPgDn},           {"Ins", KeyIns},   {"Del", KeyDel},
};

bool parse_key_name(const std::string &name, KeyCode &key) {
  if (name.size() == 1) {
    const unsigned char c = static_cast<unsigned char>(name[0]);
    // A space is refused here and goes by the name Space, since --keys is split at white space. A
    // lone digit means that character, not a key code.
    if (c < 33 || c > 126) return false;
    key = c;
    return true;
  }
  // A search from position 0 backwards can match only at the start, so this is a prefix test.
  if (name.rfind("code:", 0) == 0) {
    uint64_t value;
    if (!read_decimal(name.substr(5), 0xFFFF, value)) return false;
    key = static_cast<KeyCode>(value);
    return true;
  }
  for (const NamedKey &k : NamedKeys) {
    if (name == k.name) {
      key = k.code;
      return true;
    }
  }
  // F1..F10 are consecutive scan codes.
  if (name.size() >= 2 && name[0] == 'F') {
    uint64_t n;
    // The test for 0 refuses F0 and F01; F10 gives KeyF1 + 9. A lone F never comes here, as the
    // one-character case took it.
    if (name[1] != '0' && read_decimal(name.substr(1), 10, n) && n >= 1) {
      key = static_cast<KeyCode>(KeyF1 + n - 1);
      return true;
    }
  }
  return false;
}

bool parse_devices(const std::string &list, VirtualPcConfig &pc) {
  // The list replaces the default devices rather than adding to them, and a refused list still
  // leaves them changed.
  pc.adlib = pc.mpu401 = pc.sb = false;
  if (list == "none") return true;
  std::stringstream in(list);
  std::string item;
  int count = 0;
  while (std::getline(in, item, ',')) {
    if (item == "adlib")
      pc.adlib = true;
    else if (item == "mpu401")
      pc.mpu401 = true;
    else if (item == "sb")
      pc.sb = true;
    else
      return false;
    // Stays 0 for an empty list; the return below then stops before front() and back(), which need
    // a string that is not empty.
    ++count;
  }
  // "adlib," and ",sb" leave an empty item that getline may not report.
  return count > 0 && list.front() != ',' && list.back() != ',';
}

}  // namespace

bool parse_key_token(const std::string &token, ScriptedKey &out) {
  // Only the first colon splits, so 1500:code:13 is the key code:13 at 1500 ms, and 1500:: is the
  // colon key.
  const size_t colon = token.find(':');
  if (colon == std::string::npos) return false;
  return parse_ms(token.substr(0, colon), out.time_us) &&
         parse_key_name(token.substr(colon + 1), out.key);
}

ParseOutcome parse_headless_options(int argc, char **argv, HeadlessOptions &options,
                                    std::string &error) {
  // Looked for before the parse, so --help wins even when another argument is bad.
  if (command_line_has(argc, argv, {"--help"})) return ParseOutcome::Help;
  // The values are checked in this order, the first that does not fit named.
  bool headless = false;
  CommandLine line;
  line.flag("--headless", headless);
  line.text("--replay", options.replay_file);
  line.values("--keys", [&options](const std::string &value, std::string &refusal) {
    std::stringstream in(value);
    std::string token;
    while (in >> token) {
      ScriptedKey key;
      if (!parse_key_token(token, key)) {
        refusal = "bad key token " + quoted(token);
        return false;
      }
      // Equal times pass and keep their written order. HeadlessPlatform walks the list with a
      // single index, so a key out of order would be delivered late.
      if (!options.keys.empty() && key.time_us < options.keys.back().time_us) {
        refusal = "key token out of time order " + quoted(token);
        return false;
      }
      options.keys.push_back(key);
    }
    return true;
  });
  line.value(
      "--until", [&options](const std::string &text) { return parse_ms(text, options.until_us); },
      [](const std::string &text) { return "bad time for --until " + quoted(text); });
  line.values("--shot", [&options](const std::string &value, std::string &refusal) {
    const size_t colon = value.find(':');
    // Without a colon, colon + 1 would wrap to 0 and take the whole value for a file name; the
    // empty name is refused below.
    ShotRequest shot{false, 0, colon == std::string::npos ? "" : value.substr(colon + 1)};
    const std::string when = value.substr(0, colon);
    bool ok = colon != std::string::npos && !shot.file.empty();
    if (ok && when == "end")
      shot.at_end = true;
    else if (ok)
      ok = parse_ms(when, shot.time_us);
    if (!ok) {
      refusal = "bad --shot " + quoted(value) + " (want T:FILE.png or end:FILE.png)";
      return false;
    }
    options.shots.push_back(shot);
    return true;
  });
  // An output is a file name: an empty one is refused, not taken for none.
  line.text("--state", options.state_file);
  line.text("--ports", options.ports_file);
  line.text("--wav", options.wav_file);
  line.text("--trace", options.trace_file);
  line.text("--soundfont", options.soundfont);
  // The callbacks run after this loop has ended, so they hold copies of i and name, not
  // references.
  for (int i = 0; i < 2; ++i) {
    const std::string name = "--lpt" + std::to_string(i + 1);
    line.value(
        name,
        [&options, i](const std::string &text) {
          return parse_port_base(text, options.pc.lpt_base[i]);
        },
        [name](const std::string &text) {
          return "bad port base for " + name + " " + quoted(text);
        });
  }
  line.value(
      "--devices", [&options](const std::string &text) { return parse_devices(text, options.pc); },
      [](const std::string &text) {
        return "bad device list " + quoted(text) + " (want adlib,mpu401,sb or none)";
      });
  line.value(
      "--tick-base",
      [&options](const std::string &text) {
        uint64_t base;
        if (!read_decimal(text, 0xFFFFFFFFull, base)) return false;
        options.tick_base = static_cast<uint32_t>(base);
        return true;
      },
      [](const std::string &text) { return "bad --tick-base " + quoted(text); });
  line.apart("--replay", "--keys", "--replay plays a recorded session: it takes no --keys");
  return line.parse(argc, argv, error) ? ParseOutcome::Run : ParseOutcome::Bad;
}
