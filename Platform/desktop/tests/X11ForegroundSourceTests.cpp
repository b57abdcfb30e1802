// The X11 foreground source on a private X server that is not up yet when the source starts,
// or that ends under it: once a server answers on the display, the source watches it, tells
// a switch and reads the window made active there. And on a server that announces the active
// window again and again: only another application in front is a switch.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include "Mac/Common/tests/PrivateXServer.h"
#include "Platform/desktop/X11ForegroundSource.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "testing/Patience.h"

// Xlib's headers define short macro names; they come last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace desktop {
namespace {

// A window of this process made the active one on `name`'s server, as a window manager
// would; it lasts as long as the object.
class ActiveWindowOfThisProcess {
 public:
  explicit ActiveWindowOfThisProcess(const std::string& name) : display_(XOpenDisplay(name.c_str())) {
    if (!display_) return;
    const Window root = DefaultRootWindow(display_);
    const Window window = XCreateSimpleWindow(display_, root, 0, 0, 10, 10, 0, 0, 0);
    unsigned long pid = static_cast<unsigned long>(getpid());
    XChangeProperty(display_, window, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&pid), 1);
    unsigned long active = window;
    XChangeProperty(display_, root, XInternAtom(display_, "_NET_ACTIVE_WINDOW", False), XA_WINDOW, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&active), 1);
    XSync(display_, False);
  }
  ~ActiveWindowOfThisProcess() {
    if (display_) XCloseDisplay(display_);
  }
  ActiveWindowOfThisProcess(const ActiveWindowOfThisProcess&) = delete;
  ActiveWindowOfThisProcess& operator=(const ActiveWindowOfThisProcess&) = delete;

  bool shown() const { return display_ != nullptr; }

 private:
  Display* display_;
};

// Steps the loop until `done` holds; a step that runs nothing moves the loop's clock on to the
// source's next look for a server, and lets a millisecond pass for the server's answers.
bool stepUntil(runloop::ManualRunLoop& loop, const std::function<bool()>& done, const char* waitedFor) {
  const auto end = std::chrono::steady_clock::now() + corv::testing::patience();
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) {
      corv::testing::reportGaveUp(waitedFor, {}, corv::testing::patience());
      return false;
    }
    if (loop.runOnce() == 0) {
      loop.advance(X11ServerReturn::kInterval);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  return true;
}

struct ServerCase {
  const char* name;
  bool serverAtStart;  // else the display has no server yet when the source starts
  friend void PrintTo(const ServerCase& c, std::ostream* out) { *out << c.name; }
};

class X11ForegroundSourceNextServer : public ::testing::TestWithParam<ServerCase> {};

TEST_P(X11ForegroundSourceNextServer, WatchesTheServerThatAnswersOnTheDisplay) {
  if (access(corv::testing::kXvfb, X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
  auto server = corv::testing::PrivateXServer::onDisplayOfItsOwn();
  ASSERT_FALSE(server->name().empty()) << "Xvfb did not start";
  const std::string display = server->name();
  if (!GetParam().serverAtStart) server.reset();  // its number stays free: no other test's server takes it

  ApplicationIdentity identity(corv::DesktopEntryDirectories{{}});
  runloop::ManualRunLoop loop;
  X11ForegroundSource source(display, identity);
  int switches = 0;
  ASSERT_TRUE(source.start(loop, [&] { ++switches; }));
  if (GetParam().serverAtStart) {
    {
      ActiveWindowOfThisProcess window(display);
      ASSERT_TRUE(window.shown());
      ASSERT_TRUE(stepUntil(loop, [&] { return source.activeApplication().has_value(); },
                            "the first server's active window"));
    }
    server->kill();
    EXPECT_TRUE(stepUntil(loop, [&] { return !source.activeApplication(); },
                          "no active window once the first server went away"));
  } else {
    EXPECT_EQ(source.activeApplication(), std::nullopt);
  }

  const int before = switches;
  server = std::make_unique<corv::testing::PrivateXServer>("320x240x24", std::stoi(display.substr(1)));
  ASSERT_EQ(server->name(), display) << "Xvfb did not start on the display again";
  ActiveWindowOfThisProcess window(display);
  ASSERT_TRUE(window.shown());
  std::optional<ForegroundApplication> front;
  EXPECT_TRUE(stepUntil(
      loop,
      [&] {
        front = source.activeApplication();
        return switches > before && front && front->pid == getpid();
      },
      "a switch told and this process's window read on the next server"))
      << "switches told: " << switches - before << ", front process: " << (front ? front->pid : 0);
  source.stop();
}

// Windows on `name`'s server, made active as a window manager announces them: each
// announcement writes _NET_ACTIVE_WINDOW again, whether or not it changed.
class AnnouncingWindowManager {
 public:
  explicit AnnouncingWindowManager(const std::string& name) : display_(XOpenDisplay(name.c_str())) {}
  ~AnnouncingWindowManager() {
    if (display_) XCloseDisplay(display_);
  }
  AnnouncingWindowManager(const AnnouncingWindowManager&) = delete;
  AnnouncingWindowManager& operator=(const AnnouncingWindowManager&) = delete;

  bool connected() const { return display_ != nullptr; }

  // A window of process `pid` whose WM_CLASS is `windowClass`.
  Window window(pid_t pid, const char* windowClass) {
    const Window window = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 10, 10, 0, 0, 0);
    unsigned long number = static_cast<unsigned long>(pid);
    XChangeProperty(display_, window, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&number), 1);
    std::string name = windowClass;
    XClassHint hint{name.data(), name.data()};
    XSetClassHint(display_, window, &hint);
    XSync(display_, False);
    return window;
  }

  // Announces `window` as the active one; the server has handled it on return.
  void announce(Window window) {
    unsigned long active = window;
    XChangeProperty(display_, DefaultRootWindow(display_), XInternAtom(display_, "_NET_ACTIVE_WINDOW", False),
                    XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&active), 1);
    XSync(display_, False);
  }

 private:
  Display* display_;
};

