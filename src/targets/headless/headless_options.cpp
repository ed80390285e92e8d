#include "targets/headless/headless_options.h"

#include <cstring>
#include <sstream>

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

constexpr NamedKey kNamedKeys[] = {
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
  for (const NamedKey &k : kNamedKeys) {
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

std::string quoted(const std::string &token) { return "'" + token + "'"; }

}  // namespace

bool parse_key_token(const std::string &token, ScriptedKey &out) {
  const size_t colon = token.find(':');
  if (colon == std::string::npos) return false;
  return parse_ms(token.substr(0, colon), out.time_us) &&
         parse_key_name(token.substr(colon + 1), out.key);
}

ParseOutcome parse_headless_options(int argc, char **argv, HeadlessOptions &options,
                                    std::string &error) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) return ParseOutcome::Help;
  }
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--headless") continue;
    static const char *const kWithValue[] = {
        "--keys",  "--until", "--shot", "--state",     "--ports",   "--wav",
        "--trace", "--lpt1",  "--lpt2", "--soundfont", "--devices", "--tick-base",
    };
    bool known = false;
    for (const char *name : kWithValue) known = known || option == name;
    if (!known) {
      error = "unknown option " + quoted(option);
      return ParseOutcome::Bad;
    }
    if (i + 1 >= argc) {
      error = "option " + quoted(option) + " needs a value";
      return ParseOutcome::Bad;
    }
    const std::string value = argv[++i];
    if (option == "--keys") {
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
    } else if (option == "--until") {
      if (!parse_ms(value, options.until_us)) {
        error = "bad time for --until " + quoted(value);
        return ParseOutcome::Bad;
      }
    } else if (option == "--shot") {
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
    } else if (option == "--state") {
      options.state_file = value;
    } else if (option == "--ports") {
      options.ports_file = value;
    } else if (option == "--wav") {
      options.wav_file = value;
    } else if (option == "--trace") {
      options.trace_file = value;
    } else if (option == "--soundfont") {
      options.soundfont = value;
    } else if (option == "--lpt1" || option == "--lpt2") {
      if (!parse_port_base(value, options.pc.lpt_base[option == "--lpt1" ? 0 : 1])) {
        error = "bad port base for " + option + " " + quoted(value);
        return ParseOutcome::Bad;
      }
    } else if (option == "--devices") {
      if (!parse_devices(value, options.pc)) {
        error = "bad device list " + quoted(value) + " (want adlib,mpu401,sb or none)";
        return ParseOutcome::Bad;
      }
    } else if (option == "--tick-base") {
      uint64_t base;
      if (!parse_decimal(value, 0xFFFFFFFFull, base)) {
        error = "bad --tick-base " + quoted(value);
        return ParseOutcome::Bad;
      }
      options.tick_base = static_cast<uint32_t>(base);
    }
  }
  return ParseOutcome::Run;
}
