// The grammar of both hosted targets' command lines, on CLI11: flags,
// options with one value (the last given counts), repeatable ones (every
// one, in order). CLI11 checks the values it is told the form of and the
// options that do not go together; any other value is the target's to check.
// A command line that does not fit is one line naming the offending token.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace CLI {
class App;
}

class CommandLine {
 public:
  CommandLine();
  ~CommandLine();
  CommandLine(const CommandLine &) = delete;
  CommandLine &operator=(const CommandLine &) = delete;

  void flag(const std::string &name, bool &set);

  // Options whose value CLI11 checks, in the order they are added; only the
  // value taken (the last) is checked. Text that may not be empty:
  void text(const std::string &name, std::string &into);
  // A whole decimal number from min to max:
  void number(const std::string &name, int &into, int min, int max);
  // What `read` makes of the text; `wanted` names the form in the error line:
  void value(const std::string &name, uint16_t &into,
             std::function<bool(const std::string &, uint16_t &)> read, const std::string &wanted);
  // A value the target reads itself: `take` keeps what it makes of the text,
  // or is false, and the line is refusal(text).
  void value(const std::string &name, std::function<bool(const std::string &)> take,
             std::function<std::string(const std::string &)> refusal);
  // A repeatable option whose every value, in order, `take` keeps, or is
  // false with the line in `refusal`.
  void values(const std::string &name,
              std::function<bool(const std::string &, std::string &refusal)> take);
  // Two options given together are refused, once every value has passed;
  // the line says why when given a reason.
  void apart(const std::string &first, const std::string &second, const std::string &reason = "");

  // False with a line naming the option or argument that does not fit.
  bool parse(int argc, const char *const *argv, std::string &error);

 private:
  std::unique_ptr<CLI::App> app_;
  struct Apart {
    std::string first, second, reason;
  };
  std::vector<Apart> apart_;
  std::string refused_;  // the line of the value refused last, or empty
};

// A whole decimal number of digits alone (no sign, space or base; zeros in
// front are taken) up to max. False for anything else.
bool read_decimal(const std::string &text, uint64_t max, uint64_t &value);

// Whether argv holds one of the names (help wins over everything else).
bool command_line_has(int argc, const char *const *argv, std::initializer_list<const char *> names);

// 'token', as the error lines quote it.
inline std::string quoted(const std::string &token) { return "'" + token + "'"; }
