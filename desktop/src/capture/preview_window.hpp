#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

#include "core/desk.hpp"
#include "core/on_screen_window.hpp"
#include "core/process_start_time.hpp"
#include "core/rect.hpp"
#include "platform/element.hpp"
#include "platform/workspace.hpp"

namespace deskpilot {

// A window pinned for the preview, or the off-screen window of a capture:
// everything needed to tell later that it is still the same window of the
// same process.
struct PreviewWindow {
  std::string windowId;               // public window id
  std::uint32_t captureWindowId = 0;  // window-server number
  platform::Element ref;              // the observed window element
  pid_t pid = 0;
  ProcessStartTime processStart;
  // Base64 PNG of the application icon once read; empty text when it could
  // not be made (kept so that it is not tried again).
  std::optional<std::string> iconPNG;
};

// A window that still qualifies as a preview target.
struct ValidatedPreviewWindow {
  Rect bounds;  // the window server's
  std::string title;
  platform::RunningApplication application;
};

// Checks that the window still belongs to the same process (pid and start
// time), that the window server still has it under its number, and that its
// accessibility frame and title tie the element to that window.
std::optional<ValidatedPreviewWindow> validatedPreviewWindow(const Desk& desk, const PreviewWindow& window);

// Whether exactly one window of the process has the entry's frame, both in
// the window list and among its accessibility windows, and that one is the
// recorded element.
bool hasUniquePreviewFrame(const Desk& desk, const PreviewWindow& window, const OnScreenWindow& entry);

}  // namespace deskpilot
