#include "targets/desktop/audio_output.h"

#include <cstdio>
#include <cstring>

#include "targets/desktop/monotonic.h"
#include "virtual_pc/sound_renderer.h"

namespace {

constexpr int BufferFrames = 480;  // 10 ms at 48 kHz

}  // namespace

AudioOutput::AudioOutput(const AudioConfig &config) {
  if (config.mute) {
    std::fprintf(stderr, "krambolo: muted: no sound\n");
    return;
  }
  quiet_alsa_errors();
  // An outside synthesiser needs no audio device of ours.
  bool builtin_midi = true;
  if (!config.midi_port.empty()) {
    std::string error;
    midi_port_ = MidiPort::open(config.midi_port, error);
    if (midi_port_) {
      builtin_midi = false;
    } else {
      std::fprintf(stderr, "krambolo: MIDI port %s: %s; using the built-in synthesiser\n",
                   config.midi_port.c_str(), error.c_str());
    }
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "krambolo: no audio device (%s): no sound\n", SDL_GetError());
    return;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = SampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = BufferFrames;
  want.callback = &AudioOutput::callback;
  want.userdata = this;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    std::fprintf(stderr, "krambolo: no audio device (%s): no sound\n", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  // The whole added latency stays near 15 ms.
  clock_ = SoundClock(frames_to_us(have.samples) + LatencyMarginUs);

  // Loading the soundfont takes a good part of a second; the window opens and
  // the program starts meanwhile, and the device plays silence until it is
  // done.
  loader_ = std::thread([this, soundfont = config.soundfont, builtin_midi] {
    SoundRendererConfig rc;
    rc.soundfont = soundfont.empty() ? nullptr : soundfont.c_str();
    rc.builtin_midi = builtin_midi;
    auto *renderer = new SoundRenderer(rc);
    if (builtin_midi && !renderer->midi_ready())
      std::fprintf(stderr, "krambolo: %s; General MIDI is silent\n", renderer->midi_error());
    renderer_.store(renderer, std::memory_order_release);
  });
  SDL_PauseAudioDevice(device_, 0);
}

AudioOutput::~AudioOutput() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);  // the callback has returned for good after this
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  if (loader_.joinable()) loader_.join();
  delete renderer_.load();
  if (queue_.dropped() != 0)
    std::fprintf(stderr, "krambolo: %llu sound events were lost\n",
                 static_cast<unsigned long long>(queue_.dropped()));
}

void AudioOutput::sound_event(const SoundEvent &event) {
  if (event.target == TargetMidi && midi_port_) {
    midi_port_->send(event.a);
  } else if (device_ != 0) {
    queue_.push(event);
  }
}

void AudioOutput::callback(void *self, Uint8 *stream, int length) {
  static_cast<AudioOutput *>(self)->fill(reinterpret_cast<int16_t *>(stream),
                                         length / static_cast<int>(2 * sizeof(int16_t)));
}

void AudioOutput::fill(int16_t *stereo, int frames) {
  SoundRenderer *renderer = renderer_.load(std::memory_order_acquire);
  if (!renderer) {
    std::memset(stereo, 0, static_cast<size_t>(frames) * 2 * sizeof(int16_t));
    return;
  }
  const int64_t start_us = frames_to_us(renderer->frames_rendered());
  const int64_t end_us = frames_to_us(renderer->frames_rendered() + frames);
  // This buffer is asked for now; sound made at game time "now" belongs one
  // latency after its start.
  clock_.arrive(static_cast<int64_t>(monotonic_us()), start_us);
  while (const SoundEvent *event = queue_.peek()) {
    const int64_t time_us = static_cast<int64_t>(event->time_us);
    if (clock_.mapped(time_us) >= end_us) break;
    SoundEvent placed = *event;
    placed.time_us = static_cast<uint64_t>(clock_.place(time_us));
    queue_.pop();
    renderer->sound_event(placed);
  }
  renderer->render(stereo, static_cast<size_t>(frames));
}
