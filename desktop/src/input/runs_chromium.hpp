#pragma once

#include "platform/file_manager.hpp"
#include "platform/workspace.hpp"

namespace deskpilot {

// Whether the application is built on the Chromium framework, whose windows
// take pointer events in the background only through the window-scoped
// transport: its bundle's Contents/Frameworks holds an entry named
// "... Framework.framework". An application without a bundle counts as one;
// a bundle whose frameworks cannot be listed does not.
bool runsChromium(platform::FileManager& files, const platform::RunningApplication& application);

}  // namespace deskpilot
