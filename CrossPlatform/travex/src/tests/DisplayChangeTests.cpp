// Display change notices: the manager's own filtering, and on a private X server (Xvfb) a
// monitor added with RandR that reaches each subscriber once.

#include <gtest/gtest.h>
// Xlib's macros (None, Bool) after GoogleTest, which uses the names.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "CrossPlatform/travex/lib/core_cpp/Subscriber.h"
#include "CrossPlatform/travex/src/DisplayChangeCallbackManager.h"
#include "Mac/Common/tests/PrivateXServer.h"
#include "Platform/pointer/X11ScreenChanges.h"
#include "testing/Patience.h"

namespace corvane::travex {
namespace {

class Counter : public Subscriber<DisplayChangeEvents> {
 public:
  void OnDisplayDidChange() override { ++changes; }
  std::atomic<int> changes{0};
};

TEST(DisplayChange, OnlyACompletedChangeOfTheMainDisplayIsPublished) {
  auto manager = std::make_shared<DisplayChangeCallbackManager>(DisplayChangeCallbackManager::WatcherFactory{});
  Counter first, second;
  first.Subscribe(manager);
  second.Subscribe(manager);
  struct Case {
    const char* name;
    std::uint32_t display;
    std::uint32_t flags;
    int published;
  };
  const Case cases[] = {
      {"beginning of a reconfiguration", DisplayChangeCallbackManager::kMainDisplayId, 1, 0},
      {"another display", 7, 0, 0},
      {"completed, main display", DisplayChangeCallbackManager::kMainDisplayId, 0, 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const int before = first.changes;
    DisplayChangeCallbackManager::onDisplaysHaveChangedCallback(test.display, test.flags, manager.get());
    EXPECT_EQ(first.changes - before, test.published);
    EXPECT_EQ(second.changes.load(), first.changes.load());
  }
}

// Waits for `done` with a bound far beyond any server's answer.
bool WaitFor(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + corv::testing::patience();
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

TEST(DisplayChange, MonitorAddedOnTheDesktopGivesOneNotice) {
  if (access(corv::testing::kXvfb, X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
  corv::testing::PrivateXServer server("1600x900x24");
  ASSERT_FALSE(server.name().empty()) << "Xvfb did not start";
  Display* control = XOpenDisplay(server.name().c_str());
  ASSERT_NE(control, nullptr);

  auto manager = std::make_shared<DisplayChangeCallbackManager>([&](std::function<void()> callback) {
    return std::make_unique<pointing::X11ScreenChanges>(server.name(), std::move(callback));
  });
  Counter counter;
  counter.Subscribe(manager);

  // A refused request fails the test instead of ending the process.
  XSetErrorHandler([](Display*, XErrorEvent* error) {
    ADD_FAILURE() << "X error " << int(error->error_code) << " of request " << int(error->request_code) << "."
                  << int(error->minor_code);
    return 0;
  });
  auto setMonitor = [&](const char* name, bool primary, int x, int width, int height, bool takesOutput = false) {
    RROutput output = 0;
    if (takesOutput) {
      XRRScreenResources* resources = XRRGetScreenResources(control, DefaultRootWindow(control));
      ASSERT_TRUE(resources && resources->noutput > 0);
      output = resources->outputs[0];
      XRRFreeScreenResources(resources);
    }
    XRRMonitorInfo monitor{};
    monitor.noutput = takesOutput ? 1 : 0;
    monitor.outputs = takesOutput ? &output : nullptr;
    monitor.name = XInternAtom(control, name, False);
    monitor.primary = primary;
    monitor.x = x;
    monitor.width = width;
    monitor.height = height;
    monitor.mwidth = width / 4;
    monitor.mheight = height / 4;
    XRRSetMonitor(control, DefaultRootWindow(control), &monitor);
    XSync(control, False);
  };
  setMonitor("RIGHT", false, 800, 800, 600);
  EXPECT_TRUE(WaitFor([&] { return counter.changes >= 1; }));
  EXPECT_EQ(counter.changes.load(), 1);
  // The server's own monitor replaced by a primary one: a change of its own.
  setMonitor("LEFT", true, 0, 800, 900, true);
  EXPECT_TRUE(WaitFor([&] { return counter.changes >= 2; }));
  manager.reset();  // the watcher stops; nothing arrives after this
  EXPECT_EQ(counter.changes.load(), 2);
  XCloseDisplay(control);
}

}  // namespace
}  // namespace corvane::travex
