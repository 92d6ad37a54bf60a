#pragma once

#include <string>
#include <utility>
#include <vector>

#include "kost_common/execution_request.hpp"

// Back-end-neutral environment rules; a back end hands in its default set.
namespace kost_common::default_env {

// An environment as (name, value) pairs. Order matters: a launcher sets them
// in list order, and a script that exports them does so in list order.
using EnvPairs = std::vector<std::pair<std::string, std::string>>;

// Splits each "NAME=value" line at its first "="; a line without "=" is
// dropped. Empty names and values are kept.
EnvPairs env_pairs(const std::vector<std::string>& lines);

// Sets each pair of `lines` over `base`: a known name keeps its position and
// takes the new value; a new name is appended.
EnvPairs overlay(EnvPairs base, const std::vector<std::string>& lines);

// The environment lines of the request: its own `env`, the default set, or
// the default set with `env` laid over it, as the request's rules select.
std::vector<std::string> resolve_env(const models::ExecutionRequest& request, const EnvPairs& default_set);

}  // namespace kost_common::default_env
