#include "targets/host/session_files/session_record.h"

#include <sys/stat.h>

#include <array>

#include "targets/host/files/folder_lock.h"

namespace {
constexpr size_t Chunk = 1 << 16;
}

// An unfinished recording is no recording: the temporary file goes.
SessionRecord::~SessionRecord() {
  if (file_) deflateEnd(&zip_);
}

bool SessionRecord::open(const std::string &path, const VirtualPcConfig &pc,
                         session::Recorder recorder, std::string &error) {
  // Recordings of this name that were killed halfway left their temporary
  // files beside it: they go under the folder's lock, and this one's is
  // made (and locked) under it too, so that a run starting meanwhile never
  // takes it for a leftover.
  bool opened;
  {
    const FolderLock lock(folder_of(path), LockWait{});
    struct stat st;
    const bool through_a_temporary = ::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode);
    if (lock.held() && through_a_temporary) remove_leftovers(path);
    opened = output_.open(path);
  }
  if (!opened) {
    error = output_.error();
    return false;
  }
  file_ = output_.stream();
  const std::array<uint8_t, session::HeaderLength> header = session::header(pc, recorder);
  ok_ = std::fwrite(header.data(), 1, header.size(), file_) == header.size() &&
        deflateInit(&zip_, Z_BEST_COMPRESSION) == Z_OK;
  if (!ok_) error = "cannot write the header";
  return ok_;
}

// After a flush every event so far is in the file; what comes after it,
// however it compresses, takes no more than zlib's bound for it, where a
// flush of its own (an empty stored block, 5 bytes) ends each chunk.
bool SessionRecord::file_fits(uint64_t event_bytes) const {
  const uint64_t rest = event_bytes - events_taken();
  const uint64_t flushes = rest / Chunk + 1;
  const uint64_t most = session::HeaderLength + zip_.total_out +
                        compressBound(static_cast<uLong>(rest)) + 5 * flushes;
  return most <= bounds().file_bytes;
}

void SessionRecord::written() {
  if (events().size() >= Chunk) drain(Z_SYNC_FLUSH);
}

void SessionRecord::drain(int flush) {
  if (!file_) return;
  std::vector<uint8_t> &pending = events();
  zip_.next_in = pending.data();
  zip_.avail_in = static_cast<uInt>(pending.size());
  uint8_t out[Chunk];
  int result;
  do {
    zip_.next_out = out;
    zip_.avail_out = sizeof out;
    result = deflate(&zip_, flush);
    const size_t made = sizeof out - zip_.avail_out;
    if (made > 0 && std::fwrite(out, 1, made, file_) != made) ok_ = false;
  } while (result >= 0 && (zip_.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END)));
  // A stream zlib could not go on with, or did not end, holds not all the
  // events. Z_BUF_ERROR while events go through is only a pass with nothing
  // left to do.
  if (flush == Z_FINISH ? result != Z_STREAM_END : result < 0 && result != Z_BUF_ERROR) ok_ = false;
  took_events();
}

bool SessionRecord::ended(session::Ending) {
  if (!file_) return false;
  drain(Z_FINISH);
  deflateEnd(&zip_);
  file_ = nullptr;
  // A stream that is not whole never goes under the name.
  if (ok_)
    ok_ = output_.commit();
  else
    output_.abandon();
  return ok_;
}
