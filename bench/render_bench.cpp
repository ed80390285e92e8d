// The renderer on one pass of each song in each rendition, as the game plays
// it: the player's port traffic is captured once on a virtual PC, then each
// iteration renders it again. realtime_x is audio time over CPU time
// (goals: OPL-2 at least 100, General MIDI at least 30).
#include <benchmark/benchmark.h>

#include <vector>

#include "../tools/render_song/song_session.h"
#include "virtual_pc/sound_renderer.h"

namespace {

struct Capture : SoundEventSink {
  std::vector<SoundEvent> events;
  void sound_event(const SoundEvent &event) override { events.push_back(event); }
};

void render_pass(benchmark::State &state, const SongTable &song, SongRendition rendition) {
  Capture capture;
  SongMachine machine({}, capture);
  const SongRun run = play_song(machine, song, rendition, 1, [](uint64_t) {});
  // Iteration k replays the capture k periods later on the same renderer (a
  // new one would load the soundfont each time). 125 us is 6 frames exactly,
  // so every iteration renders the same frames.
  const uint64_t period_us = (run.end_us + 124) / 125 * 125;
  const uint64_t period_frames = period_us * 6 / 125;
  SoundRenderer renderer;
  if (rendition == RenditionMidi && !renderer.midi_ready()) {
    state.SkipWithError(renderer.midi_error());
    return;
  }
  std::vector<int16_t> buffer(480 * 2);
  uint64_t offset_us = 0;
  for (auto _ : state) {
    for (SoundEvent e : capture.events) {
      e.time_us += offset_us;
      renderer.sound_event(e);
    }
    offset_us += period_us;
    const uint64_t end = renderer.frames_rendered() + period_frames;
    // The desktop's audio callback asks for about 10 ms at a time.
    while (renderer.frames_rendered() < end)
      renderer.render(buffer.data(), std::min<uint64_t>(480, end - renderer.frames_rendered()));
    benchmark::DoNotOptimize(buffer.data());
  }
  state.counters["realtime_x"] = benchmark::Counter(double(period_frames) / SampleRate,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK_CAPTURE(render_pass, song_a_opl2, song_a, RenditionOpl2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(render_pass, song_b_opl2, song_b, RenditionOpl2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(render_pass, song_a_midi, song_a, RenditionMidi)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(render_pass, song_b_midi, song_b, RenditionMidi)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
