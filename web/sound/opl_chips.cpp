// The page's OPL-2 chips and MIDI parser in WebAssembly, for the sound
// worklet: three Nuked OPL3 emulators run as AdPlug's CNemuopl runs them on
// the desktop (reset at 48 kHz, buffered register writes, a stereo stream),
// the desktop's own MidiParser, and the desktop's SoundClock, which places
// each event at its frame. No heap and no hosted library: the
// module imports nothing but WASI's proc_exit.
#include <stdint.h>

extern "C" {
#include "nukedopl.h"
}
#include "virtual_pc/midi_parser.h"
#include "virtual_pc/sound_clock.h"

namespace {
constexpr int Chips = 3;
// The worklet renders at most one quantum (128 frames) at a time.
constexpr int MaxFrames = 128;

opl3_chip chip[Chips];
// A chip nobody has written to is silent and not run, as on the desktop.
bool active[Chips];
int16_t chip_out[MaxFrames * 2];
int32_t mix[MaxFrames * 2];
MidiParser parser;
SoundClock sound_clock;
}  // namespace

#define EXPORT(name) extern "C" __attribute__((export_name(#name)))

EXPORT(opl_reset) void opl_reset() {
  for (int c = 0; c < Chips; ++c) {
    OPL3_Reset(&chip[c], SampleRate);
    active[c] = false;
  }
  parser = MidiParser();
}

EXPORT(opl_write) void opl_write(int target, int reg, int value) {
  if (target < 0 || target >= Chips) return;
  OPL3_WriteRegBuffered(&chip[target], static_cast<uint16_t>(reg), static_cast<uint8_t>(value));
  active[target] = true;
}

// The sum of the active chips over the next frames (at most MaxFrames),
// interleaved left and right, as 32-bit samples at mix_buffer().
EXPORT(opl_render) void opl_render(int frames) {
  if (frames > MaxFrames) frames = MaxFrames;
  for (int i = 0; i < frames * 2; ++i) mix[i] = 0;
  for (int c = 0; c < Chips; ++c) {
    if (!active[c]) continue;
    OPL3_GenerateStream(&chip[c], chip_out, static_cast<uint32_t>(frames));
    for (int i = 0; i < frames * 2; ++i) mix[i] += chip_out[i];
  }
}

EXPORT(mix_buffer) int32_t *mix_buffer() { return mix; }

// One MIDI byte; a completed channel message comes back as status | data1
// << 8 | data2 << 16, anything else as 0.
EXPORT(midi_feed) int32_t midi_feed(int byte) {
  MidiMessage m;
  if (!parser.feed(static_cast<uint8_t>(byte), m)) return 0;
  return m.status | m.data1 << 8 | m.data2 << 16;
}

// The mapping of machine time to frames, with the latency the page chose.
// Times are the page's float64 µs, taken in whole µs as the desktop's are.
EXPORT(clock_start) void clock_start(double latency_us) {
  sound_clock = SoundClock(static_cast<int64_t>(latency_us));
}

// A batch posted at machine time now_us has arrived while the renderer is
// about to make `frame`: 1 when the mapping was set or moved.
EXPORT(clock_arrive) int clock_arrive(double now_us, double frame) {
  return sound_clock.arrive(static_cast<int64_t>(now_us),
                            frames_to_us(static_cast<uint64_t>(frame)))
             ? 1
             : 0;
}

// The frame of the next event of that batch, in their order.
EXPORT(clock_place) double clock_place(double time_us) {
  return static_cast<double>(
      frame_of(static_cast<uint64_t>(sound_clock.place(static_cast<int64_t>(time_us)))));
}

// Renderer µs minus machine µs.
EXPORT(clock_offset) double clock_offset() { return static_cast<double>(sound_clock.offset_us()); }
