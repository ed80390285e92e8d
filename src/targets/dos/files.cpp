// Whole-file access through DOS handles. A save never destroys the record it
// replaces; how the last one ended is kept for the way out to tell.
#include "platform/platform.h"
#include "targets/dos/dos.h"

namespace {

enum : uint16_t {
  CreateFile = 0x3C00,  // attributes 0: a normal file
  OpenForReading = 0x3D00,
  OpenForWriting = 0x3D01,
  CloseFile = 0x3E00,
  ReadFile = 0x3F00,
  WriteFile = 0x4000,
  DeleteFile = 0x4100,
  RenameFile = 0x5600,
  GetAttributes = 0x4300,
  GetFreeSpace = 0x3600,  // DL 0: the current drive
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

// A save cut between its delete and its rename leaves the only copy of the
// record in the temporary file: while the file itself is missing, that one
// is read (what it holds is checked as any record is).
bool read_whole_file(const char *name, void *buffer, uint16_t count) {
  uint16_t handle;
  char temporary[80];
  if (!call(OpenForReading, 0, 0, name, handle) &&
      (handle != FileNotFound || !temporary_name(name, temporary, sizeof temporary) ||
       !call(OpenForReading, 0, 0, temporary, handle)))
    return false;
  uint16_t got;
  const bool ok = call(ReadFile, handle, count, buffer, got);
  close(handle);
  return ok;
}

namespace {

enum : uint16_t { ReadOnly = 0x01, Directory = 0x10 };

// Read-only as DOS's attribute says, or as opening it for writing shows
// (an emulator that keeps no attributes still refuses that).
bool read_only(const char *name, uint16_t attributes) {
  if (attributes & ReadOnly) return true;
  uint16_t handle;
  if (!call(OpenForWriting, 0, 0, name, handle)) return true;
  close(handle);
  return false;
}

// The attributes of what stands under the name, or false when nothing does.
bool attributes_of(const char *name, uint16_t &attributes) {
  DosRegs r = {GetAttributes, 0, 0, offset_of(name), 0};
  if (dos_call(r)) return false;
  attributes = r.cx;
  return true;
}

bool exists(const char *name) {
  uint16_t attributes;
  return attributes_of(name, attributes);
}

void remove(const char *name) {
  uint16_t result;
  call(DeleteFile, 0, 0, name, result);
}

// Whether the file holds exactly these bytes: what a DOS reports as
// written may not have reached the disk (a full drive in an emulator).
bool holds(const char *name, const void *bytes, uint16_t count) {
  static uint8_t read_back[64];
  uint16_t handle, got;
  if (!call(OpenForReading, 0, 0, name, handle)) return false;
  const auto *expected = static_cast<const uint8_t *>(bytes);
  bool same = true;
  for (uint16_t at = 0; same && at < count; at = static_cast<uint16_t>(at + got)) {
    const uint16_t left = static_cast<uint16_t>(count - at);
    const uint16_t part = left < sizeof read_back ? left : uint16_t{sizeof read_back};
    same = call(ReadFile, handle, part, read_back, got) && got == part;
    for (uint16_t i = 0; same && i < part; ++i) same = read_back[i] == expected[at + i];
  }
  // Nothing after them: a longer file is another one.
  same = same && call(ReadFile, handle, 1, read_back, got) && got == 0;
  close(handle);
  return same;
}

// Whether the current drive (where a relative name lies) has the clusters
// that count bytes take. A drive whose space DOS cannot tell (AX FFFFh, or
// no size of a cluster) counts as having them; the read-back still guards
// the save there.
bool room_for(uint16_t count) {
  DosRegs r = {GetFreeSpace, 0, 0, 0, 0};
  dos_call(r);
  // Sectors per cluster times bytes per sector.
  const uint32_t cluster = static_cast<uint32_t>(r.ax) * r.cx;
  if (r.ax == 0xFFFF || cluster == 0) return true;
  return r.bx >= count / cluster + (count % cluster != 0);
}

// DOS has no rename over an existing file, so the new bytes go to a
// temporary file first, and the old file makes way only once the temporary
// one has been read back whole. The bytes are written only where the drive
// has room for them: an emulator may report a write to a full disk as done
// and answer the read-back from what it never wrote. A read-only file stays
// as it is, as DOS's own rule has it, and so does anything that is no file
// (a directory). Whatever goes wrong, the temporary file goes, unless the
// old file is gone by then and it holds the only copy of the record. A
// temporary file that already holds the only copy (a save cut before its
// rename) takes the record's name first, so the new bytes never overwrite
// it; one left beside the record goes before the room is counted, so that
// its clusters count as free (an emulator may keep them through a create
// that truncates it).
WriteOutcome replace_file(const char *name, const void *buffer, uint16_t count) {
  char temporary[80];
  if (!temporary_name(name, temporary, sizeof temporary)) return WriteOutcome::Failed;
  uint16_t attributes, handle, written, result;
  if (!attributes_of(name, attributes)) {
    if (exists(temporary) && !call(RenameFile, 0, 0, temporary, result, name))
      return WriteOutcome::Failed;
  } else if ((attributes & Directory) != 0 || read_only(name, attributes)) {
    return WriteOutcome::Failed;
  }
  remove(temporary);
  if (!room_for(count)) return WriteOutcome::NoRoom;
  if (!call(CreateFile, 0, 0, temporary, handle)) return WriteOutcome::Failed;
  const bool complete = call(WriteFile, handle, count, buffer, written) && written == count;
  if (!close(handle) || !complete || !holds(temporary, buffer, count)) {
    remove(temporary);
    return WriteOutcome::Failed;
  }
  // An emulator may answer "file not found" for a file it cannot delete;
  // the file still standing tells.
  if ((!call(DeleteFile, 0, 0, name, result) && result != FileNotFound) || exists(name)) {
    remove(temporary);
    return WriteOutcome::Failed;
  }
  if (call(RenameFile, 0, 0, temporary, result, name)) return WriteOutcome::Written;
  if (exists(name)) remove(temporary);
  return WriteOutcome::Failed;
}

WriteOutcome last_outcome;

}  // namespace

void write_whole_file(const char *name, const void *buffer, uint16_t count) {
  last_outcome = replace_file(name, buffer, count);
}

WriteOutcome last_write_outcome() { return last_outcome; }
