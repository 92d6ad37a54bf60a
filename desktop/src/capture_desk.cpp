#include "deskpilot/capture_desk.hpp"

namespace deskpilot {

CaptureDesk processCaptureDesk() {
  return CaptureDesk{processDesk(), platform::screenCapture(), platform::applicationIcons()};
}

}  // namespace deskpilot
