// platform/platform.h on a hosted target: every call goes to the installed
// HostPlatform.
#include "platform/platform.h"

#include "targets/host/machine/end_picture.h"
#include "targets/host/machine/exit_codes.h"
#include "targets/host/machine/host_platform.h"

namespace {
HostPlatform *installed = nullptr;
VgaScreen *drawn = nullptr;  // the installed platform's screen()
EndPicture last_shown;
}  // namespace

void install_host_platform(HostPlatform *platform) {
  installed = platform;
  drawn = platform ? &platform->screen() : nullptr;
  last_shown.begin();
}
HostPlatform &host_platform() { return *installed; }

void keep_end_picture() { last_shown.want(); }
const VgaScreen &end_picture() { return last_shown.shown(*drawn); }

void video_put(uint16_t offset, uint8_t colour) { drawn->put(offset, colour); }
void video_fill(uint16_t offset, uint16_t count, uint8_t colour) {
  drawn->fill(offset, count, colour);
}
void video_copy(uint16_t offset, const uint8_t *source, uint16_t count) {
  drawn->copy(offset, source, count);
}
// The mode counts once the platform has taken it: a run that ends in the
// call ends in the mode before.
void set_video_mode(uint8_t mode) {
  installed->set_video_mode(mode);
  last_shown.video_mode(mode);
}
void write_dac(uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
  installed->write_dac(index, r, g, b);
}

// The frame as presented, once the wait is over: a run ended from outside
// during the wait ends with the frame before.
void wait_retrace() {
  installed->wait_retrace();
  last_shown.remember(*drawn);
}
void start_tick_clock() { installed->start_tick_clock(); }
void stop_tick_clock() { installed->stop_tick_clock(); }
uint32_t read_ticks() { return installed->read_ticks(); }
uint16_t key_ready() {
  const uint16_t ready = installed->key_ready();
  if (ready) last_shown.remember(*drawn);
  return ready;
}
KeyCode read_key() {
  const KeyCode key = installed->read_key();
  last_shown.remember(*drawn);
  return key;
}
void idle() { installed->idle(); }
void port_out(uint16_t port, uint8_t value) { installed->port_out(port, value); }
uint8_t port_in(uint16_t port) { return installed->port_in(port); }
uint16_t bios_lpt_base(int16_t index) { return installed->bios_lpt_base(index); }

bool read_whole_file(const char *name, void *buffer, uint16_t count) {
  return installed->read_whole_file(name, buffer, count);
}

void write_whole_file(const char *name, const void *buffer, uint16_t count) {
  installed->write_whole_file(name, buffer, count);
}

void exit_program(int16_t code) {
  installed->exit_program(exit_byte(code));
  __builtin_unreachable();  // a [[noreturn]] virtual call does not count as one
}
