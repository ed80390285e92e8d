/*
 * Finds the first thing in which a replay's end differs from its recording and puts it into words.
 * The two state texts are compared first, and the picture only when they are identical. Texts that
 * differ are parsed: a few named fields get sentences of their own, then a recursive walk looks
 * for any other difference. The walk hands back a JSON pointer, which is resolved in both
 * documents for the values and rewritten for the reader.
 */
#include "targets/host/layers/end_check.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <utility>

namespace {

using Json = nlohmann::json;

// The fields a player looks at first, named as they see them; any other
// difference is named by its place in the state.
struct Named {
  // The phrases carry their own spaces, and unit follows both values: "the length is 900 ms where
  // the recording ends at 950 ms".
  const char *pointer;
  const char *is, *where, *unit;
};
// Tried in this order, so the exit code is named before a score that differs too.
const Named NamedFields[] = {
    {"/exit_code", "the exit code is ", " where the recording ends with ", ""},
    {"/game/score", "the score is ", " where the recording ends at ", ""},
    {"/game/blocks_cleared", "the blocks cleared are ", " where the recording ends at ", ""},
    {"/high_score", "the high score shown is ", " where the recording ends at ", ""},
    {"/virtual_ms", "the length is ", " where the recording ends at ", " ms"},
};

// A value in a line: an array or object by its size alone (the
// recording's may nest as deep as its bytes allow, and no dump of it is
// made), a long text cut short.
std::string shown(const Json &value) {
  if (value.is_array()) return "an array of " + std::to_string(value.size());
  if (value.is_object()) return "an object of " + std::to_string(value.size()) + " fields";
  std::string text = value.dump();
  // 57 characters and the three dots keep the text at 60.
  if (text.size() > 60) text = text.substr(0, 57) + "...";
  return text;
}

// A field's name as a step of a JSON pointer.
std::string step(const std::string &key) {
  // Escaped one character at a time, so the "~" of a new escape is not escaped again: "a/b" gives
  // "/a~1b", which at() resolves to that field.
  std::string escaped;
  for (const char c : key) escaped += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
  return "/" + escaped;
}

// Null when the pointer leads nowhere; otherwise it points into json and lives no longer than that
// does.
const Json *at(const Json &json, const Json::json_pointer &pointer) {
  return json.contains(pointer) ? &json.at(pointer) : nullptr;
}

// The first place, in the recording's order of fields, where the two differ.
bool first_difference(const Json &ours, const Json &theirs, const std::string &place,
                      std::string &where) {
  if (ours.type() == theirs.type() && ours.is_object()) {
    for (const auto &[key, value] : theirs.items()) {
      const auto found = ours.find(key);
      if (found == ours.end() || first_difference(*found, value, place + step(key), where))
        return where = found == ours.end() ? place + step(key) : where, true;
    }
    // Only reached when every field of theirs matched, so what is left to find is a field that
    // ours alone has.
    for (const auto &[key, value] : ours.items())
      if (!theirs.contains(key)) return where = place + step(key), true;
    return false;
  }
  // Arrays of unequal length are not walked but named whole, and shown() then tells their two
  // sizes.
  if (ours.type() == theirs.type() && ours.is_array() && ours.size() == theirs.size()) {
    for (size_t i = 0; i < ours.size(); ++i)
      if (first_difference(ours[i], theirs[i], place + "/" + std::to_string(i), where)) return true;
    return false;
  }
  // Numbers compare by value here, so 1 and 1.0 are no difference.
  if (ours == theirs) return false;
  where = place;
  return true;
}

// "/game/cells/3/5" as "game.cells[3][5]".
std::string place_in_words(const std::string &pointer) {
  std::string words;
  // Starts past the leading slash.
  size_t from = 1;
  while (from <= pointer.size()) {
    size_t to = pointer.find('/', from);
    if (to == std::string::npos) to = pointer.size();
    const std::string part = pointer.substr(from, to - from);
    const bool index = !part.empty() && part.find_first_not_of("0123456789") == std::string::npos;
    words += index ? "[" + part + "]" : (words.empty() ? "" : ".") + part;
    from = to + 1;
  }
  return words;
}

std::string state_difference(const std::string &ours_text, const std::string &theirs_text) {
  if (ours_text == theirs_text) return {};
  // With exceptions turned off, text that does not parse becomes a discarded value, tested below
  // for the recording's side.
  const Json ours = Json::parse(ours_text, nullptr, false);
  const Json theirs = Json::parse(theirs_text, nullptr, false);
  if (theirs.is_discarded()) return "the recording's end state is no state the game writes";
  for (const Named &field : NamedFields) {
    const Json::json_pointer pointer(field.pointer);
    const Json *a = at(ours, pointer), *b = at(theirs, pointer);
    // A field missing on either side is left to the walk, which can say "missing".
    if (a && b && *a != *b)
      return field.is + shown(*a) + field.unit + field.where + shown(*b) + field.unit;
  }
  std::string where;
  // The texts differ but their values do not, as with other spacing or another order of fields.
  if (!first_difference(ours, theirs, "", where))
    return "the end state is written otherwise than the recording's";
  const Json::json_pointer pointer(where);
  const Json *a = at(ours, pointer), *b = at(theirs, pointer);
  return "the end state's " + place_in_words(where) + " is " + (a ? shown(*a) : "missing") +
         " where the recording's is " + (b ? shown(*b) : "missing");
}

std::string colour(const uint8_t *c) {
  return "(" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) +
         ")";
}

std::string picture_difference(const SessionReader &recorded, const VgaScreen &picture) {
  const std::vector<uint8_t> &pixels = recorded.pixels();
  size_t differing = 0, first = 0;
  for (size_t i = 0; i < pixels.size(); ++i) {
    if (pixels[i] == picture.pixels[i]) continue;
    // True at the first difference alone, while later ones only raise the count. At a width of
    // 320, a first of 970 is told as (10, 3).
    if (differing++ == 0) first = i;
  }
  if (differing > 0)
    return "the last picture differs in " + std::to_string(differing) +
           (differing == 1 ? " pixel, at (" : " pixels, the first at (") +
           std::to_string(first % ScreenWidth) + ", " + std::to_string(first / ScreenWidth) +
           "): colour " + std::to_string(picture.pixels[first]) + " where the recording has " +
           std::to_string(pixels[first]);
  // The colours are compared only once every pixel matches, including entries that no pixel uses.
  // The recording's are flat, three bytes each, so entry 5 starts at byte 15.
  const std::vector<uint8_t> &dac = recorded.dac();
  for (int entry = 0; entry < DacEntries; ++entry) {
    const uint8_t *theirs = &dac[entry * 3];
    const uint8_t *ours = picture.dac[entry];
    if (ours[0] != theirs[0] || ours[1] != theirs[1] || ours[2] != theirs[2])
      return "the last picture's colour " + std::to_string(entry) + " is " + colour(ours) +
             " where the recording has " + colour(theirs);
  }
  return {};
}

}  // namespace

std::string end_difference(const SessionReader &recorded, const std::string &state_json,
                           const VgaScreen &picture) {
  if (std::string state = state_difference(state_json, recorded.state_json()); !state.empty())
    return state;
  return picture_difference(recorded, picture);
}
