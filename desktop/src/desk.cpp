#include "deskpilot/desk.hpp"

namespace deskpilot {

Desk processDesk() { return Desk{platform::services(), registry(), cursorWindows()}; }

}  // namespace deskpilot
