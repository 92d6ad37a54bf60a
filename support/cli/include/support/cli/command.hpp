#pragma once

#include <optional>
#include <string>
#include <vector>

namespace support::cli {

// A long option: "--name" alone (a switch) or "--name VALUE" / "--name=VALUE".
struct LongOption {
  std::string id;
  std::string long_name;  // without the leading "--"
  bool takes_value = false;
  std::string value_name;  // shown as <VALUE_NAME>; only for options with a value
  std::string help;
};

// The one optional positional argument.
struct PositionalArgument {
  std::string id;
  std::string value_name;
  std::string help;
};

struct CommandSyntax {
  std::string name;
  std::string description;
  std::optional<PositionalArgument> positional;
  std::vector<LongOption> options;  // in the order the help lists them
};

}  // namespace support::cli
