#include "virtual_pc/sound_renderer.h"

#include <adplug/nemuopl.h>
#include <fcntl.h>
#include <fluidsynth.h>
#include <glib.h>
#include <omp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "virtual_pc/midi_parser.h"
#include "virtual_pc/soundfont_level.h"

namespace {
constexpr int Chips = 3;
// Frames rendered per call into the synthesisers: small enough for the
// scratch buffers to stay in cache, large enough to keep the calls cheap.
constexpr size_t Chunk = 512;

// FluidSynth prints its errors and warnings itself, several lines for one
// soundfont that does not load; the renderer's one line (midi_error) is
// what the player reads. Its log functions are the process's, and FluidSynth
// has no other user here.
void quiet_synthesiser() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
      fluid_set_log_function(level, nullptr, nullptr);
  });
}

void ignore_glib_log(const gchar *, GLogLevelFlags, const gchar *, gpointer) {}

int16_t saturate(int32_t v) {
  return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}
}  // namespace

struct SoundRenderer::Impl {
  std::unique_ptr<CNemuopl> chip[Chips];
  // A chip nobody has written to is silent, and the emulator costs about a
  // fiftieth of real time per chip: only chips in use are run.
  bool chip_active[Chips] = {false, false, false};

  fluid_settings_t *settings = nullptr;
  fluid_synth_t *synth = nullptr;
  bool synth_failed = false;
  std::string error;
  // The synthesiser runs from its first MIDI event on; before that it would
  // render silence at a real cost. FluidSynth starts what it is told at the
  // next of its own 64-frame blocks, counted from that first event: MIDI is
  // exact to 1.3 ms, and the same whatever buffer sizes render is given.
  bool midi_active = false;
  MidiParser parser;

  std::deque<SoundEvent> queue;
  uint64_t frames = 0;

  int32_t mix[Chunk * 2];
  int16_t opl[Chunk * 2];
  float left[Chunk];
  float right[Chunk];

  void open_midi(const SoundRendererConfig &config);
  // True when the soundfont at path is loaded; else false with the reason.
  bool load(const char *path, bool effects);
  void apply(const SoundEvent &event);
  void apply_midi(const MidiMessage &m);
  void render_span(int16_t *out, size_t frames);
};

void SoundRenderer::Impl::open_midi(const SoundRendererConfig &config) {
  if (!config.builtin_midi) {
    error = "MIDI goes to an outside synthesiser";
    return;
  }
  quiet_synthesiser();
  if (config.soundfont) {
    load(config.soundfont, config.effects);
  } else {
    // None of the links loading is said as one line of each one's reason.
    std::string reasons;
    for (const char *path : DefaultSoundfonts) {
      if (load(path, config.effects) || synth_failed) break;
      reasons += (reasons.empty() ? "" : "; ") + error;
    }
    if (!error.empty() && !synth_failed) error = reasons;
  }
  // midi_ready() is whether a synthesiser stands; one without a soundfont
  // would only cost.
  if (!error.empty() && synth) {
    delete_fluid_synth(synth);
    synth = nullptr;
  }
}

bool SoundRenderer::Impl::load(const char *path, bool effects) {
  // Checked here so that a missing file gives one clear line; opened without
  // blocking, so that a FIFO never holds the run (or the desktop's loader
  // thread) up, and read by FluidSynth only when it is a regular file.
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = std::string("cannot read soundfont ") + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st;
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  if (!regular) {
    error = std::string("cannot read soundfont ") + path + ": not a regular file";
    return false;
  }
  if (!synth) {
    settings = new_fluid_settings();
    if (settings) {
      fluid_settings_setnum(settings, "synth.sample-rate", SampleRate);
      fluid_settings_setnum(settings, "synth.gain", MidiGain);
      // One thread owns a renderer; FluidSynth's locking would only cost.
      fluid_settings_setint(settings, "synth.threadsafe-api", 0);
      if (!effects) {
        fluid_settings_setint(settings, "synth.reverb.active", 0);
        fluid_settings_setint(settings, "synth.chorus.active", 0);
      }
      synth = new_fluid_synth(settings);
    }
    if (!synth) {
      synth_failed = true;
      error = "the MIDI synthesiser could not be started";
      return false;
    }
  }
  // FluidSynth spreads the sample loading over an OpenMP team as large as the
  // machine; the threads' start-up and spinning cost more than they gain (66
  // ms and 300 ms of CPU against 22 ms alone on 15 cores). The setting is
  // the calling thread's and is put back at once.
  const int threads = omp_get_max_threads();
  omp_set_num_threads(1);
  // A file that is no soundfont goes on from FluidSynth's own loader to the
  // DLS one of libinstpatch, which fails it with a GLib critical of its
  // own; the file's one line says it all.
  const GLogFunc glib_log = g_log_set_default_handler(ignore_glib_log, nullptr);
  const int loaded = fluid_synth_sfload(synth, path, 1);
  g_log_set_default_handler(glib_log, nullptr);
  omp_set_num_threads(threads);
  if (loaded == FLUID_FAILED) {
    error = std::string("cannot read soundfont ") + path + ": not a usable soundfont";
    return false;
  }
  // The same notes play 6 dB louder with FluidR3_GM than with TimGM6mb,
  // and clipped at this gain.
  const double level = soundfont_level(fluid_synth_get_sfont_by_id(synth, loaded), SampleRate);
  if (level > ReferenceSoundfontLevel)
    fluid_synth_set_gain(synth, static_cast<float>(MidiGain * ReferenceSoundfontLevel / level));
  error.clear();
  return true;
}

