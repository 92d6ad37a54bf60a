#include "kost_common/default_env.hpp"

#include <unordered_map>

namespace kost_common::default_env {
namespace {

std::vector<std::string> as_lines(const EnvPairs& pairs) {
  std::vector<std::string> lines;
  lines.reserve(pairs.size());
  for (const auto& [name, value] : pairs) lines.push_back(name + "=" + value);
  return lines;
}

}  // namespace

EnvPairs env_pairs(const std::vector<std::string>& lines) {
  EnvPairs pairs;
  pairs.reserve(lines.size());
  for (const auto& line : lines) {
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    pairs.emplace_back(line.substr(0, equals), line.substr(equals + 1));
  }
  return pairs;
}

EnvPairs overlay(EnvPairs base, const std::vector<std::string>& lines) {
  std::unordered_map<std::string, std::size_t> position;
  for (std::size_t i = 0; i < base.size(); ++i) position[base[i].first] = i;
  for (auto& [name, value] : env_pairs(lines)) {
    if (const auto found = position.find(name); found != position.end()) {
      base[found->second].second = std::move(value);
    } else {
      position.emplace(name, base.size());
      base.emplace_back(std::move(name), std::move(value));
    }
  }
  return base;
}

std::vector<std::string> resolve_env(const models::ExecutionRequest& request, const EnvPairs& default_set) {
  if (!request.env) return request.default_env_rules ? as_lines(default_set) : std::vector<std::string>{};
  if (request.default_env_rules && request.inherit_default_env) return as_lines(overlay(default_set, *request.env));
  return *request.env;
}

}  // namespace kost_common::default_env
