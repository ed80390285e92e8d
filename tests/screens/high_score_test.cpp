/*
 * Tests the eight-byte high score record in memory first and then as a file. A record holds the
 * score as two 16-bit words and repeats each one XORed with a constant, so a change to the score
 * alone is noticed. Loading starts from a valid zero record, which is also what a missing or
 * rejected file yields.
 */
#include "screens/high_score.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "screen_helpers.h"

namespace {

// Copies the record's memory as it stands, which is also the byte order the file tests write.
std::vector<uint8_t> bytes_of(const HighScoreRecord &record) {
  std::vector<uint8_t> bytes(sizeof record);
  std::memcpy(bytes.data(), &record, sizeof record);
  return bytes;
}

void write_file(const std::vector<uint8_t> &bytes) {
  // The name is relative, so callers create their TempDirectory before they write.
  std::ofstream out("krambolo.hig", std::ios::binary);
  out.write(reinterpret_cast<const char *>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

uint32_t loaded_score() {
  HighScoreRecord record;
  load_high_score(record);
  // Holds after a failed load too, since the zero record carries matching check words.
  EXPECT_TRUE(verify_record(record));
  return record_score(record);
}

}  // namespace

TEST(HighScoreRecord, IsTheScoreInLittleEndianWordsFollowedByItsCheckWords) {
  HighScoreRecord record;
  make_record(record, 0x00012345);
  // The low score word 0x2345 is stored as 45 23, and its check word is 0x2345 ^ 0x4B72 = 0x6837,
  // also low byte first.
  EXPECT_EQ(bytes_of(record), (std::vector<uint8_t>{0x45, 0x23, 0x01, 0x00, 0x45 ^ 0x72,
                                                    0x23 ^ 0x4B, 0x01 ^ 0x6F, 0x00 ^ 0x6D}));
  EXPECT_TRUE(verify_record(record));
  EXPECT_EQ(record_score(record), 0x00012345u);
}

TEST(HighScoreRecord, ScoreZeroHasTheCheckConstantsAndIsValid) {
  HighScoreRecord record;
  make_record(record, 0);
  // XOR with a zero score leaves the constants themselves, so an all-zero record would not be
  // valid.
  EXPECT_EQ(record.check_low, HighScoreCheckLow);
  EXPECT_EQ(record.check_high, HighScoreCheckHigh);
  EXPECT_TRUE(verify_record(record));
}

TEST(HighScoreRecord, AnEditedScoreWordIsRejected) {
  for (int word = 0; word < 2; ++word) {
    HighScoreRecord record;
    // 999999 is 0x000F423F, so the words are 0x423F and 0x000F. One bit is flipped in either word
    // in turn, which shows that each has its own check.
    make_record(record, 999999);
    (word == 0 ? record.score_low : record.score_high) ^= 0x0100;
    EXPECT_FALSE(verify_record(record)) << "word " << word;
  }
}

TEST(HighScoreRecord, AnyLoadedScoreIsAcceptedWhateverItsSize) {
  TempDirectory dir;
  HighScoreRecord record;
  // The largest 32-bit score passes because loading tests only the check words and sets no upper
  // limit.
  make_record(record, 0xFFFFFFFF);
  write_file(bytes_of(record));
  EXPECT_EQ(loaded_score(), 0xFFFFFFFFu);
}

TEST(HighScoreFile, MissingGivesZeroAndWritesNothing) {
  TempDirectory dir;
  EXPECT_EQ(loaded_score(), 0u);
  EXPECT_FALSE(std::filesystem::exists("krambolo.hig"));
}

TEST(HighScoreFile, EditedScoreGivesZero) {
  TempDirectory dir;
  HighScoreRecord record;
  make_record(record, 1500);
  std::vector<uint8_t> bytes = bytes_of(record);
  // 1500 is 0x05DC; replacing its low byte with 0x10 gives 0x0510.
  bytes[0] = 0x10;  // 1500 becomes 1296, the check words stay
  write_file(bytes);
  EXPECT_EQ(loaded_score(), 0u);
}

TEST(HighScoreFile, AShortFileIsReadOverTheZeroRecord) {
  TempDirectory dir;
  // Three bytes of a score of 5 leave check word 1 at the zero record's
  // value, which no longer matches.
  write_file({0x05, 0x00, 0x00});
  EXPECT_EQ(loaded_score(), 0u);
  // Six bytes that bring their own check word 1 complete a valid record with
  // the zero record's check word 2.
  write_file({0x05, 0x00, 0x00, 0x00, 0x05 ^ 0x72, 0x4B});
  EXPECT_EQ(loaded_score(), 5u);
}

TEST(HighScoreFile, ALongFileContributesItsFirstEightBytesAndASaveCutsItToEight) {
  TempDirectory dir;
  HighScoreRecord record;
  make_record(record, 4321);
  // The filler after the record must neither affect loading nor survive the save.
  std::vector<uint8_t> bytes(4096, 0xEE);
  std::memcpy(bytes.data(), &record, sizeof record);
  write_file(bytes);
  EXPECT_EQ(loaded_score(), 4321u);

  save_high_score(record, 4330);
  EXPECT_EQ(std::filesystem::file_size("krambolo.hig"), 8u);
  // Saving also updates the caller's record, so memory and file agree without another load.
  EXPECT_EQ(record_score(record), 4330u);
  EXPECT_EQ(loaded_score(), 4330u);
}
