// Window commands on a private X server: the EWMH client messages the window manager
// receives for the active window.

#include <gtest/gtest.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <chrono>
#include <optional>
#include <string>

#include "Mac/Common/tests/PrivateXServer.h"
#include "Mac/Common/tests/XServerLossSweep.h"
#include "Mac/Daemon/actions/WindowCommands.h"
#include "testing/Patience.h"

namespace {

// Plays the window manager: selects substructure redirection on the root window and
// reads the client messages sent there.
class WindowManagerDouble {
 public:
  explicit WindowManagerDouble(const std::string& displayName) : display_(XOpenDisplay(displayName.c_str())) {
    if (!display_) return;
    root_ = DefaultRootWindow(display_);
    XSelectInput(display_, root_, SubstructureRedirectMask | SubstructureNotifyMask);
    window_ = XCreateSimpleWindow(display_, root_, 0, 0, 10, 10, 0, 0, 0);
    XSync(display_, False);
  }
  ~WindowManagerDouble() {
    if (display_) XCloseDisplay(display_);
  }
  bool ready() const { return display_ != nullptr; }
  Window window() const { return window_; }

  void setActiveWindow(Window window) {
    const Atom active = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
    unsigned long value = window;
    XChangeProperty(display_, root_, active, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&value), 1);
    XSync(display_, False);
  }

  // The next client message, waiting at most 30 s.
  std::optional<XClientMessageEvent> nextClientMessage() {
    const auto end = std::chrono::steady_clock::now() + corv::testing::patience();
    while (std::chrono::steady_clock::now() < end) {
      while (XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == ClientMessage) return event.xclient;
      }
      pollfd p{ConnectionNumber(display_), POLLIN, 0};
      poll(&p, 1, 100);
    }
    return std::nullopt;
  }
  std::string atomName(long atom) {
    if (atom == 0) return "None";
    char* name = XGetAtomName(display_, static_cast<Atom>(atom));
    std::string text = name ? name : "";
    if (name) XFree(name);
    return text;
  }

 private:
  Display* display_;
  Window root_ = 0;
  Window window_ = 0;
};

TEST(WindowCommandsX11, ActiveWindowGetsTheWindowManagersClientMessages) {
  corv::testing::PrivateXServer server;
  if (server.name().empty()) GTEST_SKIP() << "no Xvfb to start a private X server";
  WindowManagerDouble manager(server.name());
  ASSERT_TRUE(manager.ready());

  // Without an active window nothing is sent and the caller falls back to a chord.
  EXPECT_FALSE(performWindowCommandOnDisplay(WindowCommand::ToggleMaximized, server.name().c_str()));

  manager.setActiveWindow(manager.window());
  struct Row {
    WindowCommand command;
    const char* type;
    long action;
    const char* first;
    const char* second;
  } rows[] = {
      {WindowCommand::ToggleMaximized, "_NET_WM_STATE", 2, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"},
      {WindowCommand::ToggleFullScreen, "_NET_WM_STATE", 2, "_NET_WM_STATE_FULLSCREEN", "None"},
      {WindowCommand::Minimize, "WM_CHANGE_STATE", IconicState, nullptr, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    ASSERT_TRUE(performWindowCommandOnDisplay(row.command, server.name().c_str()));
    auto message = manager.nextClientMessage();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->window, manager.window());
    EXPECT_EQ(manager.atomName(static_cast<long>(message->message_type)), row.type);
    EXPECT_EQ(message->format, 32);
    EXPECT_EQ(message->data.l[0], row.action);
    if (row.first) {
      EXPECT_EQ(manager.atomName(message->data.l[1]), row.first);
      EXPECT_EQ(manager.atomName(message->data.l[2]), row.second);
      EXPECT_EQ(message->data.l[3], 1);  // sent by an application
    }
  }
}

// The server gone at each request a command makes in turn: nothing is reported sent
// (but for the client message itself, whose loss no reply tells before the closing), one
// line tells the loss.
TEST(WindowCommandsX11, AServerGoneAtAnyRequestSendsNothing) {
  corv::testing::PrivateXServer server;
  if (server.name().empty()) GTEST_SKIP() << "no Xvfb to start a private X server";
  WindowManagerDouble manager(server.name());
  ASSERT_TRUE(manager.ready());
  manager.setActiveWindow(manager.window());
  corv::testing::expectEachLossEndsOnlyTheCalls(
      server.name(), "the window commands",
      [](const std::string& display) {
        return performWindowCommandOnDisplay(WindowCommand::ToggleMaximized, display.c_str());
      },
      corv::testing::kClosingRequests + 1);
}

}  // namespace
