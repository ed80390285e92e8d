// The floor of presentation: a bare SDL program that does nothing but upload
// a 320x200 streaming texture and present it, 70 times a second, in a window
// of the game's size with the game's renderer settings. bench/desktop_cpu.sh
// runs it beside the game; the game's CPU time over the floor's is the cost
// of everything else.
//
//     present_floor [--scale N] [--seconds S]
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "targets/host/machine/host_platform.h"

namespace {

uint64_t now_us() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

void sleep_until(uint64_t us) {
  timespec ts;
  ts.tv_sec = static_cast<time_t>(us / 1000000u);
  ts.tv_nsec = static_cast<long>(us % 1000000u) * 1000;
  clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
}

}  // namespace

int main(int argc, char **argv) {
  int scale = 2;
  double seconds = 60;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--scale") == 0) scale = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[i + 1]);
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "present_floor: %s\n", SDL_GetError());
    return 1;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_Window *window =
      SDL_CreateWindow("present_floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320 * scale,
                       240 * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer *renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  SDL_Texture *texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                      SDL_TEXTUREACCESS_STREAMING, 320, 200)
                                  : nullptr;
  if (!texture) {
    std::fprintf(stderr, "present_floor: %s\n", SDL_GetError());
    return 1;
  }
  const uint64_t start = now_us();
  const uint64_t end = start + static_cast<uint64_t>(seconds * 1e6);
  uint64_t frames = 0;
  for (uint64_t frame = 1;; ++frame) {
    const uint64_t due = start + frame * FramePeriodUs;
    if (due > end) break;
    sleep_until(due);
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) return 0;
    }
    void *pixels;
    int pitch;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
      for (int y = 0; y < 200; ++y) {
        auto *row = reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(pixels) + y * pitch);
        for (int x = 0; x < 320; ++x)
          row[x] = 0xFF000000u | static_cast<uint32_t>((x + y + frame) * 0x010203u);
      }
      SDL_UnlockTexture(texture);
    }
    int w, h;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    const SDL_Rect target = {0, 0, w, h};
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, &target);
    SDL_RenderPresent(renderer);
    ++frames;
  }
  std::printf("present_floor: %llu frames in %.1f s\n", static_cast<unsigned long long>(frames),
              static_cast<double>(now_us() - start) / 1e6);
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
