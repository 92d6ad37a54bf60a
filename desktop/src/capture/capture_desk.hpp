#pragma once

#include "core/desk.hpp"
#include "platform/screen_capture.hpp"

namespace deskpilot {

// What capture and preview use besides the observation side's desk: screen
// capture and application icons. Tests hand in a simulated desktop.
struct CaptureDesk {
  Desk desk;
  platform::ScreenCapture& screenCapture;
  platform::ApplicationIcons& icons;
};

// The process-wide capture desk.
inline CaptureDesk processCaptureDesk() {
  return CaptureDesk{processDesk(), platform::screenCapture(), platform::applicationIcons()};
}

}  // namespace deskpilot
