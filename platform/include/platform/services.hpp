#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/accessibility.hpp"
#include "platform/application.hpp"
#include "platform/dispatch.hpp"
#include "platform/displays.hpp"
#include "platform/dynamic_loader.hpp"
#include "platform/event_monitors.hpp"
#include "platform/event_taps.hpp"
#include "platform/events.hpp"
#include "platform/file_manager.hpp"
#include "platform/main_run_loop.hpp"
#include "platform/pasteboard.hpp"
#include "platform/process_info.hpp"
#include "platform/run_loops.hpp"
#include "platform/screens.hpp"
#include "platform/text_input_sources.hpp"
#include "platform/window_server.hpp"
#include "platform/workspace.hpp"

namespace platform {

// The platform services that product code calls, by reference.
struct Services {
  Accessibility& accessibility;
  WindowServer& windowServer;
  Displays& displays;
  Workspace& workspace;
  ProcessInfo& processInfo;
  Dispatch& dispatch;
  Pasteboard& pasteboard;  // the general pasteboard
  TextInputSources& textInputSources;
  Events& events;
  Application& application;  // NSApp
  EventMonitors& eventMonitors;
  MainRunLoop& mainRunLoop;
  DynamicLoader& dynamicLoader;
  FileManager& fileManager;
  Screens& screens;
  RunLoops& runLoops;
  EventTaps& eventTaps;
};

// The process-wide services, shared by every module loaded into the process.
Services& services();

// The process's first thread.
bool isMainThread();

// How a host serves the main queue: `wake` is called (from any thread) each
// time a task is queued, and the host then calls `serviceMainQueue` on the
// main thread. A C or C++ host attaches its waker here before it pumps:
// pumping without one counts as not serving, so a worker waiting in
// `Dispatch::syncMain` gives up at once (a tile then answers "Cannot find the
// window display"). Passing null detaches: the queue is then served by
// nobody. Gives false, and attaches nothing, once the queue was retired.
using MainQueueWaker = void (*)(void* context);
bool setMainQueueWaker(MainQueueWaker wake, void* context);
// Whether a waker is attached.
bool mainQueueAttached();
// Detaches the waker for good, for a host whose main thread will serve the
// queue no more (it is exiting): every module in the process sees it, and no
// waker attaches again.
void retireMainQueue();
bool mainQueueRetired();
// What node's modules keep of the "exit" listener that retires the queue,
// once per process like the waker, so that every module shares it. Main
// thread only.
enum class RetireHook {
  unplaced,  // no module put one in place yet
  shown,     // the host showed it, and no other, when last looked at
  unseen,    // put in place, and not shown by the host since: no other may be
};
struct RetireHookKeeping {
  RetireHook hook = RetireHook::unplaced;
  // How many "exit" listeners the host showed when it last showed the hook.
  std::uint32_t listenersShown = 0;
  // The parts of a module call that run the host's code: reading whether
  // node exits, and keeping the listener. A getter or event method of the
  // host that calls a module from inside one of them skips that part.
  bool checkingExit = false;
  bool keepingHook = false;
};
RetireHookKeeping& retireHookKeeping();
// Runs the queued main-queue tasks in order (main thread only); gives how
// many ran.
std::size_t serviceMainQueue();

}  // namespace platform
