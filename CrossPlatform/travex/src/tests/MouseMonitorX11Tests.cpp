// The mouse monitor on a private X server (Xvfb): XTest motion reaches it as raw motion,
// with positions and velocities; a move with a button held is not reported; once the
// server ends and another starts on its display, the moves there are reported.

#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "CrossPlatform/travex/src/MouseMonitorThread.h"
#include "CrossPlatform/travex/src/tests/TravexTestRig.h"
#include "Mac/Common/tests/PrivateXServer.h"
#include "Platform/pointer/X11PointerMotion.h"
#include "testing/Patience.h"
// Xlib's macros (None, Bool) after every header that uses the names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace corvane::travex {
namespace {

using testing::Eventually;

// The moves the monitor reported, fetched in its callback as they come.
class Reports {
 public:
  std::function<void()> callback(MouseMonitorThread& monitor) {
    return [this, &monitor] {
      bool consumed = false;
      const auto event = monitor.LastMouseEvent(consumed);
      std::lock_guard lock(mutex_);
      if (!consumed) events_.push_back(event);
      changed_.notify_all();
    };
  }
  // Waits until a report at (x, y) came.
  bool WaitFor(int x, int y) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, corv::testing::patience(), [&] {
      for (const auto& event : events_)
        if (event.x == x && event.y == y) return true;
      return false;
    });
  }
  bool Has(int x, int y) {
    std::lock_guard lock(mutex_);
    for (const auto& event : events_)
      if (event.x == x && event.y == y) return true;
    return false;
  }
  std::vector<MouseMonitorThread::MouseEvent> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<MouseMonitorThread::MouseEvent> events_;
};

TEST(MouseMonitorOnX11, XTestMotionIsReportedWithVelocitiesAndHeldButtonsAreNot) {
  if (access(corv::testing::kXvfb, X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
  testing::TraceRecorder trace;
  testing::TestComputer computer;
  // On a display number of its own: another server takes it after this one.
  auto server = corv::testing::PrivateXServer::onDisplayOfItsOwn("1600x900x24");
  ASSERT_FALSE(server->name().empty()) << "Xvfb did not start";
  const std::string display = server->name();
  Display* input = XOpenDisplay(display.c_str());
  ASSERT_NE(input, nullptr);
  int event = 0, error = 0, major = 0, minor = 0;
  ASSERT_TRUE(XTestQueryExtension(input, &event, &error, &major, &minor)) << "Xvfb without XTest";

  Reports reports;
  auto monitor = std::make_unique<MouseMonitorThread>(std::make_shared<pointing::X11PointerMotion>(display), nullptr);
  monitor->SetMouseEventCallback(reports.callback(*monitor));
  ASSERT_TRUE(Eventually([&] { return trace.count("Successfully created the mouse monitor.") == 1; }));

  // Rightwards and upwards: each step is its own raw motion event.
  const int path[][2] = {{100, 500}, {300, 450}, {500, 400}, {700, 350}};
  for (const auto& point : path) {
    // Velocities are measured between moves at least 1 ms apart: each step waits until
    // 2 ms have passed since the one before (a load only makes the gap longer).
    const auto earliest = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
    while (std::chrono::steady_clock::now() < earliest) std::this_thread::yield();
    XTestFakeMotionEvent(input, 0, point[0], point[1], CurrentTime);
    XFlush(input);
    ASSERT_TRUE(reports.WaitFor(point[0], point[1])) << point[0] << "," << point[1];
  }
  const auto moved = reports.events();
  ASSERT_FALSE(moved.empty());
  bool sawVelocity = false;
  for (const auto& report : moved) {
    EXPECT_GE(report.xVelocity, 0) << "moving right";
    EXPECT_GE(report.yVelocity, 0) << "moving up";
    sawVelocity = sawVelocity || (report.xVelocity > 0 && report.yVelocity > 0);
  }
  EXPECT_TRUE(sawVelocity) << "steps 1 ms or more apart give velocities";

  // Dragging is not watched: the move with the button down is dropped, the next plain one is not.
  XTestFakeButtonEvent(input, 1, True, CurrentTime);
  XTestFakeMotionEvent(input, 0, 900, 300, CurrentTime);
  XTestFakeButtonEvent(input, 1, False, CurrentTime);
  XTestFakeMotionEvent(input, 0, 1100, 250, CurrentTime);
  XFlush(input);
  ASSERT_TRUE(reports.WaitFor(1100, 250));
  for (const auto& report : reports.events()) EXPECT_FALSE(report.x == 900 && report.y == 300) << "a drag reported";
  XCloseDisplay(input);

  // The server ends, as at a crash, and another starts on its display: the watch goes on
  // there (moves are made until one is reported, the watch looking for the server now and
  // then), and no line says it ended.
  server->kill();
  server = std::make_unique<corv::testing::PrivateXServer>("1600x900x24", std::stoi(display.substr(1)));
  ASSERT_EQ(server->name(), display);
  input = XOpenDisplay(display.c_str());
  ASSERT_NE(input, nullptr);
  int step = 0;
  EXPECT_TRUE(Eventually([&] {
    XTestFakeMotionEvent(input, 0, 400 + step % 2, 200, CurrentTime);
    XFlush(input);
    ++step;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return reports.Has(400, 200) || reports.Has(401, 200);
  })) << "no move on the server that came back";
  XCloseDisplay(input);
  bool consumed = false;
  monitor->LastMouseEvent(consumed);
  monitor.reset();
  EXPECT_EQ(trace.count("the pointer can no longer be watched", 0), 0);
}

TEST(MouseMonitorOnX11, WithoutAnXServerOneLineAndNoEvents) {
  testing::TraceRecorder trace;
  testing::TestComputer computer;
  MouseMonitorThread monitor(std::make_shared<pointing::X11PointerMotion>(":the-display-nobody-runs"), nullptr);
  ASSERT_TRUE(Eventually([&] { return trace.count("cannot watch the pointer (no X display to watch)", 0) == 1; }));
}

}  // namespace
}  // namespace corvane::travex