void SoundRenderer::Impl::apply(const SoundEvent &event) {
  if (event.target < Chips) {
    // The emulator takes writes no faster than one per two of its samples
    // (40 us), as the real chip needs its delays; a faster burst queues
    // inside it. The game's writes come 43 us apart or more.
    chip[event.target]->write(event.a, event.b);
    chip_active[event.target] = true;
    return;
  }
  if (event.target != TargetMidi || !synth) return;
  MidiMessage m;
  if (!parser.feed(event.a, m)) return;
  midi_active = true;
  apply_midi(m);
}

void SoundRenderer::Impl::apply_midi(const MidiMessage &m) {
  const int channel = m.status & 0x0F;
  switch (m.status & 0xF0) {
    case 0x80:
      fluid_synth_noteoff(synth, channel, m.data1);
      break;
    case 0x90:
      // Velocity 0 is how running-status streams end their notes.
      if (m.data2 == 0)
        fluid_synth_noteoff(synth, channel, m.data1);
      else
        fluid_synth_noteon(synth, channel, m.data1, m.data2);
      break;
    case 0xA0:
      fluid_synth_key_pressure(synth, channel, m.data1, m.data2);
      break;
    case 0xB0:
      fluid_synth_cc(synth, channel, m.data1, m.data2);
      break;
    case 0xC0:
      fluid_synth_program_change(synth, channel, m.data1);
      break;
    case 0xD0:
      fluid_synth_channel_pressure(synth, channel, m.data1);
      break;
    case 0xE0:
      fluid_synth_pitch_bend(synth, channel, m.data1 | (m.data2 << 7));
      break;
  }
}

void SoundRenderer::Impl::render_span(int16_t *out, size_t count) {
  while (count > 0) {
    const size_t n = std::min(count, Chunk);
    std::fill_n(mix, n * 2, 0);
    for (int c = 0; c < Chips; ++c) {
      if (!chip_active[c]) continue;
      chip[c]->update(opl, static_cast<int>(n));
      for (size_t i = 0; i < n * 2; ++i) mix[i] += opl[i];
    }
    if (midi_active) {
      fluid_synth_write_float(synth, static_cast<int>(n), left, 0, 1, right, 0, 1);
      for (size_t i = 0; i < n; ++i) {
        // Clamped before the conversion, which a wild float would make
        // undefined.
        mix[2 * i] += static_cast<int32_t>(std::clamp(left[i], -2.0f, 2.0f) * 32768.0f);
        mix[2 * i + 1] += static_cast<int32_t>(std::clamp(right[i], -2.0f, 2.0f) * 32768.0f);
      }
    }
    for (size_t i = 0; i < n * 2; ++i) out[i] = saturate(mix[i]);
    out += n * 2;
    count -= n;
  }
}

SoundRenderer::SoundRenderer(const SoundRendererConfig &config) : impl_(new Impl) {
  for (auto &c : impl_->chip) c = std::make_unique<CNemuopl>(SampleRate);
  impl_->open_midi(config);
}

SoundRenderer::~SoundRenderer() {
  if (impl_->synth) delete_fluid_synth(impl_->synth);
  if (impl_->settings) delete_fluid_settings(impl_->settings);
  delete impl_;
}

bool SoundRenderer::midi_ready() const { return impl_->synth != nullptr; }
const char *SoundRenderer::midi_error() const { return impl_->error.c_str(); }

void SoundRenderer::sound_event(const SoundEvent &event) { impl_->queue.push_back(event); }

uint64_t SoundRenderer::render(int16_t *stereo, size_t frames) {
  Impl &r = *impl_;
  size_t done = 0;
  while (done < frames) {
    // Everything due at or before the frame about to be made is applied
    // first; an event that came late is applied at once.
    while (!r.queue.empty() && frame_of(r.queue.front().time_us) <= r.frames) {
      r.apply(r.queue.front());
      r.queue.pop_front();
    }
    size_t n = frames - done;
    if (!r.queue.empty()) n = std::min<uint64_t>(n, frame_of(r.queue.front().time_us) - r.frames);
    r.render_span(stereo + done * 2, n);
    done += n;
    r.frames += n;
  }
  return r.frames * 125 / 6;
}

uint64_t SoundRenderer::frames_rendered() const { return impl_->frames; }
