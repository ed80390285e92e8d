// Runs the DOS program in DOSBox for its benchmarks (bench/README.md):
//
//   dos_bench passes [GAME_SECONDS [CYCLES [SPEED]]]
//                                     passes per second of the title screen
//                                     and the game, at each machine speed
//                                     (0 Fast, 1 Medium, 2 Slow), on a
//                                     386SX-class, 386-class and 486-class
//                                     DOSBox
//   dos_bench cpu [SECONDS]           CPU time: DOSBox against the desktop
//                                     target for the same game, and DOSBox
//                                     at the setup menu and in the pause,
//                                     halting at idle or spinning
//
// Both play a piece every 1.5 s, each moved to one of eight places and
// dropped.
//
// The timings are the machines' own: a pass count comes from the probe in
// KRAMBENC.COM, CPU time from /proc.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/headless_run.h"
#include "support/process.h"
#include "targets/dos/dosbox_machine.h"

namespace {

constexpr int Cycles386Sx = 3000;  // a 386SX-16, the slowest that runs it
constexpr int Cycles386 = 8000;
constexpr int Cycles486 = 26000;
const char *const Speeds[3] = {"Fast (486+)", "Medium (386)", "Slow (286)"};

double cpu_seconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string field;
  unsigned long long user = 0, system = 0;
  for (int i = 1; stat >> field; ++i) {
    if (i == 14) user = std::stoull(field);
    if (i == 15) {
      system = std::stoull(field);
      break;
    }
  }
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

bool wait_for_setup_menu(DosBoxMachine &dos) {
  HeadlessRun run;
  run.run({"--until", "500", "--shot", "1:menu.png"});
  const Picture menu = read_png(run.file("menu.png"));
  return dos.wait_for_picture([&](const Picture &p) { return p.pixels == menu.pixels; })
      .has_value();
}

// Speed by its number of Down presses; OPL-2 on the Adlib card (DOSBox's
// BIOS lists LPT1, so the options step comes up).
std::string setup_keys(int speed) {
  std::string keys;
  for (int i = 0; i < speed; ++i) keys += "Down ";
  return keys + "Return Down Return Return y";
}

std::unique_ptr<DosBoxMachine> started(XvfbServer &x, const char *program, int cycles) {
  DosBoxOptions options;
  options.program = program;
  options.cycles = cycles;
  auto dos = std::make_unique<DosBoxMachine>(x.display(), options);
  if (!dos->start() || !wait_for_setup_menu(*dos)) {
    std::fprintf(stderr, "dos_bench: DOSBox did not reach the setup menu\n%s", dos->log().c_str());
    std::exit(1);
  }
  return dos;
}

// The keys of the i-th piece: moved to one of eight places across the
// well, then dropped. Spread out so, the well fills slowly: at a piece every
// 1.5 s it takes minutes, and squares form and clear on the way.
std::string piece_keys(int i) {
  const int place = (i * 5) % 8;  // 0, 5, 2, 7, 4, 1, 6, 3
  const int moves = 2 * place - 7;
  std::string keys;
  for (int k = 0; k < (moves < 0 ? -moves : moves); ++k) keys += moves < 0 ? "Left " : "Right ";
  return keys + "space";
}

// A piece every 1.5 s for the given time, so the board keeps changing.
void play(DosBoxMachine &dos, int seconds) {
  for (int i = 0; i * 1500 < seconds * 1000; ++i) {
    dos.keys(piece_keys(i), 40);
    sleep_ms(1500 - 40 * 8);
  }
}

// Every machine class and speed, or only the ones asked for.
int passes(XvfbServer &x, int game_seconds, int only_cycles, int only_speed) {
  std::printf(
      "| DOSBox cycles | machine speed | title passes/s | game passes/s | slowest game second "
      "| game passes over a frame | stack bytes | timer interrupt, cycles |\n"
      "|---|---|---|---|---|---|---|---|\n");
  std::fflush(stdout);  // before a child process inherits the buffer
  for (int cycles : {Cycles386Sx, Cycles386, Cycles486}) {
    for (int speed = 0; speed < 3; ++speed) {
      if ((only_cycles && cycles != only_cycles) || (only_speed >= 0 && speed != only_speed))
        continue;
      auto dos = started(x, KRAMBOLO_BENCH_COM, cycles);
      dos->keys(setup_keys(speed));
      sleep_ms(8000);  // the title screen
      dos->keys("space");
      play(*dos, game_seconds);
      // Ctrl-C ends the game as a confirmed quit, without the dialog's
      // drawing in the last seconds counted.
      dos->keys("ctrl+c");
      if (dos->exit_code(1) != 0 || !dos->drive_file("KRAMPASS.TXT")) {
        std::fprintf(stderr, "dos_bench: the run did not end as planned\n%s", dos->log().c_str());
        return 1;
      }
      std::istringstream in(read_text(*dos->drive_file("KRAMPASS.TXT")));
      std::string word;
      double title = 0, game = 0, title_s = 1, game_s = 1, slowest = 0, missed = 0, stack = 0,
             spin = 0;
      while (in >> word) {
        if (word == "title") in >> title >> title_s;
        if (word == "game") in >> game >> game_s;
        if (word == "game_slowest") in >> slowest;
        if (word == "game_long_passes") in >> missed;
        if (word == "stack") in >> stack;
        if (word == "spin") in >> spin;
      }
      // A second's cycles less the loop's three a turn, over its 1000
      // interrupts (DOSBox counts an instruction as a cycle).
      const double handler = (cycles * 1000.0 - 3 * spin) / 1000.0;
      std::printf("| %d | %s | %.1f | %.1f | %.0f | %.0f | %.0f | %.1f |\n", cycles, Speeds[speed],
                  title / (title_s > 0 ? title_s : 1), game / (game_s > 0 ? game_s : 1), slowest,
                  missed, stack, handler);
      std::fflush(stdout);
    }
  }
  return 0;
}

// CPU seconds a process takes over `seconds` while `during` runs.
template <typename During>
double cpu_over(pid_t pid, During during) {
  const double before = cpu_seconds(pid);
  during();
  return cpu_seconds(pid) - before;
}

// The game screen's top rows, as the headless target draws them.
bool wait_for_game(DosBoxMachine &dos) {
  HeadlessRun run;
  run.run({"--keys", "100:Enter 200:Enter 300:y 1000:Space", "--until", "2500", "--shot",
           "2000:game.png"});
  const Picture game = read_png(run.file("game.png"));
  return dos
      .wait_for_picture([&](const Picture &p) {
        return std::equal(p.pixels.begin(), p.pixels.begin() + 20 * 320, game.pixels.begin());
      })
      .has_value();
}

int cpu(XvfbServer &x, int seconds) {
  // The same game in DOSBox and on the desktop, side by side: OPL-2 music,
  // a piece dropped every 1.5 s.
  auto dos = started(x, KRAMBOLO_COM, Cycles486);
  // With a folder of its own, which takes the high score.
  HeadlessRun desktop_folder;
  const pid_t desktop = spawn({KRAMBOLO_BINARY, "--scale", "2"},
                              {"DISPLAY=" + x.display(), "SDL_AUDIODRIVER=dummy",
                               "XDG_DATA_HOME=" + desktop_folder.dir().string()},
                              desktop_folder.dir().string(), "");
  std::string window;
  for (int i = 0; i < 400 && window.empty(); ++i) {
    window = output_of("DISPLAY=" + x.display() +
                       " xdotool search --onlyvisible --name '^Krambolo$' 2>/dev/null | head -n 1");
    if (window.empty()) sleep_ms(50);
  }
  // The desktop has no parallel port, so OPL-2 needs no options step.
  const auto desktop_keys = [&](const std::string &keys) {
    run_shell("DISPLAY=" + x.display() + " xdotool key --window " + window + " --delay 40 " + keys +
              " 2>/dev/null");
  };
  dos->keys(setup_keys(0));
  desktop_keys("Return Down Return y");  // no parallel port: no options step
  sleep_ms(2000);
  dos->keys("space");
  desktop_keys("space");
  if (window.empty() || !wait_for_game(*dos)) {
    std::fprintf(stderr, "dos_bench: the games did not start\n");
    return 1;
  }
  const double dos_before = cpu_seconds(dos->pid()), desktop_before = cpu_seconds(desktop);
  for (int i = 0; i * 1500 < seconds * 1000; ++i) {
    dos->keys(piece_keys(i), 0);
    desktop_keys(piece_keys(i));
    sleep_ms(1500 - 2 * 40 * 8);
  }
  if (waitpid(desktop, nullptr, WNOHANG) != 0 || dos->drive_file("RUN1.TXT")) {
    std::fprintf(stderr, "dos_bench: a game ended before the measurement did\n");
    return 1;
  }
  std::printf("the same game for %d s: DOSBox %.2f CPU s, the desktop target %.2f CPU s\n", seconds,
              cpu_seconds(dos->pid()) - dos_before, cpu_seconds(desktop) - desktop_before);
  std::fflush(stdout);
  dos.reset();
  kill(desktop, SIGTERM);
  wait_exit(desktop, 5000);

  // The waiting loops, halting or spinning.
  const int wait_seconds = seconds / 3 > 5 ? seconds / 3 : 5;
  for (const char *program : {KRAMBOLO_BENCH_COM, KRAMBOLO_BUSY_COM}) {
    auto machine = started(x, program, Cycles486);
    const double menu = cpu_over(machine->pid(), [&] { sleep_ms(wait_seconds * 1000); });
    machine->keys(setup_keys(0));
    sleep_ms(2000);
    machine->keys("space");
    if (!wait_for_game(*machine)) {
      std::fprintf(stderr, "dos_bench: the game did not start\n");
      return 1;
    }
    machine->keys("p");
    const double pause = cpu_over(machine->pid(), [&] { sleep_ms(wait_seconds * 1000); });
    std::printf("%s, %d s each: the setup menu %.2f CPU s, the pause %.2f CPU s\n",
                program == std::string(KRAMBOLO_BENCH_COM) ? "halting at idle" : "spinning",
                wait_seconds, menu, pause);
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 0;
  XvfbServer x;
  if (x.display().empty()) {
    std::fprintf(stderr, "dos_bench: no Xvfb\n");
    return 1;
  }
  if (what == "passes")
    return passes(x, seconds > 0 ? seconds : 20, argc > 3 ? std::atoi(argv[3]) : 0,
                  argc > 4 ? std::atoi(argv[4]) : -1);
  if (what == "cpu") return cpu(x, seconds > 0 ? seconds : 60);
  std::fprintf(stderr, "usage: dos_bench passes [GAME_SECONDS [CYCLES [SPEED]]] | cpu [SECONDS]\n");
  return 2;
}
