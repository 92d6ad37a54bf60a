#include "actions/reserved_chord.hpp"

#include "core/decode.hpp"

namespace deskpilot {

std::optional<ReservedChord> ReservedChord::fromJson(const support::json::Value& value) {
  ReservedChord r;
  decoding::Fields f(value);
  f.required("flags", r.flags);
  f.required("key", r.key);
  f.optional("character", r.character);
  if (!f.ok()) return std::nullopt;
  return r;
}

}  // namespace deskpilot
