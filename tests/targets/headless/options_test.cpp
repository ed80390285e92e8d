// The headless command line: key tokens and option values, accepted and
// refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "targets/headless/headless_options.h"

namespace {

// The time ends at the first colon and the rest is the key, so "7::" is the colon key and
// "code:65535" keeps a colon of its own. The codes 0 and 65535 are the two ends of the 16-bit
// range.
TEST(KeyToken, EveryFormOfKeyGivesItsCode) {
  const std::pair<const char *, KeyCode> cases[] = {
      {"0:a", 'a'},
      {"5:Q", 'Q'},
      {"7::", ':'},
      {"1:~", '~'},
      {"2:Enter", KeyEnter},
      {"2:Esc", KeyEsc},
      {"2:Space", KeySpace},
      {"2:Tab", KeyTab},
      {"2:Backspace", KeyBackspace},
      {"2:Up", 328},
      {"2:Left", 331},
      {"2:Right", 333},
      {"2:Down", 336},
      {"2:F1", 315},
      {"2:F10", 324},
      {"2:code:0", 0},
      {"2:code:65535", 65535},
      {"2:PgDn", KeyPgDn},
      {"2:Del", KeyDel},
  };
  for (const auto &[token, code] : cases) {
    ScriptedKey key{};
    // An ASSERT, since the code compared next means nothing when the token was refused.
    ASSERT_TRUE(parse_key_token(token, key)) << token;
    EXPECT_EQ(key.key, code) << token;
  }
  ScriptedKey key{};
  ASSERT_TRUE(parse_key_token("1500:x", key));
  // A token's time is in milliseconds, the record's in microseconds: 1500 * 1000 = 1500000.
  EXPECT_EQ(key.time_us, 1500000u);
}

// A time is plain digits, with no sign, fraction or exponent, and thirteen digits are too many. A
// key is one character or an exact name: "enter" fails on its case, F01 on its zero, and
// code:65536 is one past the range.
TEST(KeyToken, MalformedTokensAreRefused) {
  for (const char *token :
       {"", "x", "100", "100:", ":a", "-1:a", "1.5:a", "1e3:a", "100:ab", "100:enter", "100:F0",
        "100:F11", "100:F01", "100:code:", "100:code:65536", "100:code:-1", "1234567890123:a"}) {
    ScriptedKey key{};
    EXPECT_FALSE(parse_key_token(token, key)) << token;
  }
}

// Takes args by value because argv needs writable characters: its pointers lead into these
// strings, which live until the call returns. Unlike main's argv, this one has no null after the
// last argument, so the parser must stop by the count.
ParseOutcome parse(std::vector<std::string> args, HeadlessOptions &options, std::string &error) {
  std::vector<char *> argv = {const_cast<char *>("krambolo")};
  for (std::string &a : args) argv.push_back(a.data());
  return parse_headless_options(static_cast<int>(argv.size()), argv.data(), options, error);
}

TEST(HeadlessOptions, ValuesLandInTheRecord) {
  HeadlessOptions o;
  std::string error;
  ASSERT_EQ(parse({"--headless", "--until", "250", "--shot", "10:a.png", "--shot", "end:b.png",
                   "--lpt1", "378", "--lpt2", "0x278", "--devices", "sb,adlib", "--tick-base",
                   "4294967295", "--keys", "1:a 1:b", "--keys", "3:c"},
                  o, error),
            ParseOutcome::Run)
      << error;
  EXPECT_EQ(o.until_us, 250000u);
  // Both --shot options are kept, in the order given. An ASSERT, since the lines below index the
  // vector.
  ASSERT_EQ(o.shots.size(), 2u);
  EXPECT_FALSE(o.shots[0].at_end);
  EXPECT_EQ(o.shots[0].time_us, 10000u);
  EXPECT_TRUE(o.shots[1].at_end);
  EXPECT_EQ(o.shots[1].file, "b.png");
  // Port bases are read as hexadecimal, with or without 0x: "378" is 0x378, not decimal 378.
  EXPECT_EQ(o.pc.lpt_base[0], 0x378);
  EXPECT_EQ(o.pc.lpt_base[1], 0x278);
  // A list replaces the default of all three devices, so mpu401, left out of it, is off.
  EXPECT_TRUE(o.pc.adlib && o.pc.sb && !o.pc.mpu401);
  EXPECT_EQ(o.tick_base, 4294967295u);
  // Repeated --keys add up, two keys and then one. Two keys may share a time, as 1:a and 1:b do;
  // going back in time is what gets refused.
  EXPECT_EQ(o.keys.size(), 3u);
}

TEST(HeadlessOptions, DefaultsAreTenMinutesAndEveryDevice) {
  HeadlessOptions o;
  std::string error;
  ASSERT_EQ(parse({"--headless"}, o, error), ParseOutcome::Run);
  // 10 * 60 * 1000 * 1000 microseconds.
  EXPECT_EQ(o.until_us, 600000000u);
  EXPECT_TRUE(o.pc.adlib && o.pc.mpu401 && o.pc.sb);
  EXPECT_EQ(o.pc.lpt_base[0], 0);
}

// The unknown option comes first here, so the parser cannot settle on a refusal before it has
// looked for --help.
TEST(HeadlessOptions, HelpWinsOverEverythingElse) {
  HeadlessOptions o;
  std::string error;
  EXPECT_EQ(parse({"--headless", "--bogus", "--help"}, o, error), ParseOutcome::Help);
}

// The line each refusal prints, and which of several faults it names: a
// token no option takes, then a value (the last given of an option, in the
// order of the options below), then --replay with --keys.
TEST(HeadlessOptions, EachRefusalIsItsOwnLine) {
  // An empty line marks arguments that must be accepted: in --state "" followed by --state s.json
  // the last value alone is judged. --keys differs, as its values add up and a bad one counts
  // wherever it stands. For --lpt2, 10000 is hexadecimal, 65536, and so beyond a 16-bit port.
  const struct {
    std::vector<std::string> args;
    const char *line;
  } cases[] = {
      {{"--keys", "1:a 0:b"}, "key token out of time order '0:b'"},
      {{"--keys", "1:a", "--keys", "x"}, "bad key token 'x'"},
      {{"--until", "soon"}, "bad time for --until 'soon'"},
      {{"--until", "0000000000001"}, "bad time for --until '0000000000001'"},
      {{"--until", "5", "--until", "-5"}, "bad time for --until '-5'"},
      {{"--until", "-5", "--until", "5", "--shot", "1"},
       "bad --shot '1' (want T:FILE.png or end:FILE.png)"},
      {{"--lpt2", "10000"}, "bad port base for --lpt2 '10000'"},
      {{"--devices", ""}, "bad device list '' (want adlib,mpu401,sb or none)"},
      {{"--tick-base", "+1"}, "bad --tick-base '+1'"},
      {{"--replay", ""}, "empty value for '--replay'"},
      {{"--state", ""}, "empty value for '--state'"},
      {{"--soundfont", ""}, "empty value for '--soundfont'"},
      {{"--state", "", "--state", "s.json"}, ""},
      {{"--until"}, "option '--until' needs a value"},
      {{"--until", "soon", "--bogus"}, "unknown option '--bogus'"},
      {{"--until", "soon", "stray"}, "unexpected argument 'stray'"},
      {{"--keys", "x", "--until", "soon"}, "bad key token 'x'"},
      {{"--replay", "", "--keys", "x"}, "empty value for '--replay'"},
      {{"--replay", "r", "--keys", "x"}, "bad key token 'x'"},
      {{"--replay", "r", "--keys", "1:a"}, "--replay plays a recorded session: it takes no --keys"},
  };
  for (const auto &c : cases) {
    HeadlessOptions o;
    std::string error;
    const ParseOutcome outcome = parse(c.args, o, error);
    // The first character of an empty line is the terminating zero, which selects Run; the next
    // check then wants the error left empty too.
    EXPECT_EQ(outcome, *c.line ? ParseOutcome::Bad : ParseOutcome::Run) << c.args[0];
    EXPECT_EQ(error, c.line) << c.args[0];
  }
}

TEST(HeadlessOptions, DeviceListsMustBeExact) {
  // Empty items, a wrong case and "none" beside a device each spoil the whole list.
  for (const char *list : {"", ",", "adlib,", ",sb", "adlib,,sb", "Adlib", "none,sb"}) {
    HeadlessOptions o;
    std::string error;
    EXPECT_EQ(parse({"--devices", list}, o, error), ParseOutcome::Bad) << list;
  }
  HeadlessOptions o;
  std::string error;
  // "none" has to clear devices that are on by default, so an ignored value would show here.
  ASSERT_EQ(parse({"--devices", "none"}, o, error), ParseOutcome::Run);
  EXPECT_FALSE(o.pc.adlib || o.pc.mpu401 || o.pc.sb);
}

}  // namespace
