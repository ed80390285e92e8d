// The desktop command line, and the geometry of the picture in the window.
#include <gtest/gtest.h>

#include <vector>

#include "targets/desktop/desktop_options.h"
#include "targets/desktop/video.h"

namespace {

// Puts a program name in front, as argv has one, and works on its own copy of the list. Unlike a
// real argv there is no null pointer after the last entry, so the parser has to go by the count.
ParsedDesktopOptions parse(std::vector<const char *> args) {
  args.insert(args.begin(), "krambolo");
  return parse_desktop_options(static_cast<int>(args.size()), args.data());
}

TEST(DesktopOptions, EveryOptionIsTaken) {
  // The two ports are written differently on purpose: a trailing h and a leading 0x must both be
  // read as hexadecimal.
  const ParsedDesktopOptions p =
      parse({"--fullscreen", "--scale", "3", "--soundfont", "/x.sf2", "--midi-port", "128:0",
             "--lpt1", "378h", "--lpt2", "0x278", "--mute"});
  // ASSERT, because the options below mean little if the line was refused.
  ASSERT_EQ(p.outcome, ParsedDesktopOptions::Run);
  EXPECT_TRUE(p.options.fullscreen);
  EXPECT_EQ(p.options.scale, 3);
  EXPECT_EQ(p.options.soundfont, "/x.sf2");
  EXPECT_EQ(p.options.midi_port, "128:0");
  EXPECT_EQ(p.options.pc.lpt_base[0], 0x378);
  EXPECT_EQ(p.options.pc.lpt_base[1], 0x278);
  EXPECT_TRUE(p.options.mute);
}

TEST(DesktopOptions, DefaultsAndHelp) {
  const ParsedDesktopOptions none = parse({});
  EXPECT_EQ(none.outcome, ParsedDesktopOptions::Run);
  // Zero lies outside the accepted 1 to 16, so it can only mean that no scale was given.
  EXPECT_EQ(none.options.scale, 0);
  // Zero is also what an explicit --lpt1 0 gives, so the two cannot be told apart afterwards.
  EXPECT_EQ(none.options.pc.lpt_base[0], 0);
  EXPECT_EQ(parse({"--mute", "--help"}).outcome, ParsedDesktopOptions::Help);
}

TEST(DesktopOptions, BadOptionsNameTheToken) {
  // The quotes are part of what is looked for, so '0' cannot be matched by a digit elsewhere in
  // the message. 0 and 17 lie just outside the scale's range, and 10000 in hexadecimal is 65536,
  // one more than 16 bits hold. An empty soundfont is named by its option, since the value itself
  // has nothing to show.
  const struct {
    std::vector<const char *> args;
    const char *named;
  } cases[] = {
      {{"--bogus"}, "'--bogus'"},
      {{"--scale"}, "'--scale'"},
      {{"--scale", "0"}, "'0'"},
      {{"--scale", "17"}, "'17'"},
      {{"--scale", "2x"}, "'2x'"},
      {{"--scale", "-1"}, "'-1'"},
      {{"--lpt1", "37g"}, "'37g'"},
      {{"--lpt2", "10000"}, "'10000'"},
      {{"--soundfont", ""}, "'--soundfont'"},
      {{"--headless-ish"}, "'--headless-ish'"},
      {{"stray"}, "'stray'"},
  };
  for (const auto &c : cases) {
    const ParsedDesktopOptions p = parse(c.args);
    EXPECT_EQ(p.outcome, ParsedDesktopOptions::Bad) << c.args[0];
    EXPECT_NE(p.error.find(c.named), std::string::npos) << p.error;
  }
}

// The line each refusal prints, and which of several faults it names: a
// token no option takes, then a value (the last given of an option), then
// --record with --replay.
TEST(DesktopOptions, EachRefusalIsItsOwnLine) {
  // Rows with two faults fix which is reported, whatever their order on the line. A bad --scale is
  // named before an empty --soundfont given ahead of it, and a missing value for --scale before
  // the unknown --colour. The number of twenty nines is too large for 64 bits and must be refused,
  // not wrapped into the range.
  const struct {
    std::vector<const char *> args;
    const char *line;
  } cases[] = {
      {{"--scale", "17"}, "bad value '17' for --scale (1 to 16)"},
      {{"--scale", "+3"}, "bad value '+3' for --scale (1 to 16)"},
      {{"--scale", " 3"}, "bad value ' 3' for --scale (1 to 16)"},
      {{"--scale", "0x3"}, "bad value '0x3' for --scale (1 to 16)"},
      {{"--scale", ""}, "bad value '' for --scale (1 to 16)"},
      {{"--scale", "99999999999999999999"},
       "bad value '99999999999999999999' for --scale (1 to 16)"},
      {{"--scale", "3", "--scale", "0"}, "bad value '0' for --scale (1 to 16)"},
      {{"--lpt2", "10000"}, "bad value '10000' for --lpt2 (hex port base)"},
      {{"--midi-port"}, "option '--midi-port' needs a value"},
      {{"--colour", "--scale"}, "option '--scale' needs a value"},
      {{"--high-score", ""}, "empty value for '--high-score'"},
      {{"--replay", ""}, "empty value for '--replay'"},
      {{"--replay", "b", "--record", "a"}, "'--record' and '--replay' do not go together"},
      {{"--scale", "0", "--colour"}, "unknown option '--colour'"},
      {{"--lpt1", "zz", "stray"}, "unexpected argument 'stray'"},
      {{"--record", "a", "--replay", "b", "--lpt1", "zz"},
       "bad value 'zz' for --lpt1 (hex port base)"},
      {{"--soundfont", "", "--scale", "0"}, "bad value '0' for --scale (1 to 16)"},
  };
  for (const auto &c : cases) {
    const ParsedDesktopOptions p = parse(c.args);
    EXPECT_EQ(p.outcome, ParsedDesktopOptions::Bad) << c.line;
    // The whole line is compared, so any change to the wording of a refusal has to be made here
    // too.
    EXPECT_EQ(p.error, c.line);
  }
}

// Only the last value given counts, so only it is checked; a number is
// decimal whatever zeros lead it.
TEST(DesktopOptions, TheLastValueGivenIsTheOneTaken) {
  // A leading zero must not mean octal: 010 is 10, not 8, and 0016 is 16, which is still in range.
  // In the first row the 0 would be refused on its own but is replaced by 3 before values are
  // checked.
  const struct {
    std::vector<const char *> args;
    int scale;
    const char *soundfont;
    uint16_t lpt1;
  } cases[] = {
      {{"--scale", "0", "--scale", "3"}, 3, "", 0},
      {{"--scale", "010"}, 10, "", 0},
      {{"--scale", "0016"}, 16, "", 0},
      {{"--scale", "1"}, 1, "", 0},
      {{"--soundfont", "", "--soundfont", "x.sf2"}, 0, "x.sf2", 0},
      {{"--lpt1", "zz", "--lpt1", "3bch"}, 0, "", 0x3bc},
      {{"--lpt1", "0"}, 0, "", 0},
  };
  for (const auto &c : cases) {
    const ParsedDesktopOptions p = parse(c.args);
    // The failure messages here and below read args[1], so every row needs at least two arguments.
    ASSERT_EQ(p.outcome, ParsedDesktopOptions::Run)
        << c.args[0] << " " << c.args[1] << ": " << p.error;
    EXPECT_EQ(p.options.scale, c.scale) << c.args[1];
    EXPECT_EQ(p.options.soundfont, c.soundfont) << c.args[1];
    EXPECT_EQ(p.options.pc.lpt_base[0], c.lpt1) << c.args[1];
  }
  // The repeated --record has another option between its two values: the later b.rec wins and the
  // high score file is left alone.
  const ParsedDesktopOptions taken =
      parse({"--record", "a.rec", "--high-score", "h.hig", "--record", "b.rec"});
  ASSERT_EQ(taken.outcome, ParsedDesktopOptions::Run) << taken.error;
  EXPECT_EQ(taken.options.record, "b.rec");
  EXPECT_EQ(taken.options.high_score, "h.hig");
  EXPECT_EQ(parse({"--replay", "a.rec"}).options.replay, "a.rec");
}

TEST(Picture, WholeScaleThatFitsTheScreen) {
  // The picture is 320x240 at scale 1, and the smaller of the two whole quotients decides: 1920 /
  // 320 is 6 but 1050 / 240 is 4, so 4.
  EXPECT_EQ(fit_scale(1920, 1050), 4);  // 1280x960
  EXPECT_EQ(fit_scale(1366, 740), 3);
  EXPECT_EQ(fit_scale(640, 480), 2);  // exactly
  // One column short of 640 drops the scale to 1, since it is rounded down.
  EXPECT_EQ(fit_scale(639, 480), 1);
  EXPECT_EQ(fit_scale(200, 100), 1);  // never below 1
  // The window opens with room for its title bar: 1366x768 with a panel
  // leaves 1366x740, where 960x720 plus a title bar would not fit.
  EXPECT_EQ(opening_scale(1366, 740), 2);
  // Here the title bar costs nothing: 4 times 240 is 960, which leaves 90 of the 1050 rows, while
  // the 1366x740 screen had only 20 left at scale 3.
  EXPECT_EQ(opening_scale(1920, 1050), 4);
  EXPECT_EQ(opening_scale(2560, 1400), 5);
}

TEST(Picture, LetterboxKeepsFourToThreeCentred) {
  // The picture takes the largest 4:3 area and half of what is left over goes before it: 800x480
  // gives a width of 480 * 4 / 3 = 640 and bars of (800 - 640) / 2 = 80. At 1920x1080 the height
  // is 4.5 times 240, so a whole scale is not required here. At 641 the one spare column halves to
  // 0, which keeps x at 0.
  const struct {
    int w, h, x, y, rw, rh;
  } cases[] = {
      {640, 480, 0, 0, 640, 480},                                    // exact
      {800, 480, 80, 0, 640, 480},                                   // wide: bars left and right
      {640, 600, 0, 60, 640, 480},                                   // tall: bars above and below
      {1920, 1080, 240, 0, 1440, 1080}, {641, 480, 0, 0, 640, 480},  // an odd pixel stays outside
  };
  for (const auto &c : cases) {
    const SDL_Rect r = letterbox(c.w, c.h);
    EXPECT_EQ(r.x, c.x) << c.w << "x" << c.h;
    EXPECT_EQ(r.y, c.y) << c.w << "x" << c.h;
    EXPECT_EQ(r.w, c.rw) << c.w << "x" << c.h;
    EXPECT_EQ(r.h, c.rh) << c.w << "x" << c.h;
  }
}

}  // namespace
