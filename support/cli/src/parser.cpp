#include "support/cli/parser.hpp"

#include <set>

#include "support/cli/similarity.hpp"

namespace support::cli {
namespace {

// Below this Jaro-Winkler score a name is too different to be suggested.
constexpr double kSuggestionThreshold = 0.7;

std::string shown_option(const LongOption& option) {
  std::string out = "--" + option.long_name;
  if (option.takes_value) out += " <" + option.value_name + ">";
  return out;
}

ParseOutcome usage_error(const CommandSyntax& command, const std::string& message, const std::string& tip = {}) {
  ParseOutcome outcome;
  outcome.kind = ParseOutcome::Kind::UsageError;
  outcome.text = "error: " + message + "\n\n";
  if (!tip.empty()) outcome.text += "  tip: " + tip + "\n\n";
  outcome.text += render_usage_line(command);
  outcome.text += "\nFor more information, try '--help'.\n";
  return outcome;
}

std::string suggestion_for(const CommandSyntax& command, std::string_view unknown_name) {
  std::string best;
  double best_score = kSuggestionThreshold;
  auto consider = [&](const std::string& name) {
    const double score = jaro_winkler(unknown_name, name);
    if (score > best_score) {
      best_score = score;
      best = name;
    }
  };
  for (const auto& option : command.options) consider(option.long_name);
  consider("help");
  if (best.empty()) return {};
  return "a similar argument exists: '--" + best + "'";
}

const LongOption* find_option(const CommandSyntax& command, std::string_view name) {
  for (const auto& option : command.options) {
    if (option.long_name == name) return &option;
  }
  return nullptr;
}

}  // namespace

std::optional<std::string> ParsedArgs::value(std::string_view id) const {
  const auto it = values_.find(id);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

bool ParsedArgs::flag(std::string_view id) const { return flags_.find(id) != flags_.end(); }

ParseOutcome parse(const CommandSyntax& command, std::span<const std::string> args) {
  ParseOutcome outcome;
  std::set<std::string, std::less<>> seen;
  bool positional_taken = false;
  bool options_ended = false;

  auto take_positional = [&](const std::string& arg) -> std::optional<ParseOutcome> {
    if (!command.positional || positional_taken) {
      return usage_error(command, "unexpected argument '" + arg + "' found");
    }
    positional_taken = true;
    outcome.args.set_value(command.positional->id, arg);
    return std::nullopt;
  };

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_ended || arg == "-" || !arg.starts_with('-')) {
      if (auto error = take_positional(arg)) return *error;
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    if (arg == "-h" || arg == "--help") {
      ParseOutcome help;
      help.kind = ParseOutcome::Kind::Help;
      help.text = render_help(command);
      return help;
    }
    if (!arg.starts_with("--")) {
      return usage_error(command, "unexpected argument '" + arg + "' found");
    }

    const std::string_view body = std::string_view(arg).substr(2);
    const auto equals = body.find('=');
    const std::string_view name = body.substr(0, equals);
    const LongOption* option = find_option(command, name);
    if (option == nullptr) {
      return usage_error(command, "unexpected argument '--" + std::string(name) + "' found",
                         suggestion_for(command, name));
    }
    if (!seen.insert(option->id).second) {
      return usage_error(command, "the argument '" + shown_option(*option) + "' cannot be used multiple times");
    }
    if (!option->takes_value) {
      if (equals != std::string_view::npos) {
        return usage_error(command, "unexpected value '" + std::string(body.substr(equals + 1)) + "' for '--" +
                                        option->long_name + "' found; no more were expected");
      }
      outcome.args.set_flag(option->id);
      continue;
    }
    if (equals != std::string_view::npos) {
      outcome.args.set_value(option->id, std::string(body.substr(equals + 1)));
      continue;
    }
    // A following option-like word is not taken as the value; "--name=-x"
    // passes such values.
    if (i + 1 >= args.size() || (args[i + 1].size() > 1 && args[i + 1].starts_with('-'))) {
      return usage_error(command, "a value is required for '" + shown_option(*option) + "' but none was supplied");
    }
    outcome.args.set_value(option->id, args[++i]);
  }
  return outcome;
}

}  // namespace support::cli
