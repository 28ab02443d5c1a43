// The command lines of the subcommands: each names its options in a table that one loop reads,
// so that all of them answer --help, a missing value and an unknown option alike.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"

namespace geomap {

// What a handler gives back: nullopt to read on, or the exit status that ends the command.
using OptionOutcome = std::optional<int>;

// Writes "COMMAND: MESSAGE" and a pointer to the help on standard error; the usage exit status.
int UsageError(std::string_view command, const std::string& message);
int UnknownOption(std::string_view command, std::string_view argument);

using OptionHandler = std::function<OptionOutcome(std::string_view value)>;

struct Option {
  std::string_view name;  // "--zone"
  bool takesValue;        // the next argument is the value
  OptionHandler handle;
};

// Handlers that store the value, or note that a flag was given.
OptionHandler StoreIn(std::string& target);
OptionHandler StoreIn(std::optional<std::string>& target);
OptionHandler SetTrue(bool& target);

// A handler that stores what parse reads from the value, or ends with the usage error problem
// when parse gives nullopt.
template <typename T, typename Parse>
OptionHandler Parsed(std::string_view command, T& target, Parse parse, std::string problem) {
  return [command, &target, parse, problem](std::string_view value) -> OptionOutcome {
    const auto parsed = parse(value);
    if (!parsed) return UsageError(command, problem);
    target = *parsed;
    return std::nullopt;
  };
}

struct CommandLine {
  std::string_view command;  // "geomap convert", which begins every message
  std::string_view help;     // written to standard output by --help and -h
  std::vector<Option> options;
  // Takes an argument that does not begin with "-" (or is just "-"); without it, such an
  // argument is an unknown option.
  OptionHandler operand;
};

// Hands the arguments to the handlers of the table, in order. --help and -h write the help and
// end with kExitOk; an option that is not in the table, or lacks its value, is a usage error.
OptionOutcome ReadCommandLine(const CommandLine& line, Arguments args);

// The whole number of the value when it lies in low ... high.
std::optional<int> IntegerIn(std::string_view value, int low, int high);

// --precision N: decimals written, 0 ... 17. Without it degrees get 9 (0.1 mm on the ground) and
// metres 3.
inline constexpr int kDegreeDecimals = 9;
inline constexpr int kMetreDecimals = 3;
Option PrecisionOption(std::string_view command, std::optional<int>& precision);

}  // namespace geomap
