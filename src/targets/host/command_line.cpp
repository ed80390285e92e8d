#include "targets/host/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstring>

namespace {

// The one value an option takes: its last.
CLI::Option *last_counts(CLI::Option *option) {
  return option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

// A check that refuses with the whole error line. CLI11 puts "NAME: " in
// front, which parse() takes off. Index 0 is the value taken: the values
// given before it are neither checked nor refused.
CLI::Validator refusing(std::function<std::string(std::string &)> check) {
  return CLI::Validator(std::move(check), "").application_index(0);
}

// "bad value 'X' for NAME (wanted)", X as typed; what check makes of the
// text is what CLI11 reads (a transform, where a check would see a copy).
CLI::Validator bad_value(const std::string &name, const CLI::Validator &check,
                         const std::string &wanted) {
  return refusing([name, check, wanted](std::string &text) {
    const std::string typed = text;
    if (check(text).empty()) return std::string();
    return "bad value " + quoted(typed) + " for " + name + " (" + wanted + ")";
  });
}

// Digits only: CLI11 alone would take a sign, a space in front, 0x, and read
// a leading 0 as octal, so the zeros in front go.
const CLI::Validator decimal_digits(
    [](std::string &text) {
      if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return std::string("not decimal");
      text.erase(0, std::min(text.find_first_not_of('0'), text.size() - 1));
      return std::string();
    },
    "DECIMAL");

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

void CommandLine::value(const std::string &name, std::string &into, bool &given) {
  last_counts(app_->add_option_function<std::string>(name, [&into, &given](const std::string &v) {
    into = v;
    given = true;
  }));
}

void CommandLine::values(const std::string &name, std::vector<std::string> &into) {
  // One value each time the option is given; a second word is not its.
  app_->add_option(name, into)->expected(1)->take_all();
}

void CommandLine::text(const std::string &name, std::string &into) {
  last_counts(app_->add_option(name, into))->check(refusing([name](std::string &text) {
    return text.empty() ? "empty value for " + quoted(name) : std::string();
  }));
}

void CommandLine::number(const std::string &name, int &into, int min, int max) {
  last_counts(app_->add_option(name, into))
      ->transform(bad_value(name, decimal_digits & CLI::Range(min, max),
                            std::to_string(min) + " to " + std::to_string(max)));
}

void CommandLine::value(const std::string &name, uint16_t &into,
                        std::function<bool(const std::string &, uint16_t &)> read,
                        const std::string &wanted) {
  // CLI11 reads into the option the decimal that `read` made.
  const CLI::Validator to_decimal(
      [read](std::string &text) {
        uint16_t value;
        if (!read(text, value)) return std::string("unread");
        text = std::to_string(value);
        return std::string();
      },
      "");
  last_counts(app_->add_option(name, into))->transform(bad_value(name, to_decimal, wanted));
}

void CommandLine::apart(const std::string &first, const std::string &second) {
  app_->get_option(first)->excludes(app_->get_option(second));
}

bool CommandLine::parse(int argc, const char *const *argv, std::string &error) {
  try {
    app_->parse(argc, argv);
    return true;
  } catch (const CLI::ArgumentMismatch &e) {
    // While reading: "--until: 1 required TEXT missing"
    const std::string what = e.what();
    error = "option " + quoted(what.substr(0, what.find(':'))) + " needs a value";
    return false;
  } catch (const CLI::ValidationError &e) {
    const std::string what = e.what();
    error = what.substr(what.find(": ") + 2);
  } catch (const CLI::ExcludesError &e) {
    // "--record excludes --replay"
    const std::string what = e.what(), between = " excludes ";
    const size_t at = what.find(between);
    error = quoted(what.substr(0, at)) + " and " + quoted(what.substr(at + between.size())) +
            " do not go together";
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

bool command_line_has(int argc, const char *const *argv,
                      std::initializer_list<const char *> names) {
  for (int i = 1; i < argc; ++i)
    for (const char *name : names)
      if (std::strcmp(argv[i], name) == 0) return true;
  return false;
}
