#include "targets/host/command_line.h"

#include <CLI/CLI.hpp>
#include <cstring>

CommandLine::CommandLine() : app_(std::make_unique<CLI::App>()) {
  // --help is each target's own, with its own text.
  app_->set_help_flag();
  app_->allow_extras(false);
}

CommandLine::~CommandLine() = default;

void CommandLine::flag(const std::string &name, bool &set) { app_->add_flag(name, set); }

void CommandLine::value(const std::string &name, std::string &into, bool &given) {
  app_->add_option_function<std::string>(name,
                                         [&into, &given](const std::string &v) {
                                           into = v;
                                           given = true;
                                         })
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

void CommandLine::values(const std::string &name, std::vector<std::string> &into) {
  // One value each time the option is given; a second word is not its.
  app_->add_option(name, into)->expected(1)->take_all();
}

bool CommandLine::parse(int argc, const char *const *argv, std::string &error) {
  try {
    app_->parse(argc, argv);
    return true;
  } catch (const CLI::ExtrasError &) {
    const std::vector<std::string> extras = app_->remaining();
    const std::string first = extras.empty() ? "" : extras.front();
    error = (first.rfind("-", 0) == 0 ? "unknown option " : "unexpected argument ") + quoted(first);
  } catch (const CLI::ArgumentMismatch &e) {
    // "--until: 1 required TEXT missing"
    const std::string what = e.what();
    error = "option " + quoted(what.substr(0, what.find(':'))) + " needs a value";
  } catch (const CLI::ParseError &e) {
    error = e.what();
  }
  return false;
}

bool command_line_has(int argc, const char *const *argv,
                      std::initializer_list<const char *> names) {
  for (int i = 1; i < argc; ++i)
    for (const char *name : names)
      if (std::strcmp(argv[i], name) == 0) return true;
  return false;
}
