// deskpilot's own time per observed element: a "desktop" observation of one
// application whose window holds 1,000, 5,000 and 20,000 elements (buttons,
// labels, text fields and groups, eight children each), run as dp_observe
// runs it (decode, observe, encode, finish) on a simulated desktop with its
// call recording switched off. The simulated desktop's own share is measured
// in the same run by making the same platform calls again without deskpilot;
// deskpilot's time is the paired difference, divided by the element count.
// The walk should cost the same per element in a large window as in a small
// one: the last line compares 20,000 elements with 1,000.
//
// usage: observe_walk_bench [rounds]   (default 15)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/decode.hpp"
#include "core/desk.hpp"
#include "core/envelope.hpp"
#include "core/registry.hpp"
#include "observe/observe.hpp"
#include "paired_stats.hpp"
#include "platform/sim/desktop.hpp"
#include "sim_call_replay.hpp"
#include "support/json/value.hpp"

namespace {

using platform::CFValue;
using platform::sim::ElementId;

constexpr pid_t kPid = 4242;
constexpr int kFanOut = 8;
constexpr std::uint64_t kRequestId = 7;

// One application with one on-screen window whose accessibility tree holds
// `count` elements below the window, breadth first.
void script_window(platform::sim::Desktop& sim, int count) {
  const platform::Rect frame{{0, 0}, {1440, 900}};
  sim.addApplication({.pid = kPid,
                      .bundleIdentifier = "com.example.large",
                      .localizedName = "Large",
                      .active = true,
                      .startTime = std::pair<std::uint64_t, std::uint64_t>{1700000000, 1}});
  sim.addWindow({.number = 77, .pid = kPid, .bounds = frame, .title = "Large document"});

  const ElementId window = sim.addElement(kPid);
  sim.setAttribute(window, "AXRole", "AXWindow");
  sim.setAttribute(window, "AXPosition", frame.origin);
  sim.setAttribute(window, "AXSize", frame.size);
  sim.setAttribute(window, "AXTitle", "Large document");
  sim.setAttribute(window, "AXMinimized", false);

  std::vector<ElementId> nodes{window};
  for (int i = 0; i < count; ++i) {
    const ElementId e = sim.addElement(kPid);
    const std::string n = std::to_string(i);
    switch (i % 4) {
      case 0:
        sim.setAttribute(e, "AXRole", "AXGroup");
        break;
      case 1:
        sim.setAttribute(e, "AXRole", "AXButton");
        sim.setAttribute(e, "AXTitle", "Button " + n);
        sim.setAttribute(e, "AXEnabled", true);
        sim.setAttribute(e, "AXPosition", platform::Point{10.0 + i % 700, 20.0 + i % 500});
        sim.setAttribute(e, "AXSize", platform::Size{80, 24});
        sim.setActions(e, {"AXPress", "AXShowMenu"});
        break;
      case 2:
        sim.setAttribute(e, "AXRole", "AXStaticText");
        sim.setAttribute(e, "AXValue", "Label number " + n + " with some words");
        break;
      default:
        sim.setAttribute(e, "AXRole", "AXTextField");
        sim.setAttribute(e, "AXDescription", "Field " + n);
        sim.setAttribute(e, "AXNumberOfCharacters", 12);
        sim.setAttribute(e, "AXValue", "value of " + n, true);
        sim.setAttribute(e, "AXFocused", false, true);
        sim.setAttribute(e, "AXEnabled", true);
        break;
    }
    nodes.push_back(e);
  }
  // Node k's children are nodes k * fan-out + 1 ... (node 0 is the window).
  for (std::size_t parent = 0; parent < nodes.size(); ++parent) {
    std::vector<ElementId> kids;
    for (std::size_t k = parent * kFanOut + 1; k <= parent * kFanOut + kFanOut && k < nodes.size(); ++k) {
      kids.push_back(nodes[k]);
      sim.setAttribute(nodes[k], "AXParent", sim.value(nodes[parent]));
    }
    if (!kids.empty()) sim.setAttribute(nodes[parent], "AXChildren", sim.values(kids));
  }
  const ElementId app = sim.applicationElement(kPid);
  sim.setAttribute(app, "AXWindows", sim.values({window}));
  sim.setAttribute(app, "AXMainWindow", sim.value(window));
  sim.setAttribute(app, "AXFocusedWindow", sim.value(window));
}

// What dp_observe does with a request text, on the given desk.
std::size_t observe_like_entry_point(const deskpilot::Desk& desk, const std::string& request) {
  auto decoded = deskpilot::decode<deskpilot::ObserveRequest>(request);
  char* text = deskpilot::encode(deskpilot::observe(desk, *decoded, kRequestId));
  desk.registry.finish(kRequestId);
  const std::size_t length = std::char_traits<char>::length(text);
  std::free(text);
  return length;
}

struct Figures {
  bench::Spread own_us;  // deskpilot per element
  bench::Spread sim_us;  // the simulated desktop per element
};

Figures measure(int count, std::size_t rounds) {
  platform::sim::Desktop sim;
  sim.setAccessibilityTrusted(true);
  sim.useVirtualClock(1000.0);  // the 3-second desktop budget never runs out under load
  sim.setCallRecording(false);
  script_window(sim, count);

  const std::string request = R"({"observationId":"bench","scope":{"kind":"desktop"},"maxDepth":64,"maxElements":)" +
                              std::to_string(count) + R"(,"maxStringCodeUnits":256,"treeBytes":1000000000000})";

  deskpilot::CursorWindows cursors;
  auto registry = deskpilot::Registry::create(sim, sim);
  const deskpilot::Desk desk{sim.services(), *registry, cursors};

  bench::SimCallReplay replay(sim);
  auto replayRegistry = deskpilot::Registry::create(replay, replay);
  const deskpilot::Desk replayDesk{replay.services(), *replayRegistry, cursors};
  observe_like_entry_point(replayDesk, request);  // the steady state: a second observation under one id
  replay.clear();
  observe_like_entry_point(replayDesk, request);

  // The walk must have taken every element, or the figure means nothing.
  auto decoded = deskpilot::decode<deskpilot::ObserveRequest>(request);
  const auto result = deskpilot::observe(desk, *decoded, kRequestId);
  registry->finish(kRequestId);
  const auto* elements = result.find("elements");
  const auto* truncated = result.find("truncated");
  if (!elements || elements->as_array().size() != static_cast<std::size_t>(count) || !truncated ||
      truncated->as_bool()) {
    std::fprintf(stderr, "the observation of %d elements did not take them all\n", count);
    std::exit(1);
  }

  const std::vector<std::function<double()>> sides = {
      [&] {
        const auto start = bench::Clock::now();
        observe_like_entry_point(desk, request);
        return bench::microseconds(start, bench::Clock::now());
      },
      [&] {
        const auto start = bench::Clock::now();
        replay.replay();
        return bench::microseconds(start, bench::Clock::now());
      },
  };
  bench::interleaved(2, sides);
  const auto times = bench::interleaved(rounds, sides);
  std::vector<double> own = bench::differences(times[0], times[1]);
  std::vector<double> simulated = times[1];
  for (double& v : own) v /= count;
  for (double& v : simulated) v /= count;
  std::printf("%d elements (%zu platform calls per observation)\n", count, replay.size());
  Figures f{bench::spread(own), bench::spread(simulated)};
  bench::print("  deskpilot per element (paired difference)", f.own_us, "us");
  bench::print("  simulated desktop per element", f.sim_us, "us");
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  const auto rounds = static_cast<std::size_t>(argc > 1 ? std::max(1, std::atoi(argv[1])) : 15);
  std::printf("rounds: %zu\n", rounds);
  const Figures small = measure(1000, rounds);
  measure(5000, rounds);
  const Figures large = measure(20000, rounds);
  std::printf("%-44s %10.3f     (median per element, 20,000 : 1,000)\n", "growth 20,000 : 1,000",
              large.own_us.median / small.own_us.median);
  return 0;
}
