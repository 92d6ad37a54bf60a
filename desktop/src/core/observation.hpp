#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/process_start_time.hpp"
#include "platform/element.hpp"

namespace deskpilot {

// One stored observation. Window ids are spelled as in the observation's
// window records.
struct Observation {
  // The element of each entry of the observation's "elements" list; the
  // position is the element index the host uses.
  std::vector<platform::Element> refs;
  std::map<std::string, platform::Element> windows;
  std::map<std::string, pid_t> pids;
  std::map<pid_t, ProcessStartTime> processStarts;
  std::optional<platform::Element> focused;
  std::map<std::string, platform::Element> appFocused;
  std::set<std::int64_t> offSpaceSafariWebElements;
  std::set<std::int64_t> offSpaceSafariAddressFields;
};

}  // namespace deskpilot
