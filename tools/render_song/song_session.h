// One song played by the game's own MusicPlayer on a virtual PC, with the
// headless target's clock: 1 us per port access, a tick every 10 ms. Shared
// by render_song and the renderer benchmark.
#pragma once

#include <cstdint>

#include "audio/music_player.h"
#include "audio/song_table.h"
#include "settings/settings.h"
#include "targets/idle/idle_platform.h"
#include "virtual_pc/virtual_pc.h"

// The do-nothing machine with a clock and the virtual PC's ports; the
// player touches nothing else.
class SongMachine : public IdlePlatform {
 public:
  SongMachine(const VirtualPcConfig &config, SoundEventSink &sink) : pc_(config, sink) {}

  uint64_t now_us = 0;

  void port_out(uint16_t port, uint8_t value) override { pc_.out(now_us++, port, value); }
  uint8_t port_in(uint16_t port) override { return pc_.in(now_us++, port); }
  uint16_t bios_lpt_base(int16_t index) override { return pc_.lpt_base(index); }
  uint32_t read_ticks() override { return static_cast<uint32_t>(now_us / 1000); }

 private:
  VirtualPc pc_;
};

inline constexpr uint32_t TickMs = 10;

// The length of one pass as the player times it: a wait of n ms lasts
// n div 10 + 1 ticks.
inline uint32_t pass_ms(const SongStream &s) {
  uint32_t ms = 0;
  for (uint16_t i = 0; i + 1 < s.length; ++i)
    if (s.stream[i] == 0xFF) ms += (s.stream[++i] / TickMs + 1) * TickMs;
  return ms;
}

struct SongRun {
  uint64_t start_us;  // the first tick: the song's time 0
  uint64_t end_us;    // start + passes * pass_ms
};

// Configures the player as the setup menu would (Adlib at 388h, or the
// MPU-401 at 330h), loads the song and ticks it through the passes.
// after_tick(now_us) runs after each tick, for a caller that renders as the
// song goes.
template <class AfterTick>
SongRun play_song(SongMachine &machine, const SongTable &song, SongRendition rendition, int passes,
                  AfterTick after_tick) {
  install_host_platform(&machine);
  Settings record = {SpeedFast,
                     rendition == RenditionOpl2 ? uint8_t{AudioOpl2} : uint8_t{AudioMidi},
                     OplAdlib388, MidiMpu330};
  MusicPlayer player;
  player.configure(record);
  player.load_song(song);
  const uint64_t tick_us = TickMs * 1000;
  const uint64_t start = (machine.now_us + tick_us - 1) / tick_us * tick_us;
  const uint64_t ticks = uint64_t{pass_ms(song.entry[rendition])} * passes / TickMs;
  for (uint64_t k = 0; k < ticks; ++k) {
    if (machine.now_us < start + k * tick_us) machine.now_us = start + k * tick_us;
    player.tick(TickMs);
    after_tick(machine.now_us);
  }
  const SongRun run = {start, start + ticks * tick_us};
  if (machine.now_us < run.end_us) machine.now_us = run.end_us;
  player.shutdown();
  return run;
}
