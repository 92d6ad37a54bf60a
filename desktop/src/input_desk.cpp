#include "deskpilot/input_desk.hpp"

namespace deskpilot {

InputDesk processInputDesk() {
  return InputDesk{platform::services(), cursorWindows(), agentInput(), windowPointerTransport()};
}

}  // namespace deskpilot
