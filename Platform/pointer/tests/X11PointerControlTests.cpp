// The pointer of a private X server (Xvfb): a warp puts it where asked, and no Control key
// is held on a desktop where nobody typed.

#include <gtest/gtest.h>
// Xlib's macros (None, Bool) after GoogleTest, which uses the names.
#include <X11/Xlib.h>
#include <unistd.h>

#include "Mac/Common/tests/PrivateXServer.h"
#include "Platform/pointer/X11PointerControl.h"

namespace pointing {
namespace {

TEST(X11PointerControl, WarpPutsThePointerWhereAsked) {
  if (access(corv::testing::kXvfb, X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
  corv::testing::PrivateXServer server("1600x900x24");
  ASSERT_FALSE(server.name().empty()) << "Xvfb did not start";
  X11PointerControl pointer(server.name());
  EXPECT_FALSE(pointer.IsControlHeld());

  Display* control = XOpenDisplay(server.name().c_str());
  ASSERT_NE(control, nullptr);
  const Position targets[] = {{1234, 567}, {0, 0}, {1599, 899}};
  for (const Position& target : targets) {
    SCOPED_TRACE(std::to_string(target.x) + "," + std::to_string(target.y));
    ASSERT_TRUE(pointer.Warp(target));
    Window root = 0, child = 0;
    int x = 0, y = 0, windowX = 0, windowY = 0;
    unsigned mask = 0;
    ASSERT_TRUE(XQueryPointer(control, DefaultRootWindow(control), &root, &child, &x, &y, &windowX, &windowY, &mask));
    EXPECT_EQ(x, target.x);
    EXPECT_EQ(y, target.y);
  }
  XCloseDisplay(control);
}

TEST(X11PointerControl, WithoutAServerNothingIsHeldAndNothingMoves) {
  X11PointerControl pointer(":the-display-nobody-runs");
  EXPECT_FALSE(pointer.IsControlHeld());
  EXPECT_FALSE(pointer.Warp({10, 10}));
}

}  // namespace
}  // namespace pointing
