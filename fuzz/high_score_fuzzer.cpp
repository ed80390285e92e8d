// The high-score record: any file contents and length through load and
// save. Load gives the record's score when its eight bytes verify and 0
// otherwise (a shorter file replaces only the start of a zero record). A
// save after it writes a score only when it beats the record the file holds
// then: a better score leaves a file that loads back to it, a worse or equal
// one leaves the file byte for byte as it was; nothing is left beside it.
#include <dirent.h>
#include <fcntl.h>
#include <stdint.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "screens/high_score.h"
#include "targets/idle/idle_platform.h"

namespace {

IdlePlatform machine;
char folder[] = "/tmp/krambolo-fuzz-XXXXXX";

uint32_t expected_score(const uint8_t *data, size_t size) {
  HighScoreRecord record;
  make_record(record, 0);
  std::memcpy(&record, data, size < sizeof record ? size : sizeof record);
  return verify_record(record) ? record_score(record) : 0;
}

// The score a save finds in the file: its first eight bytes when they are a
// whole record that verifies, else none (-1), and then any score is better.
int64_t score_on_file(const uint8_t *data, size_t size) {
  HighScoreRecord record;
  if (size < sizeof record) return -1;
  std::memcpy(&record, data, sizeof record);
  return verify_record(record) ? int64_t{record_score(record)} : -1;
}

bool file_holds(const uint8_t *data, size_t size) {
  FILE *file = std::fopen(HighScoreFileName, "rb");
  if (!file) return false;
  bool same = true;
  for (size_t i = 0; same && i < size; ++i) same = std::fgetc(file) == data[i];
  same = same && std::fgetc(file) == EOF;
  std::fclose(file);
  return same;
}

size_t files_here() {
  size_t count = 0;
  DIR *dir = opendir(".");
  while (dirent *entry = readdir(dir)) count += entry->d_name[0] != '.';
  closedir(dir);
  return count;
}

[[noreturn]] void broken(const char *what) {
  std::fprintf(stderr, "high_score: %s\n", what);
  std::abort();
}

}  // namespace

// Each input works in a folder of its own that holds nothing else; the
// fuzzer's own files stay where it was started.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  if (!mkdtemp(folder)) std::abort();
  install_host_platform(&machine);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const int home = open(".", O_RDONLY | O_DIRECTORY);
  if (home < 0 || chdir(folder) != 0) std::abort();
  FILE *file = std::fopen(HighScoreFileName, "wb");
  if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) std::abort();

  HighScoreRecord record;
  load_high_score(record);
  if (record_score(record) != expected_score(data, size)) broken("load gave another score");

  // A score from the input's end, so that the fuzzer reaches every value.
  uint32_t score = 0;
  std::memcpy(&score, data + (size >= 4 ? size - 4 : 0), size >= 4 ? 4 : size);
  const bool better = int64_t{score} > score_on_file(data, size);
  save_high_score(record, score);
  if (better) {
    HighScoreRecord again;
    load_high_score(again);
    if (record_score(again) != score) broken("a better score did not load back");
  } else if (!file_holds(data, size)) {
    broken("a worse or equal score changed the record");
  }
  if (files_here() != 1) broken("the save left a file beside the record");
  if (fchdir(home) != 0) std::abort();
  close(home);
  return 0;
}
