#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/services.hpp"
#include "platform/sim/application.hpp"
#include "platform/sim/dynamic_loader.hpp"
#include "platform/sim/event_monitors.hpp"
#include "platform/sim/event_recorder.hpp"
#include "platform/sim/event_taps.hpp"
#include "platform/sim/file_manager.hpp"
#include "platform/sim/keyboard_layouts.hpp"
#include "platform/sim/main_queue_timer.hpp"
#include "platform/sim/main_run_loop.hpp"
#include "platform/sim/pasteboard.hpp"
#include "platform/sim/run_loops.hpp"

// Test-only scripting of the simulated desktop. Product code never includes
// this header.
namespace platform::sim {

using ElementId = std::uint64_t;

// One recorded platform call.
struct CallRecord {
  std::thread::id thread;
  std::string function;   // the system call's name, e.g. "AXUIElementCopyAttributeValue"
  ElementId element = 0;  // 0 when the call has no element
  pid_t pid = 0;
  std::string attribute;  // names joined by "," for a multiple-attribute read
  double timeout = 0;     // messaging time-out in force, seconds
  double uptime = 0;      // clock when the call began
  bool mainThread = false;
};

// One AXUIElementSetAttributeValue call and its answer.
struct AttributeWrite {
  ElementId element = 0;
  pid_t pid = 0;
  std::string attribute;
  CFValue value;
  AXError result = AXError::Success;
  double timeout = 0;  // messaging time-out in force, seconds
  bool mainThread = false;
};

// One AXUIElementPerformAction call and its answer.
struct PerformedAction {
  ElementId element = 0;
  pid_t pid = 0;
  std::string action;
  AXError result = AXError::Success;
  double timeout = 0;  // messaging time-out in force, seconds
  std::thread::id thread;
  bool mainThread = false;
};

struct ScriptedApplication {
  pid_t pid = 0;
  std::optional<std::string> bundleIdentifier{};
  std::optional<std::string> localizedName{};
  std::optional<double> launchDate{};
  int activationPolicy = kActivationPolicyRegular;
  bool hidden = false;
  bool active = false;
  // Process start time as proc_pidinfo reports it (seconds, microseconds).
  std::optional<std::pair<std::uint64_t, std::uint64_t>> startTime{};
  std::optional<std::string> bundlePath{};
};

struct ScriptedWindow {
  std::uint32_t number = 0;
  pid_t pid = 0;
  Rect bounds{};
  std::optional<std::string> title{};
  bool onScreen = true;
  std::int64_t layer = 0;
  std::optional<std::string> ownerName{};
  // Desktop elements (the wallpaper, desktop icons) are left out by
  // kCGWindowListExcludeDesktopElements.
  bool desktopElement = false;
};

struct ScriptedDisplay {
  CGDirectDisplayID id = 0;
  Rect bounds{};
  std::optional<std::size_t> pixelWidth{};  // nothing: no current display mode
  CGDirectDisplayID mirrors = 0;
};

// The simulated desktop: every platform service, scripted by tests.
// Untouched it is an empty desktop without Accessibility or Screen Recording
// trust, on the real uptime clock.
class Desktop final : public Accessibility,
                      public WindowServer,
                      public Displays,
                      public Workspace,
                      public ProcessInfo,
                      public Dispatch,
                      public Screens {
 public:
  // The system default messaging time-out.
  static constexpr double kDefaultMessagingTimeout = 6.0;

  Desktop();
  ~Desktop() override;
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  Services& services() { return services_; }

  // Back to the untouched state (workspace observers, event monitors,
  // run-loop timers and queued main tasks stay).
  void reset();

  // --- trust ---------------------------------------------------------------
  void setAccessibilityTrusted(bool trusted);
  void setScreenRecordingAllowed(bool allowed);

  // --- clock ---------------------------------------------------------------
  // From now on uptime is virtual, starting at `start`: slow calls and timed
  // waits advance it instead of taking real time.
  void useVirtualClock(double start = 1000.0);
  void advanceClock(double seconds);
  bool virtualClock() const;

  // --- applications and processes -------------------------------------------
  void addApplication(const ScriptedApplication& app);
  void setHidden(pid_t pid, bool hidden);
  // Ends the application: it leaves the running list, its process and windows
  // go, its elements stop answering, and the termination notification is
  // posted on the calling thread.
  void terminateApplication(pid_t pid);
  // Makes the application frontmost (the only active one) and posts the
  // activation notification on the calling thread.
  void activateApplication(pid_t pid);
  // Posts any workspace notification on the calling thread.
  void postWorkspaceNotification(const WorkspaceNotification& notification);
  void setProcessStartTime(pid_t pid, std::uint64_t seconds, std::uint64_t microseconds);
  void removeProcess(pid_t pid);

  // --- accessibility tree ----------------------------------------------------
  ElementId systemWideElement() const;
  // The application element of a running application added before.
  ElementId applicationElement(pid_t pid);
  ElementId addElement(pid_t pid);
  // A null value makes the attribute answer AXError::NoValue.
  void setAttribute(ElementId element, const std::string& name, CFValue value, bool settable = false);
  void setAttributeError(ElementId element, const std::string& name, AXError error);
  void removeAttribute(ElementId element, const std::string& name);
  void setParameterizedAttribute(ElementId element, const std::string& name,
                                 std::function<AXResult<CFValue>(const CFValue&)> answer);
  void setActions(ElementId element, std::vector<std::string> actions);
  // Every call on the element takes this long (virtual seconds).
  void setDelay(ElementId element, double seconds);
  // Calls that read this attribute take this much longer.
  void setAttributeDelay(ElementId element, const std::string& name, double seconds);
  // Every call on the element fails with this error (Success clears it).
  void setElementError(ElementId element, AXError error);
  // The next writes of the attribute on the element answer these codes in
  // turn, before the write is looked at; after them a write to a settable
  // attribute succeeds and stores the value, to an unsettable one fails with
  // AXError::Failure, to an unknown one with AXError::AttributeUnsupported.
  void setWriteAnswers(ElementId element, const std::string& name, std::vector<AXError> answers);
  std::vector<AttributeWrite> writes() const;
  void clearWrites();
  // AXValueCreate of the kind (CFValue::Kind::Point or CFValue::Kind::Size)
  // makes no value while `fails` holds. Values are made without a call
  // record: they reach no element.
  void setValueCreationFails(CFValue::Kind kind, bool fails);
  // A new element object for the element, as the API hands one out.
  Element reference(ElementId element);
  // An attribute value holding a new object of the element.
  CFValue value(ElementId element);
  CFValue values(const std::vector<ElementId>& elements);

  // --- window server ------------------------------------------------------
  // Appended behind the windows added before (the list runs front to back).
  void addWindow(const ScriptedWindow& window);
  void addWindowEntry(CFValue::Dictionary entry, bool desktopElement = false);
  void removeWindow(std::uint32_t number);
  void clearWindows();
  void setWindowListUnavailable(bool unavailable);

  // --- displays -------------------------------------------------------------
  void addDisplay(const ScriptedDisplay& display);

  // --- screens, window arrangement, element actions, activation ---------------
  // Appended behind the screens added before (the first is the primary one).
  void addScreen(const Screen& screen);
  // Ties an accessibility window to a window-server window. Successful writes
  // of "AXPosition" and "AXSize" on the element reach the window's bounds
  // `boundsLag` seconds of uptime later (never when infinite); "AXRaise" on
  // the element orders the window (see performAction).
  void linkWindow(ElementId element, std::uint32_t windowNumber, double boundsLag = 0);
  // What the application makes of a written value before it stores it (an
  // application that clamps a size). Runs with the desktop locked: it must
  // not call the desktop.
  void setWriteAdjustment(ElementId element, const std::string& name, std::function<CFValue(const CFValue&)> adjust);
  // The window-server window numbers, front to back.
  std::vector<std::uint32_t> windowOrder();
  // The next performs of the action on the element answer these codes in
  // turn; after them an action that the element lists succeeds and any
  // other answers AXError::ActionUnsupported.
  void setActionAnswers(ElementId element, const std::string& action, std::vector<AXError> answers);
  // Runs on the calling thread after each successful perform of the action
  // on the element, with no lock of the desktop held.
  void setActionEffect(ElementId element, const std::string& action, std::function<void()> effect);
  std::vector<PerformedAction> performedActions() const;
  void clearPerformedActions();
  // The application answers activateWithOptions: with false and stays where
  // it is.
  void setActivationRefused(pid_t pid, bool refused);

  // --- hit testing ----------------------------------------------------------
  // Puts the element at the area, behind the areas added before. A hit test
  // of the system-wide element answers the frontmost area's element at the
  // point; one of an application's element the frontmost area whose element
  // belongs to that application; NoValue when no area holds the point. The
  // element 0 makes the system-wide hit test succeed without an element.
  void addElementAt(Rect area, ElementId element);

  // --- general pasteboard, keyboard layouts, posted events --------------------
  SimPasteboard& pasteboard() { return pasteboard_; }
  SimKeyboardLayouts& keyboardLayouts() { return keyboardLayouts_; }
  // Events posted to a tap and the user's own input reach the event monitors:
  // the local ones when the frontmost application is this process (or the
  // user's event says it is sent here), the global ones otherwise.
  EventRecorder& events() { return events_; }

  // --- the shared application object and its Services provider ---------------
  SimApplication& application() { return application_; }

  // --- event monitors, run-loop timers, run-time symbols, files ----------------
  SimEventMonitors& eventMonitors() { return eventMonitors_; }
  SimMainRunLoop& mainRunLoop() { return mainRunLoop_; }
  SimDynamicLoader& dynamicLoader() { return dynamicLoader_; }
  SimFileManager& fileManager() { return fileManager_; }

  // --- run loops and event taps -------------------------------------------------
  SimRunLoops& runLoops() { return runLoops_; }
  // Taps take the events that enter the stream at the HID level before the
  // event monitors see them.
  SimEventTaps& eventTaps() { return eventTaps_; }

  // --- recorded calls -----------------------------------------------------
  std::vector<CallRecord> calls() const;
  void clearCalls();
  // On by default; benchmarks switch it off so that a long walk does not pile
  // up records. The call hook runs either way.
  void setCallRecording(bool on);
  // Called on the calling thread at the start of every recorded call, with no
  // lock of the desktop held.
  void setCallHook(std::function<void(const CallRecord&)> hook);

  // --- main queue -----------------------------------------------------------
  // Runs the queued main-queue tasks in order until none is left.
  std::size_t pumpMainQueue();
  std::size_t pendingMainTasks() const;
  // Called after every queued task (the process-wide desktop wakes its host).
  void setMainQueueListener(std::function<void()> listener);
  // Whether someone serves the main queue: a host's main thread, or a test
  // that pumps it. syncMain waits only while it is served; turning it off
  // sends every waiting syncMain back with false. Off at first; reset()
  // leaves it as it is, since it belongs to the host, not to the scene.
  void setMainQueueServed(bool served);
  bool mainQueueServed() const;

  // --- Accessibility ---------------------------------------------------------
  bool isProcessTrusted() override;
  Element createSystemWide() override;
  Element createApplication(pid_t pid) override;
  AXResult<void> setMessagingTimeout(const Element& element, float seconds) override;
  AXResult<pid_t> getPid(const Element& element) override;
  AXResult<CFValue> copyAttributeValue(const Element& element, std::string_view attribute) override;
  AXResult<std::vector<CFValue>> copyMultipleAttributeValues(const Element& element,
                                                             std::span<const std::string> attributes,
                                                             std::uint32_t options) override;
  AXResult<long> getAttributeValueCount(const Element& element, std::string_view attribute) override;
  AXResult<CFValue> copyAttributeValues(const Element& element, std::string_view attribute, long index,
                                        long maxValues) override;
  AXResult<CFValue> copyParameterizedAttributeValue(const Element& element, std::string_view attribute,
                                                    const CFValue& parameter) override;
  AXResult<bool> isAttributeSettable(const Element& element, std::string_view attribute) override;
  AXResult<std::vector<std::string>> copyActionNames(const Element& element) override;
  std::optional<CFValue> createPointValue(Point point) override;
  std::optional<CFValue> createSizeValue(Size size) override;
  AXResult<void> setAttributeValue(const Element& element, std::string_view attribute, const CFValue& value) override;
  // A linked window's "AXRaise" puts the window in front of its
  // application's other windows, in front of all windows when the
  // application is active, and makes it the application's focused and main
  // window; then the scripted effect runs.
  AXResult<void> performAction(const Element& element, std::string_view action) override;
  AXResult<std::optional<Element>> copyElementAtPosition(const Element& element, float x, float y) override;

  // --- WindowServer -------------------------------------------------------------
  std::optional<CFValue> copyWindowInfo(std::uint32_t option, std::uint32_t relativeToWindow) override;
  bool preflightScreenCaptureAccess() override;

  // --- Displays --------------------------------------------------------------
  CGError getActiveDisplayList(std::uint32_t maxDisplays, CGDirectDisplayID* ids, std::uint32_t* count) override;
  CGDirectDisplayID displayMirrorsDisplay(CGDirectDisplayID display) override;
  Rect displayBounds(CGDirectDisplayID display) override;
  std::optional<std::size_t> currentModePixelWidth(CGDirectDisplayID display) override;

  // --- Workspace -------------------------------------------------------------
  std::vector<RunningApplication> runningApplications() override;
  std::optional<RunningApplication> runningApplication(pid_t pid) override;
  std::optional<RunningApplication> frontmostApplication() override;
  ObserverToken addObserver(std::string_view name, std::function<void(const WorkspaceNotification&)> block) override;
  void removeObserver(ObserverToken token) override;
  // Both are recorded as calls. Activation also makes the application's
  // element the system-wide "AXFocusedApplication" and posts the activation
  // notification on the calling thread.
  bool unhide(pid_t pid) override;
  bool activateWithOptions(pid_t pid, NSApplicationActivationOptions options) override;

  // --- ProcessInfo -------------------------------------------------------------
  double systemUptime() override;
  // Under the virtual clock the clock moves on at once.
  void sleepFor(double seconds) override;
  int procPidInfo(pid_t pid, int flavor, std::uint64_t arg, void* buffer, int bufferSize) override;

  // --- Dispatch --------------------------------------------------------------
  void asyncMain(std::function<void()> task) override;
  bool syncMain(std::function<void()> task) override;
  void afterMain(double seconds, std::function<void()> task) override;
  bool isMainThread() override;
  std::unique_ptr<Semaphore> createSemaphore(long value) override;

  // --- Screens ----------------------------------------------------------------
  // Recorded as a call.
  std::vector<Screen> screens() override;

 private:
  struct Node;
  struct Attribute;
  struct WindowEntry;
  class SimSemaphore;

  // An accessibility call's admission: the recorded call, its time-out and the
  // time the element takes to answer.
  struct Admission;
  Admission admit(const Element& element, const char* function, std::string attribute, double extraDelay);
  AXResult<void> finishCall(const Admission& admission);
  // One attribute call: its scripted delay, admission and answer time.
  AXResult<void> attributeCall(const Element& element, const char* function, std::string_view attribute);
  // The stored value of an attribute, or the error a read of it answers.
  AXResult<const CFValue*> attributeValueLocked(ElementId id, std::string_view attribute);
  void record(const CallRecord& call);
  // Queues the task on the main queue once the uptime reaches `deadline`.
  void mainAt(double deadline, std::function<void()> task);
  // Hands an event of the session's stream to the event monitors.
  void toMonitors(const EventRecord& event, std::int16_t subtype, std::optional<bool> toThisApplication);
  // Records a call that reaches no element.
  void recordCall(const char* function, pid_t pid, std::string attribute);
  double nowLocked() const;
  CFValue freshLocked(const CFValue& value) const;
  Node* nodeLocked(ElementId id);
  double attributeDelayLocked(ElementId id, std::string_view attribute);
  // Window arrangement (sim_window_arrangement.cpp), all with mutex_ held.
  struct WindowLink {
    std::uint32_t number = 0;
    double boundsLag = 0;
  };
  // Bounds that reach a window-server window at an uptime.
  struct PendingBounds {
    double due = 0;
    std::uint32_t number = 0;
    Rect bounds{};
  };
  WindowEntry* windowLocked(std::uint32_t number);
  void followWriteLocked(ElementId element, std::string_view attribute);
  void applyDueBoundsLocked();
  void raiseLocked(ElementId element);
  void resetArrangementLocked();

  mutable std::mutex mutex_;
  // Declared before services_, which refers to them.
  SimPasteboard pasteboard_;
  SimKeyboardLayouts keyboardLayouts_;
  EventRecorder events_;
  SimApplication application_;
  SimEventMonitors eventMonitors_;
  SimMainRunLoop mainRunLoop_;
  SimDynamicLoader dynamicLoader_;
  SimFileManager fileManager_;
  SimRunLoops runLoops_;
  SimEventTaps eventTaps_;
  Services services_;
  bool axTrusted_ = false;
  bool screenRecording_ = false;
  std::optional<double> virtualNow_;
  float systemWideTimeout_ = 0.0f;
  std::map<ElementId, Node> nodes_;
  std::map<pid_t, ElementId> appElements_;
  ElementId nextElement_ = 2;
  std::vector<RunningApplication> apps_;
  std::map<pid_t, std::pair<std::uint64_t, std::uint64_t>> processes_;
  std::vector<WindowEntry> windows_;
  bool windowListUnavailable_ = false;
  std::vector<ScriptedDisplay> displays_;
  std::vector<CallRecord> calls_;
  bool recordCalls_ = true;
  std::function<void(const CallRecord&)> hook_;
  std::map<ObserverToken, std::pair<std::string, std::function<void(const WorkspaceNotification&)>>> observers_;
  ObserverToken nextObserver_ = 1;
  std::deque<std::function<void()>> mainQueue_;
  std::function<void()> mainListener_;
  // syncMain's hand-offs and whether the main queue is served, apart from
  // mutex_, which the handed-off tasks themselves take.
  mutable std::mutex serveMutex_;
  std::condition_variable serveChanged_;
  bool mainQueueServed_ = false;
  std::map<std::pair<ElementId, std::string>, std::deque<AXError>> writeAnswers_;
  std::vector<AttributeWrite> writes_;
  std::set<CFValue::Kind> failingValueKinds_;
  std::vector<Screen> screens_;
  std::map<ElementId, WindowLink> windowLinks_;
  std::vector<PendingBounds> pendingBounds_;
  std::map<std::pair<ElementId, std::string>, std::function<CFValue(const CFValue&)>> writeAdjustments_;
  std::map<std::pair<ElementId, std::string>, std::deque<AXError>> actionAnswers_;
  std::map<std::pair<ElementId, std::string>, std::function<void()>> actionEffects_;
  std::vector<PerformedAction> performedActions_;
  std::set<pid_t> activationRefused_;
  std::vector<std::pair<Rect, ElementId>> elementAreas_;
  // Last, so that its thread stops before anything it calls into goes.
  std::unique_ptr<MainQueueTimer> timer_;
};

// The process-wide simulated desktop behind platform::services().
Desktop& shared();

}  // namespace platform::sim
