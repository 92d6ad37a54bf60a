#pragma once

#include <cstdint>

namespace deskpilot {

// The fixed 56-bit marker in bits 63 to 8 of every agent tag.
inline constexpr std::uint64_t kAgentTagMarker = 0x44'50'49'4C'4F'54'21;

// The 64-bit event-source user data of an agent: the marker, then the agent
// number in bits 7 to 0.
std::int64_t agentTag(std::uint8_t agent);

// Whether a user-data value carries the marker.
bool hasAgentMarker(std::int64_t userData);

}  // namespace deskpilot
