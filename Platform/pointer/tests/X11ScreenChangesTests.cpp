// The screen change watcher on a private X server whose server ends (as at a crash) and
// another starts on the same display number, with monitors of its own: the watcher tells
// the change, and the monitors set on the new server reach it as before.

#include <gtest/gtest.h>
// Xlib's macros (None, Bool) after GoogleTest, which uses the names.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "Mac/Common/tests/PrivateXServer.h"
#include "Platform/pointer/X11ScreenChanges.h"

namespace pointing {
namespace {

// Waits for `done` with a bound far beyond any server's answer and the watcher's looks.
bool eventually(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void addMonitor(Display* control, const char* name, int x, int width, int height) {
  XRRMonitorInfo monitor{};
  monitor.name = XInternAtom(control, name, False);
  monitor.x = x;
  monitor.width = width;
  monitor.height = height;
  monitor.mwidth = width / 4;
  monitor.mheight = height / 4;
  XRRSetMonitor(control, DefaultRootWindow(control), &monitor);
  XSync(control, False);
}

TEST(X11ScreenChanges, AServerOnTheDisplayAgainIsWatched) {
  if (access(corv::testing::kXvfb, X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
  auto server = corv::testing::PrivateXServer::onDisplayOfItsOwn("1600x900x24");
  ASSERT_FALSE(server->name().empty()) << "Xvfb did not start";
  const std::string display = server->name();
  std::atomic<int> changes{0};
  X11ScreenChanges watcher(display, [&] { ++changes; });
  ASSERT_TRUE(watcher.watching());

  server->kill();
  // Another screen on the display: its monitors are not the ones before.
  server = std::make_unique<corv::testing::PrivateXServer>("1024x768x24", std::stoi(display.substr(1)));
  ASSERT_EQ(server->name(), display);
  ASSERT_TRUE(eventually([&] { return changes >= 1; })) << "the new server's monitors were not told";
  EXPECT_TRUE(watcher.watching());

  Display* control = XOpenDisplay(display.c_str());
  ASSERT_NE(control, nullptr);
  const int before = changes;
  addMonitor(control, "RIGHT", 512, 512, 768);
  EXPECT_TRUE(eventually([&] { return changes > before; })) << "a monitor set on the new server was not told";
  XCloseDisplay(control);
}

}  // namespace
}  // namespace pointing
