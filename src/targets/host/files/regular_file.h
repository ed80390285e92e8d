// The one way the hosted program reads a file it only reads (the record, a
// recording, the desktop's user folders): opened without blocking, so a FIFO
// or a device never holds the program up, read only when it is a regular
// file, and at most as many bytes as the caller can use. The soundfont's
// check (virtual_pc/sound_renderer.cpp), a layer below, opens its file the
// same way on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class FileRead {
  Done,      // bytes holds the whole file
  Missing,   // nothing under the name
  NotAFile,  // a directory, device, FIFO or socket: left unread
  TooLong,   // longer than the caller's bound, when that is refused
  Failed,    // open or read failed; error says why
};

// What a file longer than the caller's bound gives: nothing (TooLong), or
// its first bytes up to the bound (a record's load reads its first eight).
enum class Longer { Refused, Cut };

// Reads the file into bytes (emptied first), if it is a regular file: all of
// it, or at most max_bytes as `longer` says. A symbolic link is followed by
// the kernel, under its own rules for links; error is the errno of a failed
// open or read.
FileRead read_regular_file(const std::string &path, size_t max_bytes, std::vector<uint8_t> &bytes,
                           int &error, Longer longer = Longer::Refused);
