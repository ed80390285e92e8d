// Whole-file access through DOS handles. Failures are silent; a save never
// destroys the record it replaces.
#include "platform/platform.h"
#include "targets/dos/dos.h"

namespace {

enum : uint16_t {
  CreateFile = 0x3C00,  // attributes 0: a normal file
  OpenForReading = 0x3D00,
  CloseFile = 0x3E00,
  ReadFile = 0x3F00,
  WriteFile = 0x4000,
  DeleteFile = 0x4100,
  RenameFile = 0x5600,
};
constexpr uint16_t FileNotFound = 2;

uint16_t offset_of(const void *p) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p)); }

bool call(uint16_t function, uint16_t bx, uint16_t cx, const void *dx, uint16_t &ax,
          const void *di = nullptr) {
  DosRegs r = {function, bx, cx, offset_of(dx), offset_of(di)};
  const bool failed = dos_call(r);
  ax = r.ax;
  return !failed;
}

bool close(uint16_t handle) {
  uint16_t ax;
  return call(CloseFile, handle, 0, nullptr, ax);
}

// The same name with the extension $$$ (a DOS name for a scratch file), in
// the same directory; false when it would not fit or would be the name.
bool temporary_name(const char *name, char *out, uint16_t size) {
  uint16_t dot = 0, length = 0;
  for (; name[length] != 0; ++length) {
    const char c = name[length];
    if (c == '.') dot = length;
    if (c == '\\' || c == '/' || c == ':') dot = 0;
  }
  const uint16_t stem = dot != 0 ? dot : length;
  if (stem + 5u > size) return false;
  for (uint16_t i = 0; i < stem; ++i) out[i] = name[i];
  const char ext[5] = {'.', '$', '$', '$', 0};
  for (uint16_t i = 0; i < 5; ++i) out[stem + i] = ext[i];
  for (uint16_t i = 0; i <= length; ++i)
    if (out[i] != name[i]) return true;
  return false;
}

}  // namespace

bool read_whole_file(const char *name, void *buffer, uint16_t count) {
  uint16_t handle;
  if (!call(OpenForReading, 0, 0, name, handle)) return false;
  uint16_t got;
  const bool ok = call(ReadFile, handle, count, buffer, got);
  close(handle);
  return ok;
}

// DOS has no rename over an existing file, so the new bytes go to a
// temporary file first; only when all of them are written and the file is
// closed does the old one make way. If the old file cannot be deleted
// (read-only, as a create over it would fail too) it stays, and the
// temporary file goes.
void write_whole_file(const char *name, const void *buffer, uint16_t count) {
  char temporary[80];
  if (!temporary_name(name, temporary, sizeof temporary)) return;
  uint16_t handle, written, result;
  if (!call(CreateFile, 0, 0, temporary, handle)) return;
  const bool complete = call(WriteFile, handle, count, buffer, written) && written == count;
  if (!close(handle) || !complete ||
      (!call(DeleteFile, 0, 0, name, result) && result != FileNotFound)) {
    call(DeleteFile, 0, 0, temporary, result);
    return;
  }
  // With the old file gone a failed rename would leave the record only in
  // the temporary file, so it stays there rather than be lost.
  call(RenameFile, 0, 0, temporary, result, name);
}
