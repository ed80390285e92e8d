// The tests' reader of the state JSON that the headless target writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A parsed JSON value; enough for the state file (integers, booleans, null,
// arrays, objects).
struct Json {
  enum Kind { Null, Bool, Number, Array, Object } kind = Null;
  int64_t number = 0;
  bool boolean = false;
  std::vector<Json> items;
  std::map<std::string, Json> fields;

  const Json &operator[](const std::string &name) const;
  const Json &operator[](size_t index) const { return items.at(index); }
  bool is_null() const { return kind == Null; }
  int64_t as_int() const;
};

// Throws std::runtime_error on malformed text.
Json parse_json(const std::string &text);
