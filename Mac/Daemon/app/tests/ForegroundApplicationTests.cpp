// The desktop's front application handed to the device objects' detector over a fake desktop, and the X11 source on a private
// X server (skipped where Xvfb is missing).

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "CrossPlatform/plugin_manager/src/IVaridivo.h"
#include "CrossPlatform/plugin_manager/src/PluginManager.h"
#include "CrossPlatform/plugin_manager/src/PluginManagerImpl.h"
#include "CrossPlatform/plugin_manager/src/RecordingOverlayVaridivo.h"
#include "Mac/Common/tests/PrivateXServer.h"
#include "Mac/Common/tests/TempDir.h"
#include "Mac/Daemon/app/DesktopForegroundApplicationSource.h"
#include "Mac/Daemon/devices/QBForegroundApplicationDetector.h"
#include "Mac/Daemon/plugins/PluginManagerDeviceQueries.h"
#include "Platform/desktop/X11ForegroundSource.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "testing/RunLoopUntil.h"

// Xlib's headers define short macro names; they come last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace agent {
namespace {

// The front application of that process and executable, its name also its entry's id.
desktop::ForegroundApplication frontApplication(pid_t pid, std::string path, std::string name) {
  desktop::ForegroundApplication application;
  application.pid = pid;
  application.path = std::move(path);
  application.name = name;
  application.bundleIdentifier = std::move(name);
  return application;
}

TEST(DesktopForegroundApplicationSource, HandsEachSwitchOfTheDesktopToTheDetectorsListener) {
  runloop::ManualRunLoop loop;
  auto fake = std::make_unique<desktop::FakeForegroundSource>();
  desktop::FakeForegroundSource* desktopSide = fake.get();
  desktopSide->front = frontApplication(42, "/usr/bin/gimp", "Gimp");
  DesktopForegroundApplicationSource source(std::move(fake), loop);
  std::vector<plist::Dictionary> switches;
  source.start([&](const ForegroundApplication& app) { switches.push_back(app.dictionary()); });
  EXPECT_EQ(source.current()->dictionary(), (plist::Dictionary{{"applicationPath", "/usr/bin/gimp"},
                                                               {"bundleIdentifier", "Gimp"},
                                                               {"processIdentifier", 42}}));
  desktopSide->switchTo(frontApplication(43, "/usr/bin/inkscape", "Inkscape"));
  desktopSide->switchTo(std::nullopt);  // no active window: nothing to tell
  ASSERT_EQ(switches.size(), 1u);
  EXPECT_EQ(switches[0].getString("applicationPath"), "/usr/bin/inkscape");
  source.stop();
  EXPECT_FALSE(desktopSide->started());
}

// The device objects' plug-in host hands the gesture code the manager's overlay renderer.
TEST(PluginManagerDeviceQueries, OverlayRendererIsTheManagers) {
  runloop::ManualRunLoop loop;  // the host's main loop (its dial is not turned here)
  auto manager = std::make_shared<PluginManager>(host_clock::MonotonicMilliseconds, loop);
  PluginManagerDeviceQueries services(*manager);
  EXPECT_EQ(services.varidivo(), nullptr);  // not initialised: no renderer

  RecordingOverlayVaridivo* renderer = nullptr;
  manager->impl().SetRendererFactory([&](IVaridivoCallback&) {
    auto made = std::make_unique<RecordingOverlayVaridivo>();
    renderer = made.get();
    return made;
  });
  const ::corv::testing::TempDir empty;
  const std::string none = (empty / "no-plugins").string();
  manager->Initialize(none, nullptr, none);
  const auto overlay = services.varidivo();
  ASSERT_TRUE(overlay);
  EXPECT_EQ(overlay, manager->getVaridivo());
  overlay->hideOverlay("p", "s");
  EXPECT_EQ(renderer->CallsOf("dispatch", VaridivoRequest::Timeout).size(), 1u);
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

  // The window's class names an installed application through its StartupWMClass.
  corv::testing::TempDir data;
  std::filesystem::create_directories(data.path() / "applications");
  std::ofstream(data.path() / "applications/org.example.CorvTest.desktop")
      << "[Desktop Entry]\nType=Application\nName=Corv Test\nExec=corvtest\nStartupWMClass=CorvTest\n";
  desktop::ApplicationIdentity identity(corv::DesktopEntryDirectories{{data.path()}});

  runloop::ManualRunLoop loop;
  desktop::X11ForegroundSource source(server.name(), identity);
  int switches = 0;
  ASSERT_TRUE(source.start(loop, [&] { ++switches; }));
  auto front = source.activeApplication();
  ASSERT_TRUE(front);
  EXPECT_EQ(front->pid, getpid());
  EXPECT_EQ(front->path, std::filesystem::read_symlink("/proc/self/exe").string());
  EXPECT_EQ(front->bundleIdentifier, "org.example.CorvTest");
  EXPECT_EQ(front->windowClass, "CorvTest");
  EXPECT_EQ(front->applicationId, "");

  activate(0);
  // The event is on its way over the socket.
  EXPECT_TRUE(corv::testing::runLoopUntil(loop, [&] { return switches > 0; }));
  EXPECT_EQ(source.activeApplication(), std::nullopt);
  source.stop();
  XCloseDisplay(display);
}

// Two windows of one program under one class: the one whose GTK application id names a
// desktop entry is that entry's application, the other is found by its class.
TEST(X11ForegroundSource, AGtkApplicationIdNamesTheDesktopEntryOfAWindow) {
  if (access(corv::testing::kXvfb, X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
  corv::testing::PrivateXServer server;
  ASSERT_FALSE(server.name().empty()) << "Xvfb did not start";
  Display* display = XOpenDisplay(server.name().c_str());
  ASSERT_NE(display, nullptr);
  Window root = DefaultRootWindow(display);
  unsigned long pid = static_cast<unsigned long>(getpid());
  const auto window = [&](const char* gtkApplicationId) {
    Window w = XCreateSimpleWindow(display, root, 0, 0, 10, 10, 0, 0, 0);
    XChangeProperty(display, w, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    XClassHint hint{const_cast<char*>("corvtest"), const_cast<char*>("CorvTest")};
    XSetClassHint(display, w, &hint);
    if (gtkApplicationId)
      XChangeProperty(display, w, XInternAtom(display, "_GTK_APPLICATION_ID", False),
                      XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(gtkApplicationId), int(std::strlen(gtkApplicationId)));
    return w;
  };
  const Window plain = window(nullptr), draw = window("org.example.CorvDraw");
  const auto activate = [&](Window w) {
    unsigned long value = w;
    XChangeProperty(display, root, XInternAtom(display, "_NET_ACTIVE_WINDOW", False), XA_WINDOW, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&value), 1);
    XSync(display, False);
  };
  corv::testing::TempDir data;
  std::filesystem::create_directories(data.path() / "applications");
  std::ofstream(data.path() / "applications/org.example.CorvTest.desktop")
      << "[Desktop Entry]\nType=Application\nName=Corv Test\nExec=corvtest\nStartupWMClass=CorvTest\n";
  std::ofstream(data.path() / "applications/org.example.CorvDraw.desktop")
      << "[Desktop Entry]\nType=Application\nName=Corv Draw\nExec=corvtest --draw\n";
  desktop::ApplicationIdentity identity(corv::DesktopEntryDirectories{{data.path()}});
  runloop::ManualRunLoop loop;
  desktop::X11ForegroundSource source(server.name(), identity);
  ASSERT_TRUE(source.start(loop, [] {}));

  struct Case {
    Window window;
    const char* applicationId;
    const char* bundleIdentifier;
  } cases[] = {{draw, "org.example.CorvDraw", "org.example.CorvDraw"}, {plain, "", "org.example.CorvTest"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bundleIdentifier);
    activate(c.window);
    auto front = source.activeApplication();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->path, std::filesystem::read_symlink("/proc/self/exe").string());
    EXPECT_EQ(front->windowClass, "CorvTest");
    EXPECT_EQ(front->applicationId, c.applicationId);
    EXPECT_EQ(front->bundleIdentifier, c.bundleIdentifier);
  }
  source.stop();
  XCloseDisplay(display);
}

}  // namespace
}  // namespace agent
