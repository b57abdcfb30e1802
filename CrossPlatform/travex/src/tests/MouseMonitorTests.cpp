// The mouse monitor: the filtered velocities, pins at a monitor's edges and rounding, as
// moves arrive on its thread; fetching each move once; the route from the watched moves
// to the callback; a watch that cannot start or that ends; the facade's own monitor; and the
// main thread's calls racing the monitor's thread.

#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

#include "CrossPlatform/travex/src/MouseMonitorThread.h"
#include "CrossPlatform/travex/src/Travex.h"
#include "CrossPlatform/travex/src/tests/TravexTestRig.h"
#include "testing/Patience.h"

namespace corvane::travex {
namespace {

using testing::Eventually;
using testing::TestComputer;
using testing::TraceRecorder;

// Feeds pointer moves to MouseMonitorThread in two ways and checks the event that LastMouseEvent
// hands out. Some tests call HandleMove directly on a monitor without a motion source, so the
// arithmetic is exact and needs no waiting. The others move a ScriptedPointerMotion that the
// monitor watches on its own thread; they wait until it is watching before they send moves, and
// count callbacks to know when those were handled. Times are in nanoseconds, velocities in points
// per second.
constexpr std::uint64_t kMs = 1'000'000;
const pointing::Monitor kScreen{true, 0, 0, 1920, 1080};

pointing::PointerMove Move(double x, double y, std::uint64_t ms, std::optional<pointing::Monitor> display = kScreen) {
  // The odd 7 ns keep the times off whole milliseconds. The offset is the same in each move, so
  // differences stay exact; moves written out by hand in the cases add it too.
  return {x, y, ms * kMs + 7, display};
}

class MouseMonitor : public ::testing::Test {
 protected:
  // Declared first and so destroyed last: it is there before the other members are made and until
  // they are gone.
  TraceRecorder trace;
  TestComputer computer;
  std::shared_ptr<pointing::ScriptedPointerMotion> motion =
      std::make_shared<pointing::ScriptedPointerMotion>(std::vector<pointing::Monitor>{kScreen});
};

TEST_F(MouseMonitor, VelocitiesPinsAndRounding) {
  struct Step {
    pointing::PointerMove move;
    double xVelocity, yVelocity;
    std::int32_t x, y;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  // Samples are averaged with weights 1, 2, 3 from the oldest, the new one weighing as much as the
  // newest kept. Samples 10 and 20 give 30 / 2 = 15; with 30, (10 + 2*20 + 2*30) / 5 = 22; with
  // 40, (10 + 2*20 + 3*30 + 3*40) / 9 = 260/9. Distances are taken between rounded points: from
  // -0.5 to 1919.5 is -1 to 1920, so 1921 points in 10 ms make 192100.
  const Case cases[] = {
      {"the first move sets the point only", {{Move(100, 100, 10), 0, 0, 100, 100}}},
      {"3 points per 10 ms to the right",
       {{Move(100, 500, 10), 0, 0, 100, 500}, {Move(103, 500, 20), 300, 0, 103, 500}}},
      {"moves under 1 ms apart change no velocity",
       {{Move(100, 500, 10), 0, 0, 100, 500},
        {Move(103, 500, 20), 300, 0, 103, 500},
        {{110, 500, 20 * kMs + 500'000 + 7, kScreen}, 300, 0, 110, 500}}},
      {"moving up is positive", {{Move(100, 500, 10), 0, 0, 100, 500}, {Move(100, 490, 20), 0, 1000, 100, 490}}},
      {"weights 1, 2, 3 and the new sample 3: 260/9",
       {{Move(0, 500, 1000), 0, 0, 0, 500},
        {Move(10, 500, 2000), 10, 0, 10, 500},
        {Move(30, 500, 3000), 15, 0, 30, 500},
        {Move(60, 500, 4000), 22, 0, 60, 500},
        {Move(100, 500, 5000), 260.0 / 9, 0, 100, 500}}},
      {"whole milliseconds: 3 points in 1.9 ms count as 1 ms",
       {{Move(100, 500, 10), 0, 0, 100, 500}, {{103, 500, 11 * kMs + 900'000 + 7, kScreen}, 3000, 0, 103, 500}}},
      {"held against the left edge keeps the velocity it came with",
       {{Move(20, 500, 10), 0, 0, 20, 500},
        {Move(0, 500, 20), -2000, 0, 0, 500},
        {Move(0, 480, 30), -2000, 1000, 0, 480}}},
      {"held against the top edge keeps the y velocity",
       {{Move(500, 10, 10), 0, 0, 500, 10},
        {Move(500, 0, 20), 0, 1000, 500, 0},
        {Move(510, 0, 30), 500, 1000, 510, 0}}},
      {"halves round away from zero",
       {{Move(-0.5, 0.5, 10, std::nullopt), 0, 0, -1, 1}, {Move(1919.5, 0.4, 20), 192100, 100, 1920, 0}}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // A new monitor for each case, so that no point or sample of the case before enters its
    // filter.
    MouseMonitorThread monitor(nullptr, nullptr);
    for (const Step& step : test.steps) {
      monitor.HandleMove(step.move);
      // Set to the opposite of what is expected, so the check shows that the call wrote it.
      bool consumed = true;
      const auto event = monitor.LastMouseEvent(consumed);
      EXPECT_FALSE(consumed);
      EXPECT_NEAR(event.xVelocity, step.xVelocity, 1e-9);
      EXPECT_NEAR(event.yVelocity, step.yVelocity, 1e-9);
      EXPECT_EQ(event.x, step.x);
      EXPECT_EQ(event.y, step.y);
    }
  }
  EXPECT_GE(trace.count("HITS = (LEFT, -, -, -)"), 1);
  // No case goes beyond y = 500 on a screen 1080 high, so BOTTOM is what the trace calls the edge
  // at y = 0.
  EXPECT_GE(trace.count("HITS = (-, -, -, BOTTOM)"), 1);
}

TEST_F(MouseMonitor, EachMoveIsFetchedOnceAndClearingOrAPreviousPointRestartsTheMeasure) {
  MouseMonitorThread monitor(nullptr, nullptr);
  monitor.HandleMove(Move(100, 500, 10));
  monitor.HandleMove(Move(103, 500, 20));
  bool consumed = true;
  EXPECT_EQ(monitor.LastMouseEvent(consumed).x, 103);
  EXPECT_FALSE(consumed);
  // A second fetch without a move between does not repeat the event: it is marked consumed and
  // comes back zeroed.
  const auto again = monitor.LastMouseEvent(consumed);
  EXPECT_TRUE(consumed);
  EXPECT_EQ(again.x, 0);
  EXPECT_EQ(again.xVelocity, 0);

  monitor.HandleMove(Move(109, 500, 30));  // raw 600 after 300: filtered 450
  EXPECT_DOUBLE_EQ(monitor.LastMouseEvent(consumed).xVelocity, 450);
  // Clears the samples but not the last point: the next move is still measured from x = 109, 1
  // point in 10 ms.
  monitor.ClearVelocityFilter();
  monitor.HandleMove(Move(110, 500, 40));  // raw 100, alone in the filter
  EXPECT_DOUBLE_EQ(monitor.LastMouseEvent(consumed).xVelocity, 100);

  monitor.ClearVelocityFilter();
  // Replaces the point but not the time, which stays that of the move at 40 ms; hence 10 ms to the
  // move at 50.
  monitor.SetPreviousPoint(0, 500);
  monitor.HandleMove(Move(20, 500, 50));  // from the placed point: 20 points in 10 ms
  EXPECT_DOUBLE_EQ(monitor.LastMouseEvent(consumed).xVelocity, 2000);
  EXPECT_EQ(trace.count("MouseMonitorThread::SetPreviousPoint(0.000000, 500.000000)"), 1);
}

// Counts the callbacks, which the monitor runs on its own thread.
class CallbackCounter {
 public:
  // The function keeps a pointer to this counter, so the counter must outlive the monitor: the
  // tests declare it first.
  std::function<void()> callback() {
    return [this] {
      std::lock_guard lock(mutex_);
      ++count_;
      changed_.notify_all();
    };
  }
  bool WaitFor(int count) {
    std::unique_lock lock(mutex_);
    // The condition is tested before waiting, so callbacks that came earlier count as well.
    return changed_.wait_for(lock, corv::testing::patience(), [&] { return count_ >= count; });
  }
  int count() {
    std::lock_guard lock(mutex_);
    return count_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int count_ = 0;
};

TEST_F(MouseMonitor, WatchedMovesReachTheCallbackOnTheMonitorsThread) {
  CallbackCounter counter;
  auto monitor = std::make_unique<MouseMonitorThread>(motion, nullptr);
  monitor->SetMouseEventCallback(counter.callback());
  // The watch starts on the monitor's thread some time after the constructor returns; a move sent
  // sooner might find nobody watching.
  ASSERT_TRUE(Eventually([&] { return motion->watching(); }));
  ASSERT_TRUE(motion->move(100, 500, 10 * kMs));
  ASSERT_TRUE(motion->move(103, 500, 20 * kMs));
  // Two callbacks mean both moves were handled, so the single fetch below gets the second one,
  // with the velocity between them.
  ASSERT_TRUE(counter.WaitFor(2));
  bool consumed = true;
  const auto event = monitor->LastMouseEvent(consumed);
  EXPECT_FALSE(consumed);
  EXPECT_EQ(event.x, 103);
  EXPECT_DOUBLE_EQ(event.xVelocity, 300);
  EXPECT_EQ(trace.count("MouseMonitorThread::Run() - Successfully created the mouse monitor."), 1);
  // Destroying the monitor has to wait for its thread, since the two checks after it look at once,
  // without Eventually.
  monitor.reset();
  EXPECT_FALSE(motion->watching()) << "the watch ends with the monitor";
  EXPECT_EQ(trace.count("MouseMonitorThread::Run - exiting thread."), 1);
}

TEST_F(MouseMonitor, WithoutADesktopOneLineAndNoMoves) {
  // Has to come before the monitor is made, as its thread tries to watch straight away.
  motion->refuse("no X display to watch");
  auto monitor = std::make_unique<MouseMonitorThread>(motion, nullptr);
  ASSERT_TRUE(Eventually([&] { return trace.count("cannot watch the pointer (no X display to watch)", 0) == 1; }));
  EXPECT_FALSE(motion->move(1, 1, kMs));
  monitor.reset();
  EXPECT_EQ(trace.count("cannot watch the pointer", 0), 1);
}

TEST_F(MouseMonitor, ADesktopThatGoesAwayEndsTheWatchOnly) {
  auto monitor = std::make_unique<MouseMonitorThread>(motion, nullptr);
  ASSERT_TRUE(Eventually([&] { return motion->watching(); }));
  motion->lose("the X server went away");
  ASSERT_TRUE(Eventually([&] { return !motion->watching(); }));
  EXPECT_EQ(trace.count("the pointer can no longer be watched (the X server went away)", 0), 1);
  // The monitor's own calls still answer.
  bool consumed = false;
  monitor->LastMouseEvent(consumed);
  monitor->ClearVelocityFilter();
  monitor.reset();
}

TEST_F(MouseMonitor, DestroyedRightAfterConstructionReturns) {
  // With nothing between the two, the destructor may run before the thread has begun to watch, and
  // must still end it each time.
  for (int i = 0; i < 20; ++i) MouseMonitorThread monitor(motion, nullptr);
  EXPECT_EQ(trace.count("MouseMonitorThread::~MouseMonitorThread()"), 20);
}

TEST_F(MouseMonitor, EachFacadeKeepsItsOwnMonitorUntilItIsUnloaded) {
  const auto facade =
      std::make_shared<Travex>(computer.clock(), computer.systemInfo, computer.mainLoop, computer.context());
  const auto other =
      std::make_shared<Travex>(computer.clock(), computer.systemInfo, computer.mainLoop, computer.context());
  auto first = facade->MouseMonitor();
  ASSERT_TRUE(first);
  EXPECT_EQ(facade->MouseMonitor(), first);
  const auto elsewhere = other->MouseMonitor();
  EXPECT_NE(elsewhere, first) << "another facade watches with a monitor of its own";
  facade->UnloadMouseMonitor();
  // Asking again after the unload does not make a new monitor.
  EXPECT_FALSE(facade->MouseMonitor());
  EXPECT_EQ(other->MouseMonitor(), elsewhere) << "unloading one facade's monitor leaves the other's";
  EXPECT_TRUE(first) << "a holder keeps it";
  other->UnloadMouseMonitor();
}

TEST_F(MouseMonitor, MainThreadCallsRaceTheMonitorsThread) {
  CallbackCounter counter;
  MouseMonitorThread monitor(motion, nullptr);
  monitor.SetMouseEventCallback(counter.callback());
  ASSERT_TRUE(Eventually([&] { return motion->watching(); }));
  constexpr int kMoves = 2000;
  std::thread mover([&] {
    // Times 2 ms apart let each move count for the velocity, and x below 1900 stays on the
    // 1920-point screen.
    for (int i = 1; i <= kMoves; ++i) motion->move(i % 1900, 500, std::uint64_t(i) * 2 * kMs);
  });
  int fetched = 0;
  // Ends once each of the 2000 moves has made its callback. Fetches may be fewer, as several moves
  // can arrive between two of them.
  while (counter.count() < kMoves) {
    bool consumed = false;
    monitor.LastMouseEvent(consumed);
    if (!consumed) ++fetched;
    // `fetched` stands still while there is nothing new, so these calls repeat; at 0 all three run
    // on each pass, which puts them against the first moves too.
    if (fetched % 3 == 0) monitor.ClearVelocityFilter();
    if (fetched % 5 == 0) monitor.SetPreviousPoint(fetched, 500);
    // The new callback counts in the same counter, so a swap in the middle of the moves loses none
    // of the count.
    if (fetched % 7 == 0) monitor.SetMouseEventCallback(counter.callback());
    std::this_thread::yield();
  }
  mover.join();
  EXPECT_TRUE(counter.WaitFor(kMoves));
  EXPECT_GE(fetched, 1);
}

}  // namespace
}  // namespace corvane::travex
