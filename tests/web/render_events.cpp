// render_events EVENTS FRAMES OUT [--soundfont FILE]: renders a file of
// sound events in the page's batch format (16 bytes each: float64 µs,
// target, a, b, five zero bytes) through the desktop's SoundRenderer and
// writes FRAMES frames of 16-bit little-endian stereo to OUT: the native
// samples the page's worklet is held to.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "virtual_pc/sound_renderer.h"

int main(int argc, char **argv) {
  if (argc != 4 && !(argc == 6 && std::strcmp(argv[4], "--soundfont") == 0)) {
    std::fprintf(stderr, "usage: render_events EVENTS FRAMES OUT [--soundfont FILE]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  const size_t frames = std::strtoull(argv[2], nullptr, 10);
  SoundRendererConfig config;
  if (argc == 6) config.soundfont = argv[5];
  SoundRenderer renderer(config);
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
