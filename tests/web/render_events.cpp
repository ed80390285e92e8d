// render_events EVENTS FRAMES OUT [--soundfont FILE] [--dry]: renders a
// file of sound events in the page's batch format (16 bytes each: float64
// µs, target, a, b, five zero bytes) through the desktop's SoundRenderer
// (--dry: General MIDI without reverb and chorus) and writes FRAMES frames
// of 16-bit little-endian stereo to OUT: the native samples the page's
// worklet is held to.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "virtual_pc/sound_renderer.h"

int main(int argc, char **argv) {
  SoundRendererConfig config;
  bool usage = argc < 4;
  for (int i = 4; i < argc && !usage; ++i) {
    if (std::strcmp(argv[i], "--soundfont") == 0 && i + 1 < argc)
      config.soundfont = argv[++i];
    else if (std::strcmp(argv[i], "--dry") == 0)
      config.effects = false;
    else
      usage = true;
  }
  if (usage) {
    std::fprintf(stderr, "usage: render_events EVENTS FRAMES OUT [--soundfont FILE] [--dry]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  const size_t frames = std::strtoull(argv[2], nullptr, 10);
  SoundRenderer renderer(config);
  if (!renderer.midi_ready()) std::fprintf(stderr, "render_events: %s\n", renderer.midi_error());
  for (size_t p = 0; p + 16 <= bytes.size(); p += 16) {
    double time_us;
    std::memcpy(&time_us, &bytes[p], sizeof time_us);
    renderer.sound_event({static_cast<uint64_t>(time_us), static_cast<uint8_t>(bytes[p + 8]),
                          static_cast<uint8_t>(bytes[p + 9]), static_cast<uint8_t>(bytes[p + 10])});
  }
  std::vector<int16_t> samples(frames * 2);
  renderer.render(samples.data(), frames);
  std::ofstream out(argv[3], std::ios::binary);
  out.write(reinterpret_cast<const char *>(samples.data()),
            static_cast<std::streamsize>(samples.size() * sizeof(int16_t)));
  return out ? 0 : 1;
}
