// Each rendition of each song, played with the player's timing into the
// renderer, is music and not silence or noise at the rails: it sounds from
// start to end and never clips. The General MIDI rendition plays through each
// soundfont the package accepts, named by its file, so the one the machine
// ranks first (default-GM.sf2) decides nothing; a missing one is skipped.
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

Levels render_song(const SongTable &song, SongRendition rendition, const char *soundfont) {
  SoundRendererConfig config;
  config.soundfont = soundfont;
  SoundRenderer r(config);
  if (!r.midi_ready() && rendition == RenditionMidi) ADD_FAILURE() << r.midi_error();
  if (rendition == RenditionOpl2) r.sound_event({0, TargetOplAdlib, 0x01, 0x20});  // waveforms on
  const SongStream &s = song.entry[rendition];
  uint32_t ms = queue_pass(r, s, rendition == RenditionOpl2 ? TargetOplAdlib : TargetMidi);
  std::vector<int16_t> out(size_t{ms} * SampleRate / 1000 * 2);
  r.render(out.data(), out.size() / 2);
  return measure(out);
}

bool readable(const char *path) {
  std::FILE *f = std::fopen(path, "rb");
  if (f) std::fclose(f);
  return f != nullptr;
}

struct RenderCase {
  const char *name;
  const SongTable *song;
  SongRendition rendition;
  const char *soundfont;  // for the MIDI rendition: the file, and its package
  const char *package;
};
// Test output names the case rather than dumping its bytes.
void PrintTo(const RenderCase &c, std::ostream *out) { *out << c.name; }

class SongRender : public ::testing::TestWithParam<RenderCase> {};

TEST_P(SongRender, SoundsThroughoutWithoutClipping) {
  const RenderCase &c = GetParam();
  if (c.soundfont && !readable(c.soundfont))
    GTEST_SKIP() << "no " << c.soundfont << " here (Debian's " << c.package << ")";
  Levels l = render_song(*c.song, c.rendition, c.soundfont);
  EXPECT_GT(l.rms_db, -30.0);
  EXPECT_LT(l.rms_db, -12.0);
  EXPECT_GT(l.quietest_window_db, -40.0) << "a silent gap";
  EXPECT_LT(l.peak, 32767) << "clipped";
}

#define SF2 "/usr/share/sounds/sf2/"
#define SF3 "/usr/share/sounds/sf3/"
#define MIDI(song, name, file, package) \
  { #song "_midi_" name, &song_##song, RenditionMidi, file, package }
#define EVERY_SOUNDFONT(song)                                                    \
  MIDI(song, "TimGM6mb", SF2 "TimGM6mb.sf2", "timgm6mb-soundfont"),              \
      MIDI(song, "FluidR3_GM", SF2 "FluidR3_GM.sf2", "fluid-soundfont-gm"),      \
      MIDI(song, "MuseScore_General", SF3 "MuseScore_General_Full.sf3",          \
           "musescore-general-soundfont"),                                       \
      MIDI(song, "MuseScore_General_Lite", SF3 "MuseScore_General_Lite.sf3",     \
           "musescore-general-soundfont-small"),                                 \
      MIDI(song, "MuseScore_General_Lossless", SF2 "MuseScore_General_Full.sf2", \
           "musescore-general-soundfont-lossless"),                              \
      MIDI(song, "OPL3_FM", SF2 "OPL-3_FM_128M.sf2", "opl3-soundfont")

const RenderCase Renders[] = {
    {"A_opl", &song_a, RenditionOpl2, nullptr, nullptr},
    {"B_opl", &song_b, RenditionOpl2, nullptr, nullptr},
    EVERY_SOUNDFONT(a),
    EVERY_SOUNDFONT(b),
};

INSTANTIATE_TEST_SUITE_P(Songs, SongRender, ::testing::ValuesIn(Renders),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
