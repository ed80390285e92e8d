// The system calls through which the hosted targets save a file, in one
// table: tests put failing ones in place to show that no failure of the
// save (a full disk, a failed rename) loses the previous file.
#pragma once

#include <sys/types.h>

struct FileCalls {
  int (*make_temporary)(char *name_template);  // mkstemp
  ssize_t (*write)(int fd, const void *bytes, size_t count);
  int (*set_mode)(int fd, mode_t mode);  // fchmod
  int (*sync)(int fd);                   // fsync
  int (*close)(int fd);
  int (*rename)(const char *from, const char *to);
};

// The calls in use; the POSIX ones unless a test changed them.
FileCalls &file_calls();
// The POSIX ones.
FileCalls posix_file_calls();
