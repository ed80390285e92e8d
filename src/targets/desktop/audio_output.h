// The sound of the virtual PC on the default audio device. Port writes are
// decoded on the game thread; the events they make cross to SDL's audio thread
// through a lock-free queue with their time stamps and are rendered there, each
// at its own sample: game time maps to the sample stream with a fixed latency
// of about one audio buffer (virtual_pc/sound_clock.h), so every event is
// known before its buffer is rendered.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "targets/desktop/event_queue.h"
#include "targets/desktop/midi_port.h"
#include "virtual_pc/sound_clock.h"
#include "virtual_pc/sound_event.h"

class SoundRenderer;

struct AudioConfig {
  bool mute = false;
  std::string soundfont;  // empty: the system's default GM soundfonts
  std::string midi_port;  // empty: the built-in synthesiser plays MIDI
};

class AudioOutput : public SoundEventSink {
 public:
  // Never fails: without a device, a soundfont or a sequencer port it says so
  // in one line on stderr and stays (partly) silent.
  explicit AudioOutput(const AudioConfig &config);
  ~AudioOutput() override;
  AudioOutput(const AudioOutput &) = delete;
  AudioOutput &operator=(const AudioOutput &) = delete;

  // Game thread. Event times are monotonic_us() readings.
  void sound_event(const SoundEvent &event) override;
  // Game thread: moves events held back by a full queue along.
  void flush() { queue_.flush(); }
  uint64_t dropped() const { return queue_.dropped(); }

 private:
  static void callback(void *self, Uint8 *stream, int length);
  void fill(int16_t *stereo, int frames);

  // 16384 events hold several seconds of the busiest music; the overflow
  // behind them holds minutes.
  EventQueue<SoundEvent, 16384> queue_{1u << 22};
  std::unique_ptr<MidiPort> midi_port_;
  SDL_AudioDeviceID device_ = 0;
  std::thread loader_;
  std::atomic<SoundRenderer *> renderer_{nullptr};

  // Audio thread only: where game time falls in the sample stream.
  SoundClock clock_;
};
