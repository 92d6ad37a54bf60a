#include <gtest/gtest.h>

#include <string>

#include "deskpilot/deskpilot.h"
#include "platform/sim/desktop.hpp"
#include "taken_text.hpp"

namespace {

using deskpilot::testing::take;

const char* kRequest =
    R"({"observationId":"o","scope":{"kind":"desktop"},"maxDepth":4,"maxElements":50,"maxStringCodeUnits":80,"treeBytes":20000})";

// Whether the library holds an observation under `id`, as a host can tell:
// dp_inspect of the observation alone answers "ok" while it is stored and
// a failure naming its release once it is not. Any other answer fails the
// test.
bool stored(const std::string& id) {
  const std::string request = R"({"observationId":")" + id + R"(","maxStringCodeUnits":8})";
  const std::string answer = take(dp_inspect(request.c_str(), 90));
  if (answer == R"({"outcome":"failed","code":"internal","message":"The observation was released"})") return false;
  EXPECT_TRUE(answer.starts_with(R"({"outcome":"ok")")) << id << ": " << answer;
  return true;
}

class EntryPoints : public ::testing::Test {
 protected:
  platform::sim::Desktop& sim = platform::sim::shared();
  void SetUp() override {
    sim.reset();
    dp_set_cursor_windows("[]");
  }
  void TearDown() override { sim.reset(); }
};

TEST_F(EntryPoints, EmptyDefaultDesktopWithoutTrust) {
  EXPECT_EQ(take(dp_capabilities()), R"({"accessibility":false,"screenRecording":false})");
  EXPECT_EQ(take(dp_displays()), "[]");
  EXPECT_EQ(take(dp_observe(kRequest, 1)), R"({"outcome":"permission_missing","missing":["accessibility"]})");
  dp_cancel(2);
  EXPECT_EQ(take(dp_observe(kRequest, 2)), R"({"outcome":"permission_missing","missing":["accessibility"]})");
  // The cancellation of 2 went with that request: a trusted request 2 runs.
  sim.setAccessibilityTrusted(true);
  sim.setScreenRecordingAllowed(true);
  EXPECT_EQ(take(dp_capabilities()), R"({"accessibility":true,"screenRecording":true})");
  EXPECT_NE(take(dp_observe(kRequest, 2)).find(R"("outcome":"ok")"), std::string::npos);
}

TEST_F(EntryPoints, InvalidObserveRequests) {
  sim.setAccessibilityTrusted(true);
  const char* bad[] = {
      "",
      "not json",
      R"({"scope":{"kind":"desktop"},"maxDepth":4,"maxElements":50,"maxStringCodeUnits":80,"treeBytes":20000})",
      R"({"observationId":"o","scope":{"kind":"desktop"},"maxDepth":4,"maxElements":50,"maxStringCodeUnits":0,"treeBytes":20000})",
      R"({"observationId":"o","scope":{"kind":"desktop"},"maxDepth":4.5,"maxElements":50,"maxStringCodeUnits":8,"treeBytes":20000})",
      R"({"observationId":"o","scope":{"kind":"everything"},"maxDepth":4,"maxElements":50,"maxStringCodeUnits":8,"treeBytes":20000})",
      nullptr,
  };
  for (const char* request : bad) {
    EXPECT_EQ(take(dp_observe(request, 3)),
              R"({"outcome":"failed","code":"internal","message":"Invalid observe request"})")
        << (request ? request : "(null)");
  }
  // Undeclared keys are ignored and a null window id reads as none.
  EXPECT_NE(take(dp_observe(R"({"observationId":"o","scope":{"kind":"desktop","windowId":null},"extra":1,)"
                            R"("maxDepth":4,"maxElements":50,"maxStringCodeUnits":8,"treeBytes":20000})",
                            3))
                .find(R"("outcome":"ok")"),
            std::string::npos);
}

TEST_F(EntryPoints, ReleaseDropsTheObservationItNamesAndNothingElse) {
  dp_free(nullptr);  // freeing nothing is allowed
  sim.setAccessibilityTrusted(true);
  ASSERT_NE(take(dp_observe(kRequest, 4)).find(R"("outcome":"ok")"), std::string::npos);
  ASSERT_TRUE(stored("o"));
  dp_release_observation("never stored");
  dp_release_observation(nullptr);
  dp_release_observation("");
  EXPECT_TRUE(stored("o")) << "other ids leave it alone";
  dp_release_observation("o");
  EXPECT_FALSE(stored("o"));
}

// The id inside a JSON request is read with ill-formed UTF-8 repaired; the
// bare id given to release is repaired the same way, so the same bytes
// name the same observation.
TEST_F(EntryPoints, AnObservationStoredUnderIllFormedUtf8IsReleasedByTheSameBytes) {
  sim.setAccessibilityTrusted(true);
  const std::string id = "obs\xFF\xE2\x82";
  const std::string request =
      R"({"observationId":")" + id +
      R"(","scope":{"kind":"desktop"},"maxDepth":4,"maxElements":50,"maxStringCodeUnits":80,"treeBytes":20000})";
  ASSERT_NE(take(dp_observe(request.c_str(), 5)).find(R"("outcome":"ok")"), std::string::npos);
  const std::string repaired = "obs\xEF\xBF\xBD\xEF\xBF\xBD";
  ASSERT_TRUE(stored(repaired));
  dp_release_observation(id.c_str());
  EXPECT_FALSE(stored(repaired));
}

TEST_F(EntryPoints, CursorWindows) {
  sim.addApplication({.pid = 77});
  sim.addWindow({.number = 5, .pid = 77, .bounds = {{10, 20}, {30, 40}}});
  sim.addWindow({.number = 6, .pid = 77, .bounds = {{0, 0}, {1, 1}}, .onScreen = false});
  EXPECT_EQ(take(dp_cursor_window_bounds(5)), R"({"bounds":{"x":10,"y":20,"width":30,"height":40}})");
  EXPECT_EQ(take(dp_cursor_window_bounds(6)), R"({"bounds":null})");
  EXPECT_EQ(take(dp_cursor_window_bounds(9)), R"({"bounds":null})");

  dp_set_cursor_windows("[5, 8]");
  EXPECT_EQ(take(dp_cursor_window_bounds(5)), R"({"bounds":null})");
  for (const char* unreadable : {"5", "[5.5]", "[\"5\"]", "{}", "nonsense"}) {
    dp_set_cursor_windows(unreadable);
    EXPECT_EQ(take(dp_cursor_window_bounds(5)), R"({"bounds":null})") << unreadable;
  }
  dp_set_cursor_windows(nullptr);
  EXPECT_EQ(take(dp_cursor_window_bounds(5)), R"({"bounds":null})");

  // The observation does not see cursor windows either.
  sim.setAccessibilityTrusted(true);
  EXPECT_EQ(take(dp_observe(kRequest, 5)).find(R"("windowId":"w5")"), std::string::npos);

  dp_set_cursor_windows("[]");
  EXPECT_EQ(take(dp_cursor_window_bounds(5)), R"({"bounds":{"x":10,"y":20,"width":30,"height":40}})");
}

}  // namespace
