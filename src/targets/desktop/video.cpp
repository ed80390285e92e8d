/*
 * Opens the game's window and draws the indexed picture in it through a streaming texture. Each
 * present turns palette indices into ARGB and stretches the texture over a centred 4:3 rectangle.
 * The flag stale_ links the parts: opening, switching fullscreen and window events set it, and the
 * next present then draws even an unchanged picture.
 */
#include "targets/desktop/video.h"

#include <algorithm>
#include <cstring>

#include "targets/desktop/icon.h"
#include "targets/host/machine/host_platform.h"

int fit_scale(int width, int height) {
  // For 1920x1080 and a 320x240 picture: min(6, 4) = 4. An area smaller than the picture still
  // gives 1, not 0.
  return std::max(1, std::min(width / ScreenWidth, height / ShownHeight));
}

int opening_scale(int usable_width, int usable_height) {
  // SDL reports the usable area without the window manager's decorations;
  // a title bar is rarely taller than this.
  constexpr int TitleBarAllowance = 48;
  return fit_scale(usable_width, usable_height - TitleBarAllowance);
}

SDL_Rect letterbox(int width, int height) {
  SDL_Rect r;
  // Compare width/height with 4/3 in integers.
  if (width * 3 > height * 4) {
    r.h = height;
    r.w = height * 4 / 3;
  } else {
    r.w = width;
    r.h = width * 3 / 4;
  }
  r.x = (width - r.w) / 2;
  r.y = (height - r.h) / 2;
  return r;
}

Video::~Video() { close(); }

bool Video::open(int scale, bool fullscreen, std::string &error) {
  if (scale == 0) {
    SDL_Rect usable;
    scale = SDL_GetDisplayUsableBounds(0, &usable) == 0 ? opening_scale(usable.w, usable.h) : 2;
  }
  // SDL reads this hint when a texture is created, so it has to come before SDL_CreateTexture.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow("Krambolo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             ScreenWidth * scale, ShownHeight * scale, flags);
  if (!window_) {
    error = SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, ScreenWidth, ShownHeight);
  if (SDL_Surface *icon = make_icon_surface()) {
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
  }
  // No vsync: the 70 Hz frame pacing is the platform's own, and a 60 Hz
  // display must not slow the game down.
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_)
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 ScreenWidth, ScreenHeight);
  // Also true when neither renderer could be made. The error text is copied before close(), whose
  // SDL calls might replace it.
  if (!texture_) {
    error = SDL_GetError();
    close();
    return false;
  }
  stale_ = true;
  return true;
}

// The texture belongs to the renderer and the renderer to the window, so they go in that order.
// The nulls let the destructor call this again after an explicit close.
void Video::close() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
}

bool Video::present(const VgaScreen &picture) {
  if (!texture_) return false;
  // The comparison takes in the palette too, so a fade that leaves the pixels alone still draws.
  if (!stale_ && std::memcmp(&shown_, &picture, sizeof shown_) == 0) return false;
  shown_ = picture;
  stale_ = false;

  uint32_t colours[DacEntries];
  dac_colours(picture.dac, colours, 16);  // the texture's ARGB
  void *pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return false;
  for (int y = 0; y < ScreenHeight; ++y) {
    // The pitch is in bytes and may exceed the width of a row, so rows are stepped in bytes before
    // the cast.
    auto *row = reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(pixels) + y * pitch);
    const uint8_t *src = picture.pixels + y * ScreenWidth;
    for (int x = 0; x < ScreenWidth; ++x) row[x] = colours[src[x]];
  }
  SDL_UnlockTexture(texture_);

  int width = 0, height = 0;
  // Asked for in pixels at each draw: on a high-DPI display the output can be larger than the
  // window's nominal size.
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  const SDL_Rect target = letterbox(width, height);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  SDL_RenderPresent(renderer_);
  return true;
}

void Video::toggle_fullscreen() {
  if (!window_) return;
  // SDL_WINDOW_FULLSCREEN_DESKTOP contains this bit, so the test recognises that mode as well.
  const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  stale_ = true;
}

void Video::handle_window_event(const SDL_WindowEvent &event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      stale_ = true;
      break;
    default:
      break;
  }
}
