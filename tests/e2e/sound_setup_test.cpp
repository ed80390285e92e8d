// What the port log shows of each sound choice of the setup menu: the device
// set-up on its ports, and silence without a hang where the device is absent.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/headless_run.h"
#include "support/process.h"
#include "virtual_pc/sound_renderer.h"

namespace {

bool only_ports(const std::vector<PortWrite> &writes, std::initializer_list<uint16_t> ports) {
  return std::all_of(writes.begin(), writes.end(), [&](const PortWrite &w) {
    return std::find(ports.begin(), ports.end(), w.port) != ports.end();
  });
}

// Leaves the title screen at 3000 ms: the program must get there however the
// device answers.
Json run_title(HeadlessRun &run, const std::string &setup, std::vector<std::string> extra = {}) {
  std::vector<std::string> args = {"--keys", setup + " 3000:q", "--ports", "ports.log"};
  args.insert(args.end(), extra.begin(), extra.end());
  return run.run_state(args);
}

TEST(SoundSetup, Opl2AtTheAdlibPortsWritesOnlyThere) {
  HeadlessRun run;
  const Json state = run_title(run, setup_keys(0, 1));
  EXPECT_EQ(state["exit_code"].as_int(), 1);
  const auto writes = run.ports();
  ASSERT_GT(writes.size(), 100u);
  EXPECT_TRUE(only_ports(writes, {0x388, 0x389}));
  // Register number first, at the index port.
  EXPECT_EQ(writes.front().port, 0x388);
}

TEST(SoundSetup, Opl2LptWritesTheAdapterOnTheChosenParallelPort) {
  HeadlessRun run;
  // One port present: two options, LPT1 is the second.
  const Json state = run_title(run, setup_keys(0, 1, 1), {"--lpt1", "378"});
  EXPECT_EQ(state["settings"]["opl_option"].as_int(), 1);
  const auto writes = run.ports();
  ASSERT_GT(writes.size(), 100u);
  EXPECT_TRUE(only_ports(writes, {0x378, 0x37A}));
}

TEST(SoundSetup, EachMidiOptionResetsItsDeviceOrGivesUpOnTime) {
  struct Case {
    int option;
    std::vector<std::pair<uint16_t, uint8_t>> first;
    bool more;  // whether MIDI bytes follow the set-up
  };
  const Case cases[] = {
      // MPU-401: reset, then UART mode, then MIDI on the data port.
      {0, {{0x331, 0xFF}, {0x331, 0x3F}}, true},
      // Nothing at 300h: the status never says ready, so not even the reset
      // is written.
      {1, {}, false},
      // Sound Blaster DSP: the reset pulse, then the ready byte AAh.
      {2, {{0x226, 0x01}, {0x226, 0x00}}, true},
      // Nothing at 240h: the pulse goes out, AAh never comes.
      {3, {{0x246, 0x01}, {0x246, 0x00}}, false},
  };
  for (const Case &c : cases) {
    HeadlessRun run;
    const Json state = run_title(run, setup_keys(0, 2, c.option));
    SCOPED_TRACE(c.option);
    EXPECT_EQ(state["settings"]["midi_option"].as_int(), c.option);
    // The program goes on to the title screen and leaves it on time.
    EXPECT_EQ(state["exit_code"].as_int(), 1);
    EXPECT_LT(state["virtual_ms"].as_int(), 3100);
    const auto writes = run.ports();
    ASSERT_GE(writes.size(), c.first.size());
    for (size_t i = 0; i < c.first.size(); ++i) {
      EXPECT_EQ(writes[i].port, c.first[i].first);
      EXPECT_EQ(writes[i].value, c.first[i].second);
    }
    EXPECT_EQ(writes.size() > c.first.size(), c.more) << writes.size();
  }
}

TEST(SoundSetup, SoundBlasterMidiFramesEveryByteWithCommand38) {
  HeadlessRun run;
  run_title(run, setup_keys(0, 2, 2));
  std::vector<uint8_t> data;
  for (const PortWrite &w : run.ports())
    if (w.port == 0x22C) data.push_back(w.value);
  ASSERT_GE(data.size(), 4u);
  ASSERT_EQ(data.size() % 2, 0u);
  for (size_t i = 0; i < data.size(); i += 2) EXPECT_EQ(data[i], 0x38) << i;
}

TEST(SoundSetup, AMissingDeviceIsSilenceAndTheGameGoesOn) {
  HeadlessRun run;
  const Json state = run.run_state({"--keys", setup_keys(0, 1) + " 1000:Space", "--until", "4000",
                                    "--devices", "none", "--wav", "sound.wav"});
  EXPECT_EQ(state["exit_code"].as_int(), 124);
  EXPECT_FALSE(state["game"].is_null());
  const std::string wav = run.read("sound.wav");
  ASSERT_GT(wav.size(), 44u);
  EXPECT_TRUE(std::all_of(wav.begin() + 44, wav.end(), [](char b) { return b == 0; }));
}

// A soundfont that is not a regular file (a FIFO blocked the run at its
// start for ever) is one line, and MIDI is silent: the run goes on.
TEST(SoundSetup, ASoundfontThatIsNotARegularFileIsOneLineAndSilence) {
  TempFolder folder("krambolo-soundfont");
  const std::filesystem::path dir = folder.path();
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
  for (const std::string &place :
       {(dir / "fifo").string(), dir.string(), std::string("/dev/zero")}) {
    SCOPED_TRACE(place);
    const std::string err = (dir / "err").string();
    const pid_t pid = spawn({KRAMBOLO_BINARY, "--headless", "--keys", "100:Esc", "--wav",
                             (dir / "o.wav").string(), "--soundfont", place},
                            {}, dir.string(), err);
    EXPECT_EQ(wait_exit(pid, 60000), 1) << "the run did not end by itself";
    const std::string said = read_text(err);
    EXPECT_EQ(said, "krambolo: MIDI is silent: cannot read soundfont " + place +
                        ": not a regular file\n");
    EXPECT_TRUE(std::filesystem::exists(dir / "o.wav"));
  }
}

// A soundfont that FluidSynth cannot load is one line, as a missing one is:
// FluidSynth and GLib (through libinstpatch's DLS loader) printed five of
// their own before it.
TEST(SoundSetup, ASoundfontThatDoesNotLoadIsOneLineAndSilence) {
  auto le32 = [](uint32_t v) {
    return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
  };
  std::string noise(4096, '\0');
  uint32_t x = 12345;
  for (char &c : noise) c = char((x = x * 1103515245 + 12345) >> 24);
  const struct {
    const char *name;
    std::string bytes;
  } cases[] = {
      {"empty.sf2", ""},
      {"noise.sf2", noise},
      // A soundfont's header promising 6 MB, cut after its first chunk's.
      {"cut.sf2", "RIFF" + le32(6000000) + "sfbkLIST" + le32(5000) + "INFO"},
      // The right size, with noise where its chunks belong.
      {"inside.sf2", "RIFF" + le32(4 + 4096) + "sfbk" + noise},
  };
  TempFolder folder("krambolo-soundfont");
  const std::filesystem::path dir = folder.path();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string place = (dir / c.name).string();
    std::ofstream(place, std::ios::binary) << c.bytes;
    const std::string err = (dir / "err").string();
    const pid_t pid = spawn({KRAMBOLO_BINARY, "--headless", "--keys", "100:Esc", "--wav",
                             (dir / "o.wav").string(), "--soundfont", place},
                            {}, dir.string(), err);
    EXPECT_EQ(wait_exit(pid, 60000), 1);
    EXPECT_EQ(read_text(err), "krambolo: MIDI is silent: cannot read soundfont " + place +
                                  ": not a usable soundfont\n");
  }
}

