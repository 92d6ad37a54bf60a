#include <algorithm>
#include <vector>

#include "support/cli/parser.hpp"

namespace support::cli {

std::string render_usage_line(const CommandSyntax& command) {
  std::string out = "Usage: " + command.name;
  if (!command.options.empty()) out += " [OPTIONS]";
  if (command.positional) out += " [" + command.positional->value_name + "]";
  out += '\n';
  return out;
}

std::string render_help(const CommandSyntax& command) {
  struct Row {
    std::string left;
    std::string help;
  };
  std::vector<Row> arguments;
  if (command.positional) arguments.push_back({"[" + command.positional->value_name + "]", command.positional->help});

  std::vector<Row> options;
  for (const auto& option : command.options) {
    std::string left = "    --" + option.long_name;
    if (option.takes_value) left += " <" + option.value_name + ">";
    options.push_back({std::move(left), option.help});
  }
  options.push_back({"-h, --help", "Print help"});

  std::size_t width = 0;
  for (const auto& row : arguments) width = std::max(width, row.left.size());
  for (const auto& row : options) width = std::max(width, row.left.size());

  auto append_rows = [&](std::string& out, const std::vector<Row>& rows) {
    for (const auto& row : rows) {
      out += "  " + row.left;
      out.append(width - row.left.size() + 2, ' ');
      out += row.help;
      out += '\n';
    }
  };

  std::string out = command.name;
  if (!command.description.empty()) out += " - " + command.description;
  out += "\n\n";
  out += render_usage_line(command);
  if (!arguments.empty()) {
    out += "\nArguments:\n";
    append_rows(out, arguments);
  }
  out += "\nOptions:\n";
  append_rows(out, options);
  return out;
}

}  // namespace support::cli
