// Threaded capture and preview tests, also run under ThreadSanitizer: answers
// that arrive after their waiter gave up, and frames that race with polls,
// stops and unpins.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "capture/capture.hpp"
#include "capture/preview.hpp"
#include "capture_fixture.hpp"
#include "core/decode.hpp"
#include "core/envelope.hpp"

namespace deskpilot {
namespace {

using namespace deskpilot::testing;
using platform::sim::settleQueues;

const char* kRegion =
    R"({"width":10,"height":10,"regions":[{"displayId":"1","imageRect":{"x":0,"y":0,"width":10,"height":10},"desktopRect":{"x":0,"y":0,"width":10,"height":10}}]})";
const char* kWindowPlan = R"({"width":8,"height":8,"regions":[],"windowId":"w7"})";
const char* kOffScreen =
    R"({"width":8,"height":8,"windowId":"w7","offScreenObservationId":"obs","regions":[)"
    R"({"displayId":"1","imageRect":{"x":0,"y":0,"width":8,"height":8},"desktopRect":{"x":10,"y":10,"width":20,"height":10}}]})";

TEST(LateCompletions, AnswersAfterTheCaptureGaveUpDoNoHarm) {
  CaptureWorld world;
  std::vector<std::thread> threads;
  std::atomic<int> gaveUp{0};
  // Content answers held back: every capture gives up, on several threads.
  world.capture.holdCompletions(true);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      auto plan = decode<CapturePlan>(t % 2 ? kRegion : kWindowPlan);
      CaptureResult r = capture(world.desk(), *plan, static_cast<std::uint64_t>(100 + t));
      if (encodeText(r.result) == encodeText(failed(kCaptureUnavailable))) ++gaveUp;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(gaveUp.load(), 4);
  // Now the answers come, to waiters that are gone.
  EXPECT_EQ(world.capture.releaseCompletions(), 4u);
  ASSERT_TRUE(settleQueues());

  // The same for images: content comes at once, the image too late.
  world.capture.holdCompletions(false);
  world.capture.setAnswerHook([&](std::string_view what) {
    if (what == "content") world.capture.holdCompletions(true);
  });
  for (const char* json : {kRegion, kWindowPlan}) {
    CaptureResult r = capture(world.desk(), *decode<CapturePlan>(json), 200);
    EXPECT_FALSE(r.png);
    world.capture.holdCompletions(false);
    world.capture.releaseCompletions();
    ASSERT_TRUE(settleQueues());
  }
}

TEST(LateCompletions, AStreamThatStartsAfterTheScreenshotGaveUpIsStopped) {
  CaptureWorld world;
  world.sim.removeWindow(kWindow);
  world.addWindow(kWindow, platform::Rect{{10, 10}, {20, 10}}, "Doc", false);
  // The stream's start answer is held until the screenshot waited out its frame.
  world.capture.setAnswerHook([&](std::string_view what) {
    if (what == "content") world.capture.holdCompletions(true);
  });
  CaptureResult r = capture(world.desk(), *decode<CapturePlan>(kOffScreen), 1);
  EXPECT_EQ(encodeText(r.result), encodeText(failed(kCaptureWindowFailed)));
  world.capture.setAnswerHook(nullptr);
  world.capture.holdCompletions(false);
  world.capture.releaseCompletions();
  ASSERT_TRUE(settleQueues());
  // A stream the system still runs would still be listed.
  EXPECT_TRUE(world.capture.streams().empty());
}

TEST(PreviewRaces, FramesPollsStopsAndPinsInterleave) {
  CaptureWorld world;
  {
    Preview preview(world.desk());
    const std::string pinA = R"({"token":"a","observationId":"obs","windowId":"w7"})";
    ASSERT_EQ(encodeText(preview.pin(pinA)), R"({"retained":true})");
    std::atomic<bool> done{false};
    std::thread frames([&] {
      while (!done) {
        world.capture.sendFrame(kWindow, platform::SCFrameStatus::Complete);
        std::this_thread::yield();
      }
    });
    std::thread poller([&] {
      std::int64_t seen = 0;
      while (!done) {
        Preview::FrameAnswer f = preview.frame("a", static_cast<std::int32_t>(seen));
        const Value* sequence = f.state.find("sequence");
        if (f.jpeg && sequence) {
          auto n = static_cast<std::int64_t>(sequence->as_number().as_double());
          EXPECT_GT(n, 0);
          seen = n;
        }
      }
    });
    for (int round = 0; round < 20; ++round) {
      preview.start("a", static_cast<std::uint64_t>(round));
      std::this_thread::yield();
      if (round % 3 == 0) {
        preview.pin(R"({"token":"a"})");
        preview.pin(pinA);
      } else {
        preview.stop("a");
      }
    }
    done = true;
    frames.join();
    poller.join();
    ASSERT_TRUE(settleQueues());
  }
  ASSERT_TRUE(settleQueues());
}

}  // namespace
}  // namespace deskpilot
