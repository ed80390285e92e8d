#include "targets/desktop/test_pad.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

void TestPad::close() {
  if (joystick_) SDL_JoystickClose(joystick_);
  if (device_ >= 0) SDL_JoystickDetachVirtual(device_);
  if (fd_ >= 0) ::close(fd_);
  joystick_ = nullptr;
  device_ = fd_ = -1;
}

void TestPad::open_if_asked() {
  const char *path = std::getenv("KRAMBOLO_TEST_PAD");
  if (!path) return;
  fd_ = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) std::fprintf(stderr, "krambolo: cannot read the test pad's %s\n", path);
}

void TestPad::poll() {
  if (fd_ < 0) return;
  char bytes[256];
  for (ssize_t n; (n = ::read(fd_, bytes, sizeof bytes)) > 0;) partial_.append(bytes, size_t(n));
  // One line a poll, as a real pad changes between the game's looks at it,
  // so that SDL, which samples a virtual pad's state, sees a press apart
  // from its release; and nothing after a plug until the game has opened the
  // pad, since SDL gives a pad's buttons to the game only from then on.
  if (joystick_ && !SDL_GameControllerFromInstanceID(SDL_JoystickInstanceID(joystick_))) return;
  if (const size_t end = partial_.find('\n'); end != std::string::npos) {
    command(partial_.substr(0, end));
    partial_.erase(0, end + 1);
    SDL_JoystickUpdate();
  }
}

void TestPad::command(const std::string &line) {
  std::istringstream in(line);
  std::string verb, name;
  int value = 0;
  in >> verb >> name >> value;
  if (verb == "plug" && device_ < 0) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
    desc.name = "Krambolo test pad";
    device_ = SDL_JoystickAttachVirtualEx(&desc);
    joystick_ = device_ >= 0 ? SDL_JoystickOpen(device_) : nullptr;
  } else if (verb == "unplug" && joystick_) {
    SDL_JoystickClose(joystick_);
    SDL_JoystickDetachVirtual(device_);
    joystick_ = nullptr;
    device_ = -1;
  } else if ((verb == "press" || verb == "release") && joystick_) {
    SDL_JoystickSetVirtualButton(joystick_, SDL_GameControllerGetButtonFromString(name.c_str()),
                                 verb == "press" ? 1 : 0);
  } else if (verb == "axis" && joystick_) {
    SDL_JoystickSetVirtualAxis(joystick_, SDL_GameControllerGetAxisFromString(name.c_str()),
                               static_cast<Sint16>(value));
  } else {
    std::fprintf(stderr, "krambolo: test pad: cannot '%s'\n", line.c_str());
  }
}
