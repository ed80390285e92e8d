#include "targets/host/command_line/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstring>

namespace {

// The one value an option takes: its last.
CLI::Option *last_counts(CLI::Option *option) {
  return option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

// A check that refuses with the whole error line, kept in refused for
// parse() to give as it stands (CLI11's own message puts "NAME: " in
// front). Index 0 is the value taken: the values given before it are
// neither checked nor refused.
CLI::Validator refusing(std::function<std::string(std::string &)> check, std::string &refused) {
  return CLI::Validator([check = std::move(check),
                         &refused](std::string &text) { return refused = check(text); },
                        "")
      .application_index(0);
}

// "bad value 'X' for NAME (wanted)", X as typed.
std::function<std::string(const std::string &)> bad_value(const std::string &name,
                                                          const std::string &wanted) {
  return [name, wanted](const std::string &text) {
    return "bad value " + quoted(text) + " for " + name + " (" + wanted + ")";
  };
}

std::string stray(const std::string &token) {
  return (token.rfind("-", 0) == 0 ? "unknown option " : "unexpected argument ") + quoted(token);
}

}  // namespace

CommandLine::CommandLine() : app_(std::make_unique<CLI::App>()) {
  // --help is each target's own, with its own text.
  app_->set_help_flag();
  app_->allow_extras(false);
}

CommandLine::~CommandLine() = default;

void CommandLine::flag(const std::string &name, bool &set) { app_->add_flag(name, set); }

void CommandLine::text(const std::string &name, std::string &into) {
  last_counts(app_->add_option(name, into))
      ->check(refusing(
          [name](std::string &text) {
            return text.empty() ? "empty value for " + quoted(name) : std::string();
          },
          refused_));
}

void CommandLine::number(const std::string &name, int &into, int min, int max) {
  value(
      name,
      [&into, min, max](const std::string &text) {
        uint64_t number;
        if (!read_decimal(text, static_cast<uint64_t>(max), number) ||
            number < static_cast<uint64_t>(min))
          return false;
        into = static_cast<int>(number);
        return true;
      },
      bad_value(name, std::to_string(min) + " to " + std::to_string(max)));
}

void CommandLine::value(const std::string &name, uint16_t &into,
                        std::function<bool(const std::string &, uint16_t &)> read,
                        const std::string &wanted) {
  value(
      name, [&into, read](const std::string &text) { return read(text, into); },
      bad_value(name, wanted));
}

void CommandLine::value(const std::string &name, std::function<bool(const std::string &)> take,
                        std::function<std::string(const std::string &)> refusal) {
  last_counts(app_->add_option_function<std::string>(name, [](const std::string &) {}))
      ->check(refusing(
          [take, refusal](std::string &text) { return take(text) ? std::string() : refusal(text); },
          refused_));
}

void CommandLine::values(const std::string &name,
                         std::function<bool(const std::string &, std::string &)> take) {
  // One value each time the option is given (a second word is not its),
  // every value in turn, the first refused named.
  app_->add_option_function<std::vector<std::string>>(name, [](const std::vector<std::string> &) {})
      ->expected(1)
      ->take_all()
      ->check(CLI::Validator(
          [this, take](std::string &text) {
            refused_.clear();
            return take(text, refused_) ? std::string() : refused_;
          },
          ""));
}

void CommandLine::apart(const std::string &first, const std::string &second,
                        const std::string &reason) {
  app_->get_option(first)->excludes(app_->get_option(second));
  apart_.push_back({first, second, reason});
}

bool CommandLine::parse(int argc, const char *const *argv, std::string &error) {
  refused_.clear();
  try {
    app_->parse(argc, argv);
    return true;
  } catch (const CLI::ArgumentMismatch &e) {
    // While reading: "--until: 1 required TEXT missing". The name is taken
    // only when it is one of the options; any other text is given whole.
    const std::string what = e.what(), name = what.substr(0, what.find(':'));
    error = app_->get_option_no_throw(name) ? "option " + quoted(name) + " needs a value" : what;
    return false;
  } catch (const CLI::ValidationError &e) {
    error = refused_.empty() ? e.what() : refused_;
  } catch (const CLI::ExcludesError &e) {
    // The pair given together, as apart() named it.
    error = e.what();
    for (const Apart &a : apart_)
      if (app_->get_option(a.first)->count() > 0 && app_->get_option(a.second)->count() > 0) {
        error = a.reason.empty()
                    ? quoted(a.first) + " and " + quoted(a.second) + " do not go together"
                    : a.reason;
        break;
      }
  } catch (const CLI::ExtrasError &) {
    error = stray("");
  } catch (const CLI::ParseError &e) {
    error = e.what();
    return false;
  }
  // CLI11 checks the values before it looks at the tokens no option took; a
  // token that is no option at all is named first.
  const std::vector<std::string> extras = app_->remaining();
  if (!extras.empty()) error = stray(extras.front());
  return false;
}

bool read_decimal(const std::string &text, uint64_t max, uint64_t &value) {
  if (text.empty()) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    if (digit > max || value > (max - digit) / 10) return false;
    value = value * 10 + digit;
  }
  return true;
}

bool command_line_has(int argc, const char *const *argv,
                      std::initializer_list<const char *> names) {
  for (int i = 1; i < argc; ++i)
    for (const char *name : names)
      if (std::strcmp(argv[i], name) == 0) return true;
  return false;
}
