// Each rendition of each song, played with the player's timing into the
// renderer, is music and not silence or noise at the rails: it sounds from
// start to end and never clips.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "audio/song_table.h"
#include "virtual_pc/sound_renderer.h"

namespace {

constexpr uint32_t TickMs = 10;

// Feeds one pass to the renderer as the player would send it: a tick every
// 10 ms, a wait of n ms due n ms after the clock that read it, and the data
// bytes of a burst 40 us apart, as the chip's write delays space them.
uint32_t queue_pass(SoundRenderer &r, const SongStream &s, SoundTarget target) {
  uint32_t clock = 0, due = 0;
  uint16_t at = 0;
  bool wrapped = false;
  bool latch = false;
  uint8_t reg = 0;
  while (!wrapped) {
    clock += TickMs;
    uint64_t t = uint64_t{clock} * 1000;
    while (!wrapped && due < clock) {
      uint8_t b = s.stream[at++];
      if (b == 0xFF) {
        due = clock + s.stream[at++];
      } else if (target == TargetMidi) {
        r.sound_event({t, TargetMidi, b, 0});
        t += 40;
      } else if (latch) {
        r.sound_event({t, target, reg, b});
        t += 40;
        latch = false;
      } else {
        reg = b;
        latch = true;
      }
      wrapped = at == s.length;
    }
  }
  return clock + TickMs;
}

struct Levels {
  double rms_db;
  double quietest_window_db;  // half-second windows
  int peak;
};

Levels measure(const std::vector<int16_t> &stereo) {
  const size_t window = SampleRate / 2;
  double total = 0, quietest = 0;
  bool first = true;
  int peak = 0;
  const size_t frames = stereo.size() / 2;
  for (size_t w = 0; w + window <= frames; w += window) {
    double sum = 0;
    for (size_t i = w * 2; i < (w + window) * 2; ++i) {
      sum += double(stereo[i]) * stereo[i];
      peak = std::max(peak, std::abs(int{stereo[i]}));
    }
    total += sum;
    double db = 10 * std::log10(sum / (window * 2) / (32768.0 * 32768.0) + 1e-12);
    if (first || db < quietest) quietest = db;
    first = false;
  }
  return {10 * std::log10(total / stereo.size() / (32768.0 * 32768.0) + 1e-12), quietest, peak};
}

Levels render_song(const SongTable &song, SongRendition rendition) {
  SoundRenderer r;
  if (rendition == RenditionOpl2) r.sound_event({0, TargetOplAdlib, 0x01, 0x20});  // waveforms on
  const SongStream &s = song.entry[rendition];
  uint32_t ms = queue_pass(r, s, rendition == RenditionOpl2 ? TargetOplAdlib : TargetMidi);
  std::vector<int16_t> out(size_t{ms} * SampleRate / 1000 * 2);
  r.render(out.data(), out.size() / 2);
  return measure(out);
}

bool have_default_soundfont() {
  std::FILE *f = std::fopen(DefaultSoundfont, "rb");
  if (f) std::fclose(f);
  return f != nullptr;
}

struct RenderCase {
  const char *name;
  const SongTable *song;
  SongRendition rendition;
};
// Test output names the case rather than dumping its bytes.
void PrintTo(const RenderCase &c, std::ostream *out) { *out << c.name; }

class SongRender : public ::testing::TestWithParam<RenderCase> {};

TEST_P(SongRender, SoundsThroughoutWithoutClipping) {
  if (GetParam().rendition == RenditionMidi && !have_default_soundfont())
    GTEST_SKIP() << "no soundfont at " << DefaultSoundfont;
  Levels l = render_song(*GetParam().song, GetParam().rendition);
  EXPECT_GT(l.rms_db, -30.0);
  EXPECT_LT(l.rms_db, -12.0);
  EXPECT_GT(l.quietest_window_db, -40.0) << "a silent gap";
  EXPECT_LT(l.peak, 32767) << "clipped";
}

const RenderCase Renders[] = {
    {"A_opl", &song_a, RenditionOpl2},
    {"A_midi", &song_a, RenditionMidi},
    {"B_opl", &song_b, RenditionOpl2},
    {"B_midi", &song_b, RenditionMidi},
};

INSTANTIATE_TEST_SUITE_P(Songs, SongRender, ::testing::ValuesIn(Renders),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