// Steps the loop until a step runs something: the source's read of the notices the server
// sent it (each announcement is one notice, handled on its own).
bool serveNextRead(runloop::ManualRunLoop& loop) {
  const auto end = std::chrono::steady_clock::now() + corv::testing::patience();
  while (loop.runOnce() == 0) {
    if (std::chrono::steady_clock::now() > end) {
      corv::testing::reportGaveUp("the source to read the server's notice", {}, corv::testing::patience());
      return false;
    }
  }
  return true;
}

TEST(X11ForegroundSourceSwitches, OnlyAnotherApplicationInFrontIsASwitch) {
  if (access(corv::testing::kXvfb, X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
  corv::testing::PrivateXServer server;
  ASSERT_FALSE(server.name().empty()) << "Xvfb did not start";
  ApplicationIdentity identity(corv::DesktopEntryDirectories{{}});
  runloop::ManualRunLoop loop;
  X11ForegroundSource source(server.name(), identity);
  int switches = 0;
  ASSERT_TRUE(source.start(loop, [&] { ++switches; }));

  AnnouncingWindowManager manager(server.name());
  ASSERT_TRUE(manager.connected());
  const Window notes = manager.window(getpid(), "CorvaneNotes");
  const Window moreNotes = manager.window(getpid(), "CorvaneNotes");  // another window of the same
  const Window sketch = manager.window(getppid(), "CorvaneSketch");    // another process's

  struct Step {
    const char* what;
    Window announced;
    int times;
    int switchesAfter;
    const char* frontClass;  // none: no application in front
  } steps[] = {
      {"the first window in front", notes, 1, 1, "CorvaneNotes"},
      {"the same window announced again", notes, 200, 1, "CorvaneNotes"},
      {"another window of the same application", moreNotes, 1, 1, "CorvaneNotes"},
      {"that window announced again", moreNotes, 50, 1, "CorvaneNotes"},
      {"another application", sketch, 1, 2, "CorvaneSketch"},
      {"it announced again", sketch, 20, 2, "CorvaneSketch"},
      {"no window in front", 0, 1, 3, nullptr},
      {"no window announced again", 0, 10, 3, nullptr},
      {"back to the first application", notes, 1, 4, "CorvaneNotes"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    for (int i = 0; i < step.times; ++i) {
      manager.announce(step.announced);
      ASSERT_TRUE(serveNextRead(loop));
    }
    EXPECT_EQ(switches, step.switchesAfter);
    const auto front = source.activeApplication();
    if (!step.frontClass) {
      EXPECT_EQ(front, std::nullopt);
      continue;
    }
    ASSERT_TRUE(front);
    EXPECT_EQ(front->windowClass, step.frontClass);
  }
  source.stop();
}

INSTANTIATE_TEST_SUITE_P(, X11ForegroundSourceNextServer,
                         ::testing::Values(ServerCase{"NoServerAtTheStart", false},
                                           ServerCase{"AServerThatWentAway", true}),
                         [](const ::testing::TestParamInfo<ServerCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace desktop
