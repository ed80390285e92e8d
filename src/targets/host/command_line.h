// The grammar of both hosted targets' command lines, on CLI11: flags,
// options with one value (the last given counts), repeatable ones (every
// one, in order). What each value means is the target's to check; a command
// line that does not fit is one line naming the offending token.
#pragma once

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
  void value(const std::string &name, std::string &into, bool &given);
  void values(const std::string &name, std::vector<std::string> &into);

  // False with a line naming the option or argument that does not fit.
  bool parse(int argc, const char *const *argv, std::string &error);

 private:
  std::unique_ptr<CLI::App> app_;
};

// Whether argv holds one of the names (help wins over everything else).
bool command_line_has(int argc, const char *const *argv, std::initializer_list<const char *> names);

// 'token', as the error lines quote it.
inline std::string quoted(const std::string &token) { return "'" + token + "'"; }