// Without --soundfont, each of the system's default links is tried in turn:
// a package that sets only the SF3 one (MuseScore_General) plays General
// MIDI. Run in a mount namespace of its own (root only), with a folder of
// the test's over /usr/share/sounds and the machine's own fonts beside it.
TEST(SoundSetup, EachDefaultSoundfontLinkIsTriedInTurn) {
  namespace fs = std::filesystem;
  const fs::path sounds = "/usr/share/sounds";
  std::error_code ec;
  const fs::path font = fs::canonical(DefaultSoundfonts[0], ec);
  if (ec) GTEST_SKIP() << "no soundfont at " << DefaultSoundfonts[0];
  if (geteuid() != 0 || !have_tool("unshare"))
    GTEST_SKIP() << "needs root and unshare for a /usr/share/sounds of its own";
  TempFolder folder("krambolo-soundfonts");
  const fs::path dir = folder.path();
  // The machine's soundfont as the namespace sees it, under dir/real.
  const fs::path rel = font.lexically_relative(sounds);
  const fs::path real_font = !rel.empty() && *rel.begin() != ".." ? dir / "real" / rel : font;
  std::ofstream(dir / "noise.sf2", std::ios::binary) << std::string("RIFF\x04\0\0\0sfbk", 12);
  const std::string missing = ": No such file or directory";
  const struct {
    const char *name;
    const char *sf2, *sf3;  // what each link names: "font", "noise" or none
    bool heard;
    std::string said;
  } cases[] = {
      {"both", "font", "font", true, ""},
      {"sf2 alone", "font", nullptr, true, ""},
      {"sf3 alone", nullptr, "font", true, ""},
      {"sf2 unusable", "noise", "font", true, ""},
      {"neither", nullptr, nullptr, false,
       std::string("krambolo: MIDI is silent: cannot read soundfont ") + DefaultSoundfonts[0] +
           missing + "; cannot read soundfont " + DefaultSoundfonts[1] + missing + "\n"},
      {"neither usable", "noise", "noise", false,
       std::string("krambolo: MIDI is silent: cannot read soundfont ") + DefaultSoundfonts[0] +
           ": not a usable soundfont; cannot read soundfont " + DefaultSoundfonts[1] +
           ": not a usable soundfont\n"},
  };
  std::string heard;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path ours = dir / "sounds";
    fs::remove_all(ours);
    fs::create_directories(ours);
    fs::create_directories(dir / "real");
    for (const char *link : DefaultSoundfonts) {
      const char *what = link == DefaultSoundfonts[0] ? c.sf2 : c.sf3;
      const fs::path place = ours / fs::path(link).lexically_relative(sounds);
      fs::create_directories(place.parent_path());
      if (what)
        fs::create_symlink(std::string(what) == "font" ? real_font : dir / "noise.sf2", place);
    }
    fs::remove(dir / "o.wav");
    // Where no mount namespace can be made (a container's root lacks
    // CAP_SYS_ADMIN) or nothing mounted, the program never runs and no
    // mark is left.
    const fs::path mark = dir / "mounted";
    fs::remove(mark);
    const std::string script = "mount --bind '" + sounds.string() + "' '" +
                               (dir / "real").string() + "' && mount --bind '" + ours.string() +
                               "' '" + sounds.string() + "' && : > '" + mark.string() +
                               "' && exec \"$@\"";
    // The MPU-401 and the title's song: only General MIDI can be heard.
    const pid_t pid =
        spawn({"unshare", "-m", "sh", "-c", script, "sh", KRAMBOLO_BINARY, "--headless", "--keys",
               setup_keys(0, 2, 0) + " 2500:q", "--wav", (dir / "o.wav").string()},
              {}, dir.string(), (dir / "err").string());
    const int code = wait_exit(pid, 60000);
    if (!fs::exists(mark)) GTEST_SKIP() << "no mount namespace here: " << read_text(dir / "err");
    EXPECT_EQ(code, 1);
    EXPECT_EQ(read_text(dir / "err"), c.said);
    const std::string wav = read_text(dir / "o.wav");
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(std::any_of(wav.begin() + 44, wav.end(), [](char b) { return b != 0; }), c.heard);
    // One font plays the same, at the same gain, whichever link led to it.
    if (c.heard && heard.empty()) heard = wav;
    if (c.heard) {
      EXPECT_TRUE(wav == heard) << "another sound than the first case's";
    }
  }
}

}  // namespace
