// The high-score record on the host's file system. It is a regular file,
// read and replaced whole. A symbolic link of the player's own is followed
// by the kernel, under its own rules for links, and the file it opens is the
// one replaced, so the link stays a link; a link that another user made is
// neither read nor written through. Anything else in the record's place (a
// directory, a device, a FIFO) is left as it is: the game plays on from 0,
// and one line on stderr says why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "targets/host/files/folder_lock.h"

// The score a record's bytes hold, or -1 when they are no whole record.
int64_t record_score_of(const void *bytes, size_t count);

// False (the buffer as it was) when there is no record to read. A short
// file replaces only the start of the buffer.
bool read_record_file(const std::string &path, void *buffer, uint16_t count);

// Saves the bytes under a lock on the record's folder (waited for as the
// LockWait says), and only when they beat the record the file holds at
// that moment: a game that started from an older record, while another
// game saved a better one, keeps the better. A failure at any step leaves
// the previous file as it was. The save tells nothing itself: its outcome
// goes to tell_record_save.
enum class RecordSave {
  Saved,
  KeptBetter,  // the file holds a higher score
  KeptEqual,   // the file holds this score
  NotAFile,
  NotYours,
  ReadOnly,
  Locked,   // the lock stayed held for the whole wait
  Stopped,  // the stop flag was set while the save waited
  Failed,
};
struct RecordSaved {
  explicit RecordSaved(RecordSave outcome_ = RecordSave::Saved, std::string folder_ = {},
                       std::string why_ = {}, bool existed_ = true)
      : outcome(outcome_), folder(std::move(folder_)), why(std::move(why_)), existed(existed_) {}

  RecordSave outcome;
  std::string folder;  // Locked, Stopped: the folder whose lock was waited for
  std::string why;     // Failed: the reason
  bool existed;        // Failed: a record stood there, and stays
};
RecordSaved save_record_file(const std::string &path, const void *buffer, uint16_t count,
                             const LockWait &wait = {});

// The line that tells the player a save's outcome, with no newline; empty
// for Saved.
std::string record_save_line(const std::string &path, const RecordSaved &saved);
// Tells every outcome but Saved in its line on stderr, except a fault of the
// record's place that was told already (the same thing in the same place,
// by the read or a save before): each is told once a run.
void tell_record_save(const std::string &path, const RecordSaved &saved);
