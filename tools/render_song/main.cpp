// render_song A|B opl|midi OUT.wav [passes]: plays passes (default 1) of a
// song through the game's MusicPlayer on the virtual PC and writes what the
// renderer makes of it, from the song's first tick to the end of its last
// pass, so the file loops as the game does.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "song_session.h"
#include "virtual_pc/sound_renderer.h"
#include "wav_file.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: render_song A|B opl|midi OUT.wav [passes]\n");
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 4 || argc > 5) return usage();
  const SongTable *song = std::strcmp(argv[1], "A") == 0   ? &song_a
                          : std::strcmp(argv[1], "B") == 0 ? &song_b
                                                           : nullptr;
  const bool opl = std::strcmp(argv[2], "opl") == 0;
  if (!song || (!opl && std::strcmp(argv[2], "midi") != 0)) return usage();
  const int passes = argc == 5 ? std::atoi(argv[4]) : 1;
  if (passes < 1) return usage();

  SoundRenderer renderer;
  if (!opl && !renderer.midi_ready()) {
    std::fprintf(stderr, "render_song: %s\n", renderer.midi_error());
    return 1;
  }
  SongMachine machine({}, renderer);
  std::vector<int16_t> samples;
  auto render_to = [&](uint64_t time_us) {
    const uint64_t target = frame_of(time_us);
    const size_t old = samples.size();
    if (target <= renderer.frames_rendered()) return;
    samples.resize(old + (target - renderer.frames_rendered()) * 2);
    renderer.render(samples.data() + old, (samples.size() - old) / 2);
  };
  const SongRun run =
      play_song(machine, *song, opl ? RenditionOpl2 : RenditionMidi, passes, render_to);
  render_to(run.end_us);
  // Everything before the first tick (the device's reset and set-up) was
  // rendered, so the chip or synthesiser is in its true state, and is dropped.
  const size_t skip = static_cast<size_t>(frame_of(run.start_us) * 2);
  samples.erase(samples.begin(), samples.begin() + skip);
  samples.resize(static_cast<size_t>((frame_of(run.end_us) - frame_of(run.start_us)) * 2));

  if (!write_wav(argv[3], samples)) {
    std::fprintf(stderr, "render_song: cannot write %s\n", argv[3]);
    return 1;
  }
  std::printf("%s %s: %d pass(es), %.3f s\n", argv[1], argv[2], passes,
              (run.end_us - run.start_us) / 1e6);
  return 0;
}
