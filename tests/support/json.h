// The tests' reader of the state JSON that the headless target writes: a
// view into a document that nlohmann's parser read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

// One value of a parsed document; copies share the document. A missing field
// or index, or a value read as another kind, throws, so a test fails at the
// line that reads it instead of going on with a made-up value.
class Json {
 public:
  Json operator[](const std::string &name) const;
  Json operator[](size_t index) const;

  bool is_null() const;
  bool is_int() const;
  bool is_bool() const;
  int64_t as_int() const;
  bool as_bool() const;
  std::string as_string() const;

  // An array's values; an object's field names in the order of the text.
  std::vector<Json> items() const;
  std::vector<std::string> names() const;

 private:
  friend Json parse_json(const std::string &text);
  explicit Json(std::shared_ptr<const nlohmann::ordered_json> value) : value_(std::move(value)) {}
  // A value inside this one, keeping the whole document alive.
  Json child(const nlohmann::ordered_json &value) const;

  std::shared_ptr<const nlohmann::ordered_json> value_;
};

// Throws nlohmann::json::parse_error (a std::exception) on malformed text.
Json parse_json(const std::string &text);
