// The best score between runs: one eight-byte record, which is also the whole
// of the file "krambolo.hig" (HighScoreFileName). Where that file lies is the
// machine's: the current directory for DOS and the headless run, the data
// folder for the desktop (or the file --high-score names), the page's store
// for the web page.
#pragma once

#include <stdint.h>

// Little-endian 16-bit words with no padding, so on the x86 targets the
// struct's bytes are the file's bytes. The check words let a load recognise a
// score that was edited without them.
struct HighScoreRecord {
  uint16_t score_low;   // score bits 0-15
  uint16_t score_high;  // score bits 16-31
  uint16_t check_low;   // score_low ^ HighScoreCheckLow
  uint16_t check_high;  // score_high ^ HighScoreCheckHigh
};
static_assert(sizeof(HighScoreRecord) == 8, "the record is the eight bytes of the file");

// Fixed for good: changing either makes every existing file unreadable.
enum : uint16_t { HighScoreCheckLow = 0x4B72, HighScoreCheckHigh = 0x6D6F };

inline constexpr char HighScoreFileName[] = "krambolo.hig";

void make_record(HighScoreRecord &record, uint32_t score);
bool verify_record(const HighScoreRecord &record);
uint32_t record_score(const HighScoreRecord &record);

// A missing, unreadable or altered file gives score 0; nothing is written.
void load_high_score(HighScoreRecord &record);
// The caller decides whether the score beats the record. A failed write is
// not reported; the platform's write leaves the previous file intact then.
void save_high_score(HighScoreRecord &record, uint32_t score);
