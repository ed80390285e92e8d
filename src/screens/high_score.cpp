#include "screens/high_score.h"

#include "platform/platform.h"

void make_record(HighScoreRecord &record, uint32_t score) {
  record.score_low = static_cast<uint16_t>(score);
  record.score_high = static_cast<uint16_t>(score >> 16);
  record.check_low = record.score_low ^ HighScoreCheckLow;
  record.check_high = record.score_high ^ HighScoreCheckHigh;
}

bool verify_record(const HighScoreRecord &record) {
  return record.check_low == (record.score_low ^ HighScoreCheckLow) &&
         record.check_high == (record.score_high ^ HighScoreCheckHigh);
}

uint32_t record_score(const HighScoreRecord &record) {
  return static_cast<uint32_t>(record.score_high) << 16 | record.score_low;
}

void load_high_score(HighScoreRecord &record) {
  // A short file replaces only the start of the record, so the rest must
  // already hold a defined record for the check to judge.
  make_record(record, 0);
  if (!read_whole_file(HighScoreFileName, &record, sizeof record) || !verify_record(record))
    make_record(record, 0);
}

void save_high_score(HighScoreRecord &record, uint32_t score) {
  make_record(record, score);
  write_whole_file(HighScoreFileName, &record, sizeof record);
}
