// Shift as the wheel handler reads it from a private X server: off, then locked on through
// XKB, then off again; never on without a server.

#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include "Mac/Common/tests/PrivateXServer.h"
#include "Mac/Daemon/features/wheel/QBX11ShiftState.h"

namespace {

TEST(X11ShiftState, FollowsTheServersKeyboard) {
  corv::testing::PrivateXServer server;
  if (server.name().empty()) GTEST_SKIP() << "Xvfb could not start a private X server here";
  QBX11ShiftState shift(server.name());
  ASSERT_TRUE(shift.connected());
  EXPECT_FALSE(shift.shiftHeld());

  Display* other = XOpenDisplay(server.name().c_str());
  ASSERT_NE(other, nullptr);
  ASSERT_TRUE(XkbLockModifiers(other, XkbUseCoreKbd, ShiftMask, ShiftMask));
  XSync(other, False);
  EXPECT_TRUE(shift.shiftHeld());
  ASSERT_TRUE(XkbLockModifiers(other, XkbUseCoreKbd, ShiftMask, 0));
  XSync(other, False);
  EXPECT_FALSE(shift.shiftHeld());
  XCloseDisplay(other);
}

TEST(X11ShiftState, NeverHeldWithoutAServer) {
  QBX11ShiftState shift(":4711");
  EXPECT_FALSE(shift.connected());
  EXPECT_FALSE(shift.shiftHeld());
}

}  // namespace
