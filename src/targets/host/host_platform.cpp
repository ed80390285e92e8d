#include "targets/host/host_platform.h"

#include "targets/host/record_file.h"

// The one file the game reads and writes is the high-score record.
bool HostPlatform::read_whole_file(const char *name, void *buffer, uint16_t count) {
  return read_record_file(name, buffer, count);
}

void HostPlatform::write_whole_file(const char *name, const void *buffer, uint16_t count) {
  tell_record_save(name, save_record_file(name, buffer, count));
}
