#include "targets/headless/headless_options.h"

#include <sstream>

#include "targets/host/command_line.h"
#include "targets/host/port_base.h"

namespace {

bool parse_decimal(const std::string &text, uint64_t limit, uint64_t &value) {
  if (text.empty() || text.size() > 20) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    if (value > (limit - digit) / 10) return false;
    value = value * 10 + digit;
  }
  return true;
}

// Times are at most twelve decimal digits of milliseconds (about 31 years),
// so every time in microseconds fits 64 bits with room to spare.
bool parse_ms(const std::string &text, uint64_t &us) {
  uint64_t ms;
  if (text.size() > 12 || !parse_decimal(text, 999999999999ull, ms)) return false;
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
    if (c < 33 || c > 126) return false;
    key = c;
    return true;
  }
  if (name.rfind("code:", 0) == 0) {
    uint64_t value;
    if (!parse_decimal(name.substr(5), 0xFFFF, value)) return false;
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
    if (name[1] != '0' && parse_decimal(name.substr(1), 10, n) && n >= 1) {
      key = static_cast<KeyCode>(KeyF1 + n - 1);
      return true;
    }
  }
  return false;
}

bool parse_devices(const std::string &list, VirtualPcConfig &pc) {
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
    ++count;
  }
  // "adlib," and ",sb" leave an empty item that getline may not report.
  return count > 0 && list.front() != ',' && list.back() != ',';
}

}  // namespace

bool parse_key_token(const std::string &token, ScriptedKey &out) {
  const size_t colon = token.find(':');
  if (colon == std::string::npos) return false;
  return parse_ms(token.substr(0, colon), out.time_us) &&
         parse_key_name(token.substr(colon + 1), out.key);
}

ParseOutcome parse_headless_options(int argc, char **argv, HeadlessOptions &options,
                                    std::string &error) {
  if (command_line_has(argc, argv, {"--help"})) return ParseOutcome::Help;
  bool headless = false;
  std::vector<std::string> keys, shots;
  struct Value {
    std::string text;
    bool given = false;
  } until, state, ports, wav, trace, soundfont, lpt[2], devices, tick_base, replay;
  CommandLine line;
  line.flag("--headless", headless);
  line.values("--keys", keys);
  line.value("--until", until.text, until.given);
  line.values("--shot", shots);
  line.value("--state", state.text, state.given);
  line.value("--ports", ports.text, ports.given);
  line.value("--wav", wav.text, wav.given);
  line.value("--trace", trace.text, trace.given);
  line.value("--soundfont", soundfont.text, soundfont.given);
  line.value("--lpt1", lpt[0].text, lpt[0].given);
  line.value("--lpt2", lpt[1].text, lpt[1].given);
  line.value("--devices", devices.text, devices.given);
  line.value("--tick-base", tick_base.text, tick_base.given);
  line.value("--replay", replay.text, replay.given);
  if (!line.parse(argc, argv, error)) return ParseOutcome::Bad;
  if (replay.given && !keys.empty()) {
    error = "--replay plays a recorded session: it takes no --keys";
    return ParseOutcome::Bad;
  }
  if (replay.given && replay.text.empty()) {
    error = "empty value for '--replay'";
    return ParseOutcome::Bad;
  }
  options.replay_file = replay.text;

  for (const std::string &value : keys) {
    std::stringstream in(value);
    std::string token;
    while (in >> token) {
      ScriptedKey key;
      if (!parse_key_token(token, key)) {
        error = "bad key token " + quoted(token);
        return ParseOutcome::Bad;
      }
      if (!options.keys.empty() && key.time_us < options.keys.back().time_us) {
        error = "key token out of time order " + quoted(token);
        return ParseOutcome::Bad;
      }
      options.keys.push_back(key);
    }
  }
  if (until.given && !parse_ms(until.text, options.until_us)) {
    error = "bad time for --until " + quoted(until.text);
    return ParseOutcome::Bad;
  }
  for (const std::string &value : shots) {
    const size_t colon = value.find(':');
    ShotRequest shot{false, 0, colon == std::string::npos ? "" : value.substr(colon + 1)};
    const std::string when = value.substr(0, colon);
    bool ok = colon != std::string::npos && !shot.file.empty();
    if (ok && when == "end")
      shot.at_end = true;
    else if (ok)
      ok = parse_ms(when, shot.time_us);
    if (!ok) {
      error = "bad --shot " + quoted(value) + " (want T:FILE.png or end:FILE.png)";
      return ParseOutcome::Bad;
    }
    options.shots.push_back(shot);
  }
  options.state_file = state.text;
  options.ports_file = ports.text;
  options.wav_file = wav.text;
  options.trace_file = trace.text;
  options.soundfont = soundfont.text;
  for (int i = 0; i < 2; ++i) {
    if (lpt[i].given && !parse_port_base(lpt[i].text, options.pc.lpt_base[i])) {
      error = "bad port base for --lpt" + std::to_string(i + 1) + " " + quoted(lpt[i].text);
      return ParseOutcome::Bad;
    }
  }
  if (devices.given && !parse_devices(devices.text, options.pc)) {
    error = "bad device list " + quoted(devices.text) + " (want adlib,mpu401,sb or none)";
    return ParseOutcome::Bad;
  }
  if (tick_base.given) {
    uint64_t base;
    if (!parse_decimal(tick_base.text, 0xFFFFFFFFull, base)) {
      error = "bad --tick-base " + quoted(tick_base.text);
      return ParseOutcome::Bad;
    }
    options.tick_base = static_cast<uint32_t>(base);
  }
  return ParseOutcome::Run;
}
