// System information of a real X desktop (a private Xvfb with two RandR monitors), and
// what the agent's X connections do when the server goes away.

#include <gtest/gtest.h>
// Xlib's macros (None, Bool) after GoogleTest, which uses the names.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CrossPlatform/travex/lib/core_cpp/SystemInfoMac.h"
#include "Mac/Common/tests/PrivateXServer.h"
#include "Platform/desktop/X11Display.h"
#include "Platform/desktop/X11ForegroundSource.h"
#include "Platform/pointer/X11Screens.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "Platform/log/tests/PlatformLogLines.h"

namespace corvane {
namespace {

class X11Desktop : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(corv::testing::kXvfb, X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
    server_ = std::make_unique<corv::testing::PrivateXServer>("1600x900x24");
    ASSERT_FALSE(server_->name().empty()) << "Xvfb did not start";
    control_ = XOpenDisplay(server_->name().c_str());
    ASSERT_NE(control_, nullptr);
    // A refused request fails the test instead of ending the process.
    XSetErrorHandler([](Display*, XErrorEvent* error) {
      ADD_FAILURE() << "X error " << int(error->error_code) << " of request " << int(error->request_code) << "."
                    << int(error->minor_code);
      return 0;
    });
  }
  void TearDown() override {
    if (control_) XCloseDisplay(control_);
  }
  // A monitor of the server, made as a desktop with two screens would have it; the one
  // that takes the server's output replaces the monitor the server made for it.
  void SetMonitor(const char* name, bool primary, int x, int y, int width, int height, bool takesOutput = false) {
    RROutput output = 0;
    if (takesOutput) {
      XRRScreenResources* resources = XRRGetScreenResources(control_, DefaultRootWindow(control_));
      ASSERT_TRUE(resources && resources->noutput > 0);
      output = resources->outputs[0];
      XRRFreeScreenResources(resources);
    }
    XRRMonitorInfo monitor{};
    monitor.name = XInternAtom(control_, name, False);
    monitor.primary = primary;
    monitor.automatic = False;
    monitor.x = x;
    monitor.y = y;
    monitor.width = width;
    monitor.height = height;
    monitor.mwidth = width / 4;
    monitor.mheight = height / 4;
    monitor.noutput = takesOutput ? 1 : 0;
    monitor.outputs = takesOutput ? &output : nullptr;
    XRRSetMonitor(control_, DefaultRootWindow(control_), &monitor);
    XSync(control_, False);
  }

  std::unique_ptr<corv::testing::PrivateXServer> server_;
  Display* control_ = nullptr;
};

TEST_F(X11Desktop, TwoMonitorsThePrimaryOneMain) {
  SetMonitor("LEFT", false, 0, 0, 800, 900, true);
  SetMonitor("RIGHT", true, 800, 100, 800, 600);

  SystemInfoMac info(std::make_shared<pointing::X11Screens>(server_->name()));
  EXPECT_EQ(info.GetMainMonitor(), MonitorInfo(true, Rect({800, 100}, 800, 600)));
  const auto monitors = info.GetMonitors();
  ASSERT_EQ(monitors.size(), 2u);
  const MonitorInfo left(false, Rect({0, 0}, 800, 900)), right(true, Rect({800, 100}, 800, 600));
  EXPECT_TRUE((monitors[0] == left && monitors[1] == right) || (monitors[0] == right && monitors[1] == left));
  EXPECT_EQ(info.GetMonitor({10, 890}), left);
  EXPECT_EQ(info.GetMonitor({1599, 699}), right);
  EXPECT_EQ(info.GetMonitor({1000, 50}), MonitorInfo());  // above the right monitor

  XWarpPointer(control_, None, DefaultRootWindow(control_), 0, 0, 0, 0, 1234, 321);
  XSync(control_, False);
  EXPECT_EQ(info.CursorPos(), Point(1234, 321));
}

TEST_F(X11Desktop, ALostServerEndsOnlyTheConnectionsUsers) {
  platform_log::testing::PlatformLogLines log;
  SystemInfoMac info(std::make_shared<pointing::X11Screens>(server_->name()));
  ASSERT_FALSE(info.GetMonitors().empty());
  runloop::ManualRunLoop loop;
  desktop::ApplicationIdentity identity(corv::DesktopEntryDirectories{{}});
  desktop::X11ForegroundSource foreground(server_->name(), identity);
  int switches = 0;
  ASSERT_TRUE(foreground.start(loop, [&] { ++switches; }));

  XCloseDisplay(control_);
  control_ = nullptr;
  server_->kill();

  // Each user finds out at its next use of the connection, and the process goes on.
  EXPECT_TRUE(info.GetMonitors().empty());
  EXPECT_EQ(info.CursorPos(), Point());
  EXPECT_EQ(info.GetMainMonitor(), MonitorInfo(true, Rect()));
  loop.runUntilIdle();
  EXPECT_EQ(foreground.activeApplication(), std::nullopt);
  loop.runUntilIdle();
  EXPECT_EQ(loop.activeFdSources(), 0u);
  EXPECT_EQ(switches, 0);
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 2u);
  for (const char* user : {"the screen reader", "the foreground source"}) {
    int found = 0;
    for (const auto& line : lines) found += line.find(user) != std::string::npos;
    EXPECT_EQ(found, 1) << user;
  }
  EXPECT_NE(lines[0].find("The X server of " + server_->name() + " went away"), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace corvane
