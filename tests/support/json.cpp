/*
 * Gives the tests read-only handles into a parsed JSON tree. Parsing puts the whole tree under one
 * shared pointer, and every handle reached from it shares that ownership, so a nested value stays
 * valid after the root handle is gone. Reading a value as the wrong type throws instead of
 * converting it.
 */
#include "support/json.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace {

void require(bool ok, const char *kind, const nlohmann::ordered_json &value) {
  if (!ok) throw std::runtime_error(std::string("JSON value is not ") + kind + ": " + value.dump());
}

}  // namespace

// Points at the nested value but counts references on the whole tree, so nothing is copied. The
// value must lie inside that tree.
Json Json::child(const nlohmann::ordered_json &value) const {
  return Json(std::shared_ptr<const nlohmann::ordered_json>(value_, &value));
}

// at(), not operator[]: on a const value nlohmann's operator[] does not check
// that the field is there.
Json Json::operator[](const std::string &name) const { return child(value_->at(name)); }
Json Json::operator[](size_t index) const { return child(value_->at(index)); }

bool Json::is_null() const { return value_->is_null(); }
// Goes by how the number was written: 3 is an integer, 3.0 is not.
bool Json::is_int() const { return value_->is_number_integer(); }
bool Json::is_bool() const { return value_->is_boolean(); }

int64_t Json::as_int() const {
  // get<int64_t>() alone would also turn a boolean or a fraction into a number.
  require(is_int(), "an integer", *value_);
  return value_->get<int64_t>();
}

bool Json::as_bool() const {
  require(is_bool(), "a boolean", *value_);
  return value_->get<bool>();
}

std::string Json::as_string() const {
  require(value_->is_string(), "a string", *value_);
  return value_->get<std::string>();
}

std::vector<Json> Json::items() const {
  require(value_->is_array(), "an array", *value_);
  std::vector<Json> items;
  for (const nlohmann::ordered_json &item : *value_) items.push_back(child(item));
  return items;
}

std::vector<std::string> Json::names() const {
  // items() would also walk an array, giving its indices as names.
  require(value_->is_object(), "an object", *value_);
  std::vector<std::string> names;
  for (const auto &field : value_->items()) names.push_back(field.key());
  return names;
}

Json parse_json(const std::string &text) {
  return Json(std::make_shared<const nlohmann::ordered_json>(nlohmann::ordered_json::parse(text)));
}
