#include "kost_common/wire.hpp"

namespace kost_common::wire {

std::string_view to_text(ProcessContainerUiIsolation value) {
  switch (value) {
    case ProcessContainerUiIsolation::desktop:
      return "desktop";
    case ProcessContainerUiIsolation::handles:
      return "handles";
    case ProcessContainerUiIsolation::atoms:
      return "atoms";
    case ProcessContainerUiIsolation::container:
      return "container";
  }
  return "container";
}

}  // namespace kost_common::wire
