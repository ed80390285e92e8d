/*
 * Checks a player's name and words the first problem found. name_problem() decodes the bytes with
 * next_code_point() one character at a time, tests each with shows(), and keeps the first and last
 * for blank() at the end. An empty result means the name passed.
 */
#include "targets/scores/player_name.h"

#include <cstdint>

namespace {

// The next code point at i, or -1 for bytes that are no UTF-8 (overlong
// forms and surrogates included).
int32_t next_code_point(const std::string &s, size_t &i) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  const uint8_t b = byte(i);
  int length = 0;
  // least is the smallest value that needs this length, so C0 80, which decodes to 0, is refused
  // as overlong.
  int32_t cp = 0, least = 0;
  if (b < 0x80) {
    ++i;
    return b;
  } else if ((b & 0xE0) == 0xC0) {
    length = 2, cp = b & 0x1F, least = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    length = 3, cp = b & 0x0F, least = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    length = 4, cp = b & 0x07, least = 0x10000;
  } else {
    return -1;
  }
  if (i + static_cast<size_t>(length) > s.size()) return -1;
  for (int k = 1; k < length; ++k) {
    const uint8_t c = byte(i + static_cast<size_t>(k));
    if ((c & 0xC0) != 0x80) return -1;
    // Each further byte adds six bits: E2 82 AC gives 2, then 0x82, then 0x20AC.
    cp = (cp << 6) | (c & 0x3F);
  }
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  i += static_cast<size_t>(length);
  return cp;
}

bool shows(int32_t cp) {
  if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return false;  // controls
  if (cp >= 0x200B && cp <= 0x200F) return false;             // zero-width, direction marks
  if (cp >= 0x2028 && cp <= 0x202E) return false;             // separators, embeddings
  if (cp >= 0x2060 && cp <= 0x206F) return false;             // invisible operators, isolates
  if (cp == 0xFEFF || cp == 0xAD || cp == 0x034F) return false;
  if ((cp >= 0xFFF0 && cp <= 0xFFFB) || (cp >= 0xE0000 && cp <= 0xE007F)) return false;
  // The last two code points of each plane, such as 0xFFFE and 0x1FFFF.
  if ((cp & 0xFFFE) == 0xFFFE) return false;  // noncharacters
  return true;
}

bool blank(int32_t cp) {
  return cp == ' ' || cp == 0xA0 || cp == 0x3000 || (cp >= 0x2000 && cp <= 0x200A);
}

}  // namespace

std::string name_problem(const std::string &name) {
  if (name.empty()) return "the name is empty";
  int count = 0;
  int32_t first = 0, last = 0;
  for (size_t i = 0; i < name.size();) {
    const int32_t cp = next_code_point(name, i);
    if (cp < 0) return "the name is not UTF-8 text";
    if (!shows(cp)) return "the name holds a character that does not show";
    if (count == 0) first = cp;
    last = cp;
    // Counts code points, not bytes: 24 letters of two bytes each pass at 48 bytes, and a 25th
    // ends the loop.
    if (++count > MaxNameCharacters)
      return "the name is longer than " + std::to_string(MaxNameCharacters) + " characters";
  }
  if (blank(first) || blank(last)) return "the name begins or ends with a blank";
  return {};
}
