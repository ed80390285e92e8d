#include "support/json.h"

#include <stdexcept>

const Json &Json::operator[](const std::string &name) const {
  auto it = fields.find(name);
  if (kind != Object || it == fields.end()) throw std::runtime_error("no JSON field " + name);
  return it->second;
}

int64_t Json::as_int() const {
  if (kind != Number) throw std::runtime_error("JSON value is not a number");
  return number;
}

namespace {

class JsonParser {
 public:
  explicit JsonParser(const std::string &text) : text_(text) {}

  Json value() {
    skip_space();
    Json v;
    const char c = peek();
    if (c == '{') {
      v.kind = Json::Object;
      ++pos_;
      if (take('}')) return v;
      do {
        skip_space();
        std::string name = string();
        skip_space();
        expect(':');
        v.fields[name] = value();
        skip_space();
      } while (take(','));
      expect('}');
    } else if (c == '[') {
      v.kind = Json::Array;
      ++pos_;
      skip_space();
      if (take(']')) return v;
      do v.items.push_back(value());
      while (take(','));
      expect(']');
    } else if (word("true")) {
      v.kind = Json::Bool;
      v.boolean = true;
    } else if (word("false")) {
      v.kind = Json::Bool;
    } else if (word("null")) {
      v.kind = Json::Null;
    } else {
      v.kind = Json::Number;
      size_t used = 0;
      v.number = std::stoll(text_.substr(pos_), &used);
      pos_ += used;
    }
    skip_space();
    return v;
  }

  void finish() {
    skip_space();
    if (pos_ != text_.size()) throw std::runtime_error("trailing text after JSON");
  }

 private:
  char peek() const {
    if (pos_ >= text_.size()) throw std::runtime_error("JSON ends early");
    return text_[pos_];
  }
  void skip_space() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  }
  bool take(char c) {
    skip_space();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  void expect(char c) {
    if (!take(c)) throw std::runtime_error(std::string("JSON: expected ") + c);
  }
  bool word(const char *w) {
    const std::string s(w);
    if (text_.compare(pos_, s.size(), s) != 0) return false;
    pos_ += s.size();
    return true;
  }
  std::string string() {
    expect('"');
    const size_t end = text_.find('"', pos_);
    if (end == std::string::npos) throw std::runtime_error("JSON: open string");
    std::string s = text_.substr(pos_, end - pos_);
    pos_ = end + 1;
    return s;
  }

  const std::string &text_;
  size_t pos_ = 0;
};

}  // namespace

Json parse_json(const std::string &text) {
  JsonParser parser(text);
  Json v = parser.value();
  parser.finish();
  return v;
}
