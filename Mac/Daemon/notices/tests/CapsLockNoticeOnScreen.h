#pragma once
// The caps-lock notice of a running agent as a person sees it on an X server: the green
// light of the caps-lock-on picture in a grab of the server's root window, inside or outside
// where the notice's window goes (200 x 200, centred, 140 above the bottom of the screen).
// Include it after every other header: Xlib's macros clash with their names.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "Mac/Common/tests/PrivateXServer.h"
#include "Mac/Daemon/app/tests/SimulatedMouseAgent.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace agent::testing {

// Pixels of the green light on the whole screen of `display`; with `outside`, those that are
// not where the notice's window goes. -1 when no server answers there.
inline int capsLockLightPixels(const std::string& display, int* outside = nullptr) {
  constexpr int kSide = 200, kAboveTheBottom = 140;
  Display* x = XOpenDisplay(display.c_str());
  if (!x) return -1;
  const Window root = DefaultRootWindow(x);
  XWindowAttributes attributes{};
  XGetWindowAttributes(x, root, &attributes);
  const int left = (attributes.width - kSide) / 2, top = attributes.height - kAboveTheBottom - kSide;
  XImage* image = XGetImage(x, root, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes, ZPixmap);
  int count = 0;
  if (image) {
    for (int py = 0; py < image->height; ++py)
      for (int px = 0; px < image->width; ++px) {
        const unsigned long pixel = XGetPixel(image, px, py);
        const int r = int((pixel >> 16) & 0xFF), g = int((pixel >> 8) & 0xFF), b = int(pixel & 0xFF);
        if (!(g > 150 && r < 120 && b < 140)) continue;
        ++count;
        if (outside && (px < left || px >= left + kSide || py < top || py >= top + kSide)) ++*outside;
      }
    XDestroyImage(image);
  }
  XCloseDisplay(x);
  return count;
}

// The keyboard in slot 0 turns caps lock on until the notice is on `display`; a press that
// came before the agent had set the keyboard up shows nothing, so caps lock goes off and on
// again until the notice comes (bounded by the guard).
inline bool capsLockShowsTheNotice(ControlledReceiver& receiver, const std::string& display) {
  bool shown = false;
  for (auto until = std::chrono::steady_clock::now() + kGuard; !shown && std::chrono::steady_clock::now() < until;) {
    if (!receiver.command("capslock 0")) return false;
    for (auto look = std::chrono::steady_clock::now() + std::chrono::seconds(2);
         !shown && std::chrono::steady_clock::now() < look;)
      shown = capsLockLightPixels(display) > 50;
    if (!shown && !receiver.command("capslock 0")) return false;
  }
  return shown;
}

// On a screen with no notice yet, the notice Caps Lock brings is shown on `display`, only
// where its window goes, and goes again once its time is up.
inline ::testing::AssertionResult capsLockNoticeComesAndGoes(ControlledReceiver& receiver, const std::string& display) {
  if (const int before = capsLockLightPixels(display); before != 0)
    return ::testing::AssertionFailure() << before << " pixels of the light before caps lock went on";
  if (!capsLockShowsTheNotice(receiver, display)) return ::testing::AssertionFailure() << "no notice was shown";
  int outside = 0;
  capsLockLightPixels(display, &outside);
  if (outside != 0) return ::testing::AssertionFailure() << outside << " pixels of the light outside the notice";
  for (auto until = std::chrono::steady_clock::now() + kGuard; std::chrono::steady_clock::now() < until;) {
    if (capsLockLightPixels(display) == 0) return ::testing::AssertionSuccess();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return ::testing::AssertionFailure() << "the notice did not go";
}

// The agent's X server ends (as at a crash) and another of the same `screen` starts on its
// display, in `server` from then on: the agent tells of both, and the notice Caps Lock then
// brings comes and goes on the new server.
inline ::testing::AssertionResult afterTheServerCameBackTheNoticeComesAndGoes(
    std::unique_ptr<corv::testing::PrivateXServer>& server, const std::string& screen, const AgentProcess& agent,
    ControlledReceiver& receiver) {
  const std::string display = server->name();
  server->kill();
  if (!agent.waitForLog("] The X server of " + display + " went away: the agent's windows go on without it"))
    return ::testing::AssertionFailure() << "the agent did not tell that its X server went away";
  server = std::make_unique<corv::testing::PrivateXServer>(screen, std::stoi(display.substr(1)));
  if (server->name() != display) return ::testing::AssertionFailure() << "no new server on " << display;
  if (!agent.waitForLog("The agent's windows open on the X server of " + display + " again"))
    return ::testing::AssertionFailure() << "the agent's windows did not open on the new server";
  return capsLockNoticeComesAndGoes(receiver, display);
}

}  // namespace agent::testing
