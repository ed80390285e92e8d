// For tests on machines without gamepads: an SDL virtual game controller,
// plugged in and steered by lines the test writes into a FIFO named by the
// environment variable KRAMBOLO_TEST_PAD. Only the test build has it (see
// targets/host/machine/test_hooks.h); the shipped program links no_test_pad.cpp.
//
//   plug  |  unplug  |  press BUTTON  |  release BUTTON  |  axis AXIS VALUE
//
// with SDL's names of buttons and axes ("a", "start", "dpleft", "leftx").
// The game sees it as any pad: through SDL's events.
#pragma once

#include <SDL.h>

#include <string>

class TestPad {
 public:
  ~TestPad() { close(); }
  // Before SDL quits.
  void close();
  // The FIFO that KRAMBOLO_TEST_PAD names, if any, opened without waiting
  // for the test to write; a line on stderr if it cannot be opened.
  void open_if_asked();
  // Carries out the first whole line that has come, one each poll.
  void poll();

 private:
  void command(const std::string &line);

  int fd_ = -1;
  std::string partial_;
  int device_ = -1;
  SDL_Joystick *joystick_ = nullptr;
};
