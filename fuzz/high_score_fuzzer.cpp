// The high-score record: any file contents and length through load and
// save. Load gives the record's score when its eight bytes verify and 0
// otherwise (a shorter file replaces only the start of a zero record); a
// save after it leaves a file that loads back to the saved score, and
// nothing beside it.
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
  save_high_score(record, score);
  HighScoreRecord again;
  load_high_score(again);
  if (record_score(again) != score) broken("the saved score did not load back");
  if (files_here() != 1) broken("the save left a file beside the record");
  if (fchdir(home) != 0) std::abort();
  close(home);
  return 0;
}
