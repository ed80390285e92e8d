// A recorded session keeps no port reads (targets/host/layers/platform_layer.h):
// its replay's virtual PC answers them on a clock of its own, so the replay
// gets the recorded answers only while no port value the core acts on
// depends on time (virtual_pc/io_device.h). Held here for every sound
// device: the music player set up, playing and shut down makes the same
// writes whether its reads come a microsecond or a second apart; and the
// Adlib card's status, which does depend on time, is a value the core drops.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "audio/music_player.h"
#include "audio/song_table.h"
#include "settings/settings.h"
#include "support/test_platform.h"
#include "virtual_pc/recording_sink.h"
#include "virtual_pc/virtual_pc.h"

namespace {

struct Device {
  const char *name;
  Settings settings;
};

const Device Devices[] = {
    {"Adlib", {SpeedFast, AudioOpl2, OplAdlib388, MidiMpu330}},
    {"Opl2Lpt", {SpeedFast, AudioOpl2, OplLpt1, MidiMpu330}},
    {"Mpu401", {SpeedFast, AudioMidi, OplAdlib388, MidiMpu330}},
    {"SoundBlaster", {SpeedFast, AudioMidi, OplAdlib388, MidiSb220}},
};

// The writes of a player's whole life on the virtual PC, whose clock moves
// step_us at each read; status_noise answers the Adlib's status reads with
// bytes of no meaning instead.
std::vector<PortAccess> writes_of(const Settings &settings, uint64_t step_us, bool status_noise) {
  TestPlatform &machine = test_platform();
  VirtualPcConfig config;
  config.lpt_base[0] = machine.lpt[0] = 0x378;
  RecordingSink sink;
  VirtualPc pc(config, sink);
  uint64_t now = 0;
  size_t fed = 0;
  uint8_t noise = 0x5A;
  machine.responder = [&](uint16_t port) -> uint8_t {
    // The writes before this read reach the devices first.
    for (; fed < machine.ports.size(); ++fed)
      if (machine.ports[fed].is_write)
        pc.out(now, machine.ports[fed].port, machine.ports[fed].value);
    now += step_us;
    const uint8_t value = pc.in(now, port);
    if (status_noise && port == 0x388) return noise = static_cast<uint8_t>(noise * 13 + 7);
    return value;
  };
  {
    MusicPlayer player;
    player.configure(settings);
    player.load_song(song_a);
    for (uint32_t ms = 0; ms <= 3000; ms += 5) player.tick(ms);
    player.shutdown();
  }
  machine.responder = nullptr;
  return machine.writes();
}

class ReplayableReads : public testing::TestWithParam<Device> {};

TEST_P(ReplayableReads, TheWritesDoNotDependOnWhenTheReadsCome) {
  const Settings &settings = GetParam().settings;
  const std::vector<PortAccess> close = writes_of(settings, 1, false);
  test_platform().ports.clear();
  const std::vector<PortAccess> apart = writes_of(settings, 1000000, false);
  ASSERT_GT(close.size(), 100u) << "the player wrote nearly nothing";
  EXPECT_TRUE(close == apart);
}

INSTANTIATE_TEST_SUITE_P(EveryDevice, ReplayableReads, testing::ValuesIn(Devices),
                         [](const testing::TestParamInfo<Device> &info) {
                           return std::string(info.param.name);
                         });

TEST(ReplayableReads, TheAdlibStatusIsAValueTheCoreDrops) {
  const Settings &adlib = Devices[0].settings;
  const std::vector<PortAccess> plain = writes_of(adlib, 1, false);
  test_platform().ports.clear();
  EXPECT_TRUE(plain == writes_of(adlib, 1, true));
}

}  // namespace
