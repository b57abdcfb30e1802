// The window manager's desktops on a private X server: the requests a window manager
// receives for show desktop and for switching desktops, from the EWMH state it publishes.

#include <gtest/gtest.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include <chrono>
#include <optional>
#include <string>

#include "Mac/Common/tests/PrivateXServer.h"
#include "Platform/desktop/X11Workspace.h"
#include "Platform/desktop/XkbInputSources.h"
#include "testing/Patience.h"

namespace desktop {
namespace {

// Plays the window manager: publishes the EWMH state and reads the requests.
class WindowManagerDouble {
 public:
  explicit WindowManagerDouble(const std::string& name) : display_(XOpenDisplay(name.c_str())) {
    if (!display_) return;
    root_ = DefaultRootWindow(display_);
    XSelectInput(display_, root_, SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(display_, False);
  }
  ~WindowManagerDouble() {
    if (display_) XCloseDisplay(display_);
  }
  bool ready() const { return display_ != nullptr; }

  void publish(const char* property, long value) {
    unsigned long cardinal = static_cast<unsigned long>(value);
    XChangeProperty(display_, root_, XInternAtom(display_, property, False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&cardinal), 1);
    XSync(display_, False);
  }

  // The next request: its type and first value; nullopt when none came within 30 s.
  std::optional<std::pair<std::string, long>> nextRequest() {
    const auto end = std::chrono::steady_clock::now() + corv::testing::patience();
    while (std::chrono::steady_clock::now() < end) {
      while (XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type != ClientMessage) continue;
        char* name = XGetAtomName(display_, event.xclient.message_type);
        std::pair<std::string, long> request{name ? name : "", event.xclient.data.l[0]};
        if (name) XFree(name);
        return request;
      }
      pollfd p{ConnectionNumber(display_), POLLIN, 0};
      poll(&p, 1, 100);
    }
    return std::nullopt;
  }
  // True when no request is waiting after a round trip.
  bool noRequestWaiting() {
    XSync(display_, False);
    while (XPending(display_)) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == ClientMessage) return false;
    }
    return true;
  }

 private:
  Display* display_;
  Window root_ = 0;
};

using Request = std::pair<std::string, long>;

TEST(X11Workspace, ShowDesktopAndDesktopSwitchingAskTheWindowManager) {
  corv::testing::PrivateXServer server;
  if (server.name().empty()) GTEST_SKIP() << "no Xvfb to start a private X server";
  WindowManagerDouble manager(server.name());
  ASSERT_TRUE(manager.ready());
  X11Workspace workspace(server.name());

  // A window manager that publishes nothing: the caller falls back.
  EXPECT_FALSE(workspace.toggleShowingDesktop());
  EXPECT_FALSE(workspace.switchDesktopBy(1));

  manager.publish("_NET_SHOWING_DESKTOP", 0);
  manager.publish("_NET_NUMBER_OF_DESKTOPS", 3);
  manager.publish("_NET_CURRENT_DESKTOP", 1);

  struct Row {
    const char* what;
    std::function<bool()> call;
    std::optional<Request> request;
  } rows[] = {
      {"show the desktop", [&] { return workspace.toggleShowingDesktop(); }, Request{"_NET_SHOWING_DESKTOP", 1}},
      {"next desktop", [&] { return workspace.switchDesktopBy(1); }, Request{"_NET_CURRENT_DESKTOP", 2}},
      {"previous desktop", [&] { return workspace.switchDesktopBy(-1); }, Request{"_NET_CURRENT_DESKTOP", 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_TRUE(row.call());
    EXPECT_EQ(manager.nextRequest(), row.request);
  }

  // The desktop shown: the toggle asks to leave it.
  manager.publish("_NET_SHOWING_DESKTOP", 1);
  EXPECT_TRUE(workspace.toggleShowingDesktop());
  EXPECT_EQ(manager.nextRequest(), (Request{"_NET_SHOWING_DESKTOP", 0}));

  // At the last desktop there is no next one: done, and nothing asked.
  manager.publish("_NET_CURRENT_DESKTOP", 2);
  EXPECT_TRUE(workspace.switchDesktopBy(1));
  EXPECT_TRUE(manager.noRequestWaiting());
}

TEST(X11Workspace, WithoutADisplayNothingIsDone) {
  X11Workspace workspace(":999999");
  EXPECT_FALSE(workspace.toggleShowingDesktop());
  EXPECT_FALSE(workspace.switchDesktopBy(-1));
  EXPECT_FALSE(XkbInputSources(":999999").selectNext());
}

TEST(XkbInputSources, WithOneLayoutTheNextIsTheSame) {
  corv::testing::PrivateXServer server;
  if (server.name().empty()) GTEST_SKIP() << "no Xvfb to start a private X server";
  // A client that stays connected, so the server does not reset between the calls.
  WindowManagerDouble holder(server.name());
  ASSERT_TRUE(holder.ready());
  XkbInputSources sources(server.name());
  // One layout: the next is the same one.
  EXPECT_EQ(sources.currentAndCount(), (std::pair{0, 1}));
  EXPECT_TRUE(sources.selectNext());
  EXPECT_EQ(sources.currentAndCount(), (std::pair{0, 1}));
}

}  // namespace
}  // namespace desktop
