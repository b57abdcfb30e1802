// The foreground application detector over a fake desktop, and the X11 source on a private
// X server (skipped where Xvfb is missing).

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "Mac/Common/tests/PrivateXServer.h"
#include "Mac/Daemon/app/QBForegroundApplicationDetector.h"
#include "Platform/desktop/X11ForegroundSource.h"
#include "Platform/runloop/ManualRunLoop.h"

// Xlib's headers define short macro names; they come last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace agent {
namespace {

struct Recorder : QBForegroundApplicationObserver {
  std::vector<plist::Dictionary> switches;
  void frontmostApplicationDidChange(const plist::Dictionary& info) override { switches.push_back(info); }
};

desktop::ForegroundApplication app(pid_t pid, std::string path, std::string identifier) {
  return desktop::ForegroundApplication{pid, std::move(path), identifier, identifier};
}

TEST(ForegroundDetector, ObserversLearnEachSwitchAndTheCurrentApplicationAtStart) {
  runloop::ManualRunLoop loop;
  desktop::FakeForegroundSource source;
  source.front = app(42, "/usr/bin/gimp", "Gimp");
  QBForegroundApplicationDetector detector(source, loop);
  Recorder recorder;
  detector.addObserver(&recorder);
  detector.addObserver(&recorder);  // once only
  detector.start();
  detector.start();  // one handler
  EXPECT_TRUE(source.started());
  source.switchTo(app(43, "/usr/bin/inkscape", "Inkscape"));
  ASSERT_EQ(recorder.switches.size(), 2u);
  EXPECT_EQ(recorder.switches[0], (plist::Dictionary{{"applicationPath", "/usr/bin/gimp"},
                                                     {"bundleIdentifier", "Gimp"},
                                                     {"processIdentifier", 42}}));
  EXPECT_EQ(recorder.switches[1].getString("bundleIdentifier"), "Inkscape");
  EXPECT_EQ(detector.applicationPID(), 43);

  // A bare executable without an identifier updates the facts but tells nobody.
  source.switchTo(app(44, "/opt/tool", ""));
  EXPECT_EQ(recorder.switches.size(), 2u);
  EXPECT_EQ(detector.applicationPath(), "/opt/tool");
  EXPECT_EQ(detector.lastSwitchInfo(), std::nullopt);

  // No active window: everything stays as it was.
  source.switchTo(std::nullopt);
  EXPECT_EQ(detector.applicationPath(), "/opt/tool");

  detector.removeObserver(&recorder);
  EXPECT_FALSE(detector.isStarted());
  EXPECT_FALSE(source.started());
}

TEST(X11ForegroundSource, FindsTheProcessOfTheActiveWindowAndFollowsSwitches) {
  if (access(corv::testing::kXvfb, X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
  corv::testing::PrivateXServer server;
  ASSERT_FALSE(server.name().empty()) << "Xvfb did not start";

  // A window of this process, made the active one the way a window manager would.
  Display* display = XOpenDisplay(server.name().c_str());
  ASSERT_NE(display, nullptr);
  Window root = DefaultRootWindow(display);
  Window window = XCreateSimpleWindow(display, root, 0, 0, 10, 10, 0, 0, 0);
  unsigned long pid = static_cast<unsigned long>(getpid());
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&pid), 1);
  XClassHint hint{const_cast<char*>("corvtest"), const_cast<char*>("CorvTest")};
  XSetClassHint(display, window, &hint);
  auto activate = [&](Window w) {
    unsigned long value = w;
    XChangeProperty(display, root, XInternAtom(display, "_NET_ACTIVE_WINDOW", False), XA_WINDOW, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&value), 1);
    XSync(display, False);
  };
  activate(window);

  runloop::ManualRunLoop loop;
  desktop::X11ForegroundSource source(server.name());
  int switches = 0;
  ASSERT_TRUE(source.start(loop, [&] { ++switches; }));
  auto front = source.activeApplication();
  ASSERT_TRUE(front);
  EXPECT_EQ(front->pid, getpid());
  EXPECT_EQ(front->path, std::filesystem::read_symlink("/proc/self/exe").string());
  EXPECT_EQ(front->bundleIdentifier, "CorvTest");

  activate(0);
  for (int i = 0; i < 3000 && switches == 0; ++i) loop.runOnce();  // the event is on its way over the socket
  EXPECT_GE(switches, 1);
  EXPECT_EQ(source.activeApplication(), std::nullopt);
  source.stop();
  XCloseDisplay(display);
}

}  // namespace
}  // namespace agent
