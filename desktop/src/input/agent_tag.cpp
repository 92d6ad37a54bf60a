#include "input/agent_tag.hpp"

namespace deskpilot {

static_assert(kAgentTagMarker < (std::uint64_t{1} << 56), "the marker has 56 bits");

std::int64_t agentTag(std::uint8_t agent) { return static_cast<std::int64_t>((kAgentTagMarker << 8) | agent); }

bool hasAgentMarker(std::int64_t userData) { return (static_cast<std::uint64_t>(userData) >> 8) == kAgentTagMarker; }

}  // namespace deskpilot
