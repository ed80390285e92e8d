// The window: the screen's picture through its DAC, shown at 4:3 (each
// pixel 1 x 1.2), scaled nearest-neighbour and letterboxed in a resizable
// window or on the whole screen.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "targets/host/machine/vga_screen.h"

// The lines shown 1.2 times as tall as wide make the 4:3 picture of a CRT.
inline constexpr int ShownHeight = ScreenHeight * 6 / 5;

// The largest whole scale of the ScreenWidth x ShownHeight picture that fits
// the given area.
int fit_scale(int width, int height);
// The scale a window opens at on a desktop whose usable area (without its
// panels) is width x height: the window's title bar needs room too.
int opening_scale(int usable_width, int usable_height);
// The largest 4:3 rectangle centred in an output of the given size.
SDL_Rect letterbox(int width, int height);

class Video {
 public:
  Video() = default;
  ~Video();
  Video(const Video &) = delete;
  Video &operator=(const Video &) = delete;

  // scale 0 picks the largest that fits the screen. False with a reason.
  bool open(int scale, bool fullscreen, std::string &error);
  void close();

  // Shows the picture unless it is the one already on screen and nothing
  // (resize, expose, fullscreen switch) asks for it again. True if it drew.
  bool present(const VgaScreen &picture);
  void toggle_fullscreen();
  // A window event that may have spoilt what is on screen.
  void handle_window_event(const SDL_WindowEvent &event);
  // Null until open, and after close.
  SDL_Window *window() const { return window_; }

 private:
  SDL_Window *window_ = nullptr;
  SDL_Renderer *renderer_ = nullptr;
  SDL_Texture *texture_ = nullptr;
  bool stale_ = true;
  VgaScreen shown_;
};
