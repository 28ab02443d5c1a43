#include "options.h"

#include <cstdio>

#include "text_fields.h"

namespace geomap {

namespace {

constexpr int kMaxDecimals = 17;  // a double's digits after the point that can still differ

bool IsOption(std::string_view argument) {
  return argument.starts_with('-') && argument.size() > 1;
}

}  // namespace

OptionHandler StoreIn(std::string& target) {
  return [&target](std::string_view value) -> OptionOutcome {
    target = value;
    return std::nullopt;
  };
}

OptionHandler StoreIn(std::optional<std::string>& target) {
  return [&target](std::string_view value) -> OptionOutcome {
    target = std::string(value);
    return std::nullopt;
  };
}

OptionHandler SetTrue(bool& target) {
  return [&target](std::string_view) -> OptionOutcome {
    target = true;
    return std::nullopt;
  };
}

int UsageError(std::string_view command, const std::string& message) {
  std::fprintf(stderr, "%.*s: %s\n(see '%.*s --help')\n", static_cast<int>(command.size()),
               command.data(), message.c_str(), static_cast<int>(command.size()), command.data());
  return kExitUsage;
}

int UnknownOption(std::string_view command, std::string_view argument) {
  return UsageError(command, "unknown option \"" + std::string(argument) + "\"");
}

OptionOutcome ReadCommandLine(const CommandLine& line, Arguments args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--help" || arg == "-h") {
      std::fwrite(line.help.data(), 1, line.help.size(), stdout);
      return kExitOk;
    }
    if (!IsOption(arg) && line.operand) {
      if (const OptionOutcome outcome = line.operand(arg)) return outcome;
      continue;
    }
    const Option* option = nullptr;
    for (const Option& known : line.options) {
      if (known.name == arg) option = &known;
    }
    if (!option) return UnknownOption(line.command, arg);
    if (option->takesValue && i + 1 == args.size()) {
      return UsageError(line.command, std::string(arg) + " needs a value");
    }
    const std::string_view value = option->takesValue ? args[++i] : std::string_view();
    if (const OptionOutcome outcome = option->handle(value)) return outcome;
  }
  return std::nullopt;
}

std::optional<int> IntegerIn(std::string_view value, int low, int high) {
  const std::optional<int> number = ParseInteger(value);
  if (!number || *number < low || *number > high) return std::nullopt;
  return number;
}

Option PrecisionOption(std::string_view command, std::optional<int>& precision) {
  return {"--precision", true,
          Parsed(command, precision,
                 [](std::string_view value) { return IntegerIn(value, 0, kMaxDecimals); },
                 "--precision takes a whole number from 0 to 17")};
}

}  // namespace geomap
