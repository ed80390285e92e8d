#include "platform/keys.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Which predicates hold, as letters: q quit, c confirm, u d l r directions.
std::string matches(KeyCode key) {
  std::string out;
  if (is_quit_key(key)) out += 'q';
  if (is_confirm_key(key)) out += 'c';
  if (is_up_key(key)) out += 'u';
  if (is_down_key(key)) out += 'd';
  if (is_left_key(key)) out += 'l';
  if (is_right_key(key)) out += 'r';
  return out;
}

struct KeyCase {
  KeyCode key;
  const char *expected;
};

TEST(KeyPredicates, MatchLowerCaseLettersAndExtendedCodesOnly) {
  const KeyCase cases[] = {
      // Esc, 'q', 'Q'
      {27, "q"},
      {113, "q"},
      {81, ""},
      // Space, Enter, line feed
      {32, "c"},
      {13, "c"},
      {10, ""},
      // Up, 'k', 'K'
      {328, "u"},
      {107, "u"},
      {75, ""},
      // Down, 'j', 'J'
      {336, "d"},
      {106, "d"},
      {74, ""},
      // Left, 'h', 'H'
      {331, "l"},
      {104, "l"},
      {72, ""},
      // Right, 'l', 'L'
      {333, "r"},
      {108, "r"},
      {76, ""},
      // The bare scan codes of the arrows, which are 'H', 'K', 'M', 'P'.
      {0x48, ""},
      {0x4B, ""},
      {0x4D, ""},
      {0x50, ""},
      // F1; character codes moved up by 256; a double 0 byte; other letters.
      {315, ""},
      {256 + 'q', ""},
      {256 + 27, ""},
      {0, ""},
      {'y', ""},
      {'p', ""},
  };

  for (const KeyCase &c : cases) EXPECT_EQ(matches(c.key), c.expected) << "key " << c.key;
}

TEST(KeyPredicates, AnswerOneOrZero) {
  EXPECT_EQ(is_quit_key(27), 1);
  EXPECT_EQ(is_right_key(333), 1);
  EXPECT_EQ(is_up_key(75), 0);
}

}  // namespace
