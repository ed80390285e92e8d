#include "targets/dos/dosbox_machine.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "support/process.h"

namespace fs = std::filesystem;

namespace {

// DOSBox reads keys by their SDL 1.2 key symbols with usescancodes=false.
// Only what the tests press is bound: the keys of the game, Ctrl for Ctrl-C,
// and F9, F10, F11 for the raw OPL capture, the raw MIDI capture and the
// screenshot (their usual Ctrl+Alt combinations do not come through xdotool
// reliably).
std::string key_map() {
  std::ostringstream map;
  const std::pair<const char *, int> named[] = {{"esc", 27},   {"enter", 13},  {"space", 32},
                                                {"up", 273},   {"down", 274},  {"right", 275},
                                                {"left", 276}, {"lctrl", 306}, {"lshift", 304}};
  for (const auto &[name, sym] : named) map << "key_" << name << " \"key " << sym << "\"\n";
  for (char c = 'a'; c <= 'z'; ++c) map << "key_" << c << " \"key " << int(c) << "\"\n";
  map << "hand_caprawopl \"key 290\"\n"
      << "hand_caprawmidi \"key 291\"\n"
      << "hand_scrshot \"key 292\"\n";
  return map.str();
}

// The machine of data/dosbox.conf and what the tests add after it (a later
// line wins): a window of the bare 320x200 picture, every frame drawn, that
// takes keys by symbol; captures into the test's folder; sound on for the
// OPL capture; the cycles a benchmark asks for. The drive and RUN.BAT come
// as -c commands.
std::string configuration(const fs::path &dir, int cycles) {
  std::ostringstream conf;
  conf << read_text(KRAMBOLO_DOSBOX_CONF) << "\n"
       << "[sdl]\nfullscreen=false\noutput=surface\nusescancodes=false\nmapperfile="
       << (dir / "keys.map").string() << "\n"
       << "[dosbox]\ncaptures=" << (dir / "captures").string() << "\n"
       << "[render]\nframeskip=0\naspect=false\nscaler=none\n"
       << "[mixer]\nnosound=false\n";
  if (cycles > 0) conf << "[cpu]\ncycles=fixed " << cycles << "\n";
  conf << "[autoexec]\n";
  return conf.str();
}

// Runs the program `runs` times; RUNn.TXT says "code 0", "code 1" or
// "code other" for run n, and D:\OUTn.TXT holds what it printed.
// The errorlevels go to drive C whichever drive the program runs from; what
// the program prints goes to a drive of its own, which a full or
// write-protected drive C or A leaves alone.
std::string batch_file(int runs, bool tick_probe, bool from_a) {
  std::ostringstream bat;
  bat << "@echo off\r\n";
  if (from_a) bat << "A:\r\n";
  for (int n = 1; n <= runs; ++n) {
    // The pauses let the test start DOSBox's OPL capture before the first
    // probe and stop it after the second.
    if (tick_probe && n == 1) bat << "pause > nul\r\nC:\\TICKS.COM\r\n";
    bat << "KRAMBOLO.COM > D:\\OUT" << n << ".TXT\r\n"
        << "if errorlevel 2 goto other" << n << "\r\n"
        << "if errorlevel 1 goto one" << n << "\r\n"
        << "echo code 0 > C:\\RUN" << n << ".TXT\r\n"
        << "goto done" << n << "\r\n"
        << ":one" << n << "\r\n"
        << "echo code 1 > C:\\RUN" << n << ".TXT\r\n"
        << "goto done" << n << "\r\n"
        << ":other" << n << "\r\n"
        << "echo code other > C:\\RUN" << n << ".TXT\r\n"
        << ":done" << n << "\r\n";
    // After the errorlevel is noted, which the probe's own would replace.
    if (tick_probe && n == 1) bat << "C:\\TICKS.COM\r\npause > nul\r\n";
  }
  // DOSBox ran this from its own start-up batch, which does not go on
  // after it, so the exit must come from here.
  bat << "exit\r\n";
  return bat.str();
}

void write_file(const fs::path &path, const std::string &text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string lower(std::string s) {
  for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The file of that name in folder, in whatever case DOS gave it.
std::optional<fs::path> file_in(const fs::path &folder, const std::string &name) {
  for (const auto &e : fs::directory_iterator(folder))
    if (lower(e.path().filename().string()) == lower(name)) return e.path();
  return std::nullopt;
}

}  // namespace

bool program_writes_dac(int i) {
  return (i >= 0 && i <= 6) || (i >= 8 && i <= 11) || (i >= 16 && i <= 79) ||
         (i >= 81 && i <= 144) || (i >= 146 && i <= 211);
}

bool same_written_palette(const Picture &a, const Picture &b) {
  for (int i = 0; i < 256; ++i)
    if (program_writes_dac(i) && (a.rgb(i) >> 2 & 0x3F3F3F) != (b.rgb(i) >> 2 & 0x3F3F3F))
      return false;
  return true;
}

DosBoxMachine::DosBoxMachine(const std::string &display, const DosBoxOptions &options)
    : display_(display),
      options_(options),
      folder_("krambolo-dosbox"),
      dir_(folder_.path()),
      drive_(dir_ / "c") {
  fs::create_directories(drive_);
  fs::create_directories(dir_ / "out");
  fs::create_directories(dir_ / "captures");
  if (options_.program.empty()) options_.program = KRAMBOLO_COM;
  fs::copy_file(options_.program, drive_ / "KRAMBOLO.COM");
  const bool from_a = !options_.floppy_image.empty() || !options_.floppy_folder.empty();
  write_file(drive_ / "RUN.BAT", batch_file(options_.runs, !options_.tick_probe.empty(), from_a));
  if (!options_.tick_probe.empty()) fs::copy_file(options_.tick_probe, drive_ / "TICKS.COM");
  write_file(dir_ / "dosbox.conf", configuration(dir_, options_.cycles));
  write_file(dir_ / "keys.map", key_map());
}

DosBoxMachine::~DosBoxMachine() {
  if (running()) {
    kill(pid_, SIGTERM);
    wait_exit(pid_, 5000);
  }
}

bool DosBoxMachine::start() {
  // stdbuf: DOSBox's messages reach its log as they come, so a test that
  // fails can show them.
  std::vector<std::string> args = {"stdbuf",
                                   "-oL",
                                   "dosbox",
                                   "-conf",
                                   (dir_ / "dosbox.conf").string(),
                                   "-c",
                                   "mount c " + drive_.string(),
                                   "-c",
                                   "mount d " + (dir_ / "out").string()};
  if (!options_.floppy_image.empty())
    args.insert(args.end(), {"-c", "imgmount a " + options_.floppy_image + " -t floppy"});
  if (!options_.floppy_folder.empty())
    args.insert(args.end(), {"-c", "mount a " + options_.floppy_folder + " -t floppy"});
  args.insert(args.end(), {"-c", "c:", "-c", "RUN.BAT"});
  pid_ = spawn(args,
               {"DISPLAY=" + display_, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                "HOME=" + dir_.string()},
               dir_.string(), (dir_ / "dosbox.log").string());
  window_ = window_of(display_, pid_, LongWaitMs);
  return !window_.empty();
}

bool DosBoxMachine::running() {
  if (pid_ <= 0) return false;
  if (waitpid(pid_, nullptr, WNOHANG) == 0) return true;
  pid_ = 0;
  return false;
}

// SDL may replace DOSBox's window when the video mode changes size, so the
// window is looked up afresh for every batch of keys.
void DosBoxMachine::keys(const std::string &names, int pause_ms) {
  const std::string current = window_of(display_, pid_, 0);
  if (!current.empty()) window_ = current;
  std::istringstream in(names);
  std::string key;
  while (in >> key) {
    // One xdotool, so the X server takes the focus before the key. While
    // SDL still sets the window up, a key may find it gone: a lost
    // screenshot key is sent again by the waits that need it.
    run_shell("DISPLAY=" + display_ + " xdotool windowfocus " + window_ + " key " + key +
              " 2>/dev/null");
    sleep_ms(pause_ms);
  }
}

// DOSBox names each file after the running program (the shell's own are
// "dosbox_NNN.png"), so any new picture counts.
//
// Only while the window shows the program's 320x200 mode: in a change of
// mode (DOS starting, the program setting its mode) DOSBox's picture can be
// 0 wide for a moment, and a screenshot then is a PNG that libpng refuses
// ("Invalid IHDR data"), on which DOSBox aborts (seen on a loaded machine).
std::optional<Picture> DosBoxMachine::screenshot() {
  if (!running()) return std::nullopt;
  const std::string current = window_of(display_, pid_, 0);
  if (!current.empty()) window_ = current;
  const std::string size = output_of("DISPLAY=" + display_ + " xdotool getwindowgeometry --shell " +
                                     window_ + " 2>/dev/null | grep -E '^(WIDTH|HEIGHT)='");
  if (size != "WIDTH=320\nHEIGHT=200") return std::nullopt;
  keys("F11", 0);
  for (int i = 0; i < 400 && running(); ++i) {
    for (const auto &e : fs::directory_iterator(dir_ / "captures")) {
      if (e.path().extension() != ".png" || shots_seen_.count(e.path().filename())) continue;
      // Read once DOSBox has finished writing it: the file ends in IEND.
      const std::string bytes = read_text(e.path());
      if (bytes.size() > 12 && bytes.compare(bytes.size() - 8, 4, "IEND") == 0) {
        shots_seen_.insert(e.path().filename());
        return read_png(e.path());
      }
    }
    sleep_ms(25);
  }
  return std::nullopt;
}

std::optional<Picture> DosBoxMachine::wait_for_picture(
    const std::function<bool(const Picture &)> &wanted, int timeout_ms) {
  for (int waited = 0; waited < timeout_ms && running(); waited += 200) {
    const std::optional<Picture> shot = screenshot();
    if (shot && wanted(*shot)) return shot;
    sleep_ms(200);
  }
  return std::nullopt;
}

std::optional<fs::path> DosBoxMachine::capture(const std::string &extension, int timeout_ms) const {
  for (int waited = 0; waited <= timeout_ms; waited += 50) {
    for (const auto &e : fs::directory_iterator(dir_ / "captures"))
      if (e.path().extension() == extension && fs::file_size(e.path()) > 0) return e.path();
    sleep_ms(50);
  }
  return std::nullopt;
}

int DosBoxMachine::exit_code(int run, int timeout_ms) const {
  const std::string name = "RUN" + std::to_string(run) + ".TXT";
  for (int waited = 0; waited <= timeout_ms; waited += 50) {
    if (const auto file = drive_file(name)) {
      const std::string text = read_text(*file);
      if (text.find("code 0") != std::string::npos) return 0;
      if (text.find("code 1") != std::string::npos) return 1;
      if (text.find("code other") != std::string::npos) return 2;
    }
    sleep_ms(50);
  }
  return -1;
}

bool DosBoxMachine::finished(int timeout_ms) {
  for (int waited = 0; waited <= timeout_ms; waited += 50) {
    if (!running()) return true;
    sleep_ms(50);
  }
  return false;
}

std::string DosBoxMachine::output(int run) const {
  const auto file = file_in(dir_ / "out", "OUT" + std::to_string(run) + ".TXT");
  return file ? read_text(*file) : "";
}

std::optional<fs::path> DosBoxMachine::drive_file(const std::string &name) const {
  return file_in(drive_, name);
}

std::string DosBoxMachine::log() const { return read_text(dir_ / "dosbox.log"); }
