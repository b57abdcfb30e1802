// The screen-edge overlay on a private X server: a click where it lies reaches the window
// below it, where an ordinary window on top would take it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "Mac/Common/tests/PrivateXServer.h"
#include "Mac/PreferencePane/Pages/Travex/PHighlightingOverlayWindowController.h"
#include "Mac/PreferencePane/tests/XTestClick.h"
#include "testing/Patience.h"

namespace {

// How long a window may take to be shown on a busy machine (the run's ceiling).
const int kExposedWithin = static_cast<int>(corv::testing::patience().count());

std::string gDisplay;

// A plain window that counts the presses it takes.
class Cover : public QWidget {
 public:
  int presses = 0;

 protected:
  void mousePressEvent(QMouseEvent*) override { ++presses; }
};

template <class Pred>
bool turnUntil(Pred done) {
  // Events of the X server, up to a ceiling only a hang reaches.
  for (const auto until = std::chrono::steady_clock::now() + corv::testing::patience();
       !done() && std::chrono::steady_clock::now() < until;)
    QTest::qWait(5);
  if (!done()) corv::testing::reportGaveUp("the X server's events to make the test's condition hold");
  return done();
}

TEST(TravexOverlayOnX, AClickOnTheOverlayReachesTheWindowBelow) {
  if (gDisplay.empty())
    GTEST_SKIP() << "no private X server (" << corv::testing::kXvfb
                 << " missing, or this is the address-sanitizer build, where Qt's X11 libraries leak at exit)";
  QPushButton below("below");
  int clicks = 0;
  QObject::connect(&below, &QPushButton::clicked, [&] { ++clicks; });
  below.setGeometry(0, 0, 640, 480);
  below.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&below, kExposedWithin));

  // An ordinary window over it takes the click: the check can tell the two apart.
  {
    Cover cover;
    cover.setGeometry(0, 0, 640, 480);
    cover.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cover, kExposedWithin));
    ASSERT_TRUE(prefpane::testing::xtestClick(gDisplay, 320, 240));
    ASSERT_TRUE(turnUntil([&] { return cover.presses == 1; }));
    EXPECT_EQ(clicks, 0);
  }

  prefpane::PHighlightingOverlayWindowController overlay;
  overlay.showBridgeForEdge("left", true);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(overlay.window(), kExposedWithin));
  ASSERT_TRUE(prefpane::testing::xtestClick(gDisplay, 320, 240));
  EXPECT_TRUE(turnUntil([&] { return clicks == 1; }));
  ASSERT_TRUE(prefpane::testing::xtestClick(gDisplay, 2, 240));  // on the left bar itself
  EXPECT_TRUE(turnUntil([&] { return clicks == 2; }));
}

}  // namespace

int main(int argc, char** argv) {
#if defined(__SANITIZE_ADDRESS__)
  // Qt's X11 platform unloads its libraries at exit with what they allocated, which the
  // leak checker cannot name: the address-sanitizer build runs this test without a server.
  std::unique_ptr<corv::testing::PrivateXServer> server;
#else
  auto server = std::make_unique<corv::testing::PrivateXServer>("640x480x24");
#endif
  gDisplay = server ? server->name() : std::string();
  if (!gDisplay.empty()) {
    ::setenv("DISPLAY", gDisplay.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  } else {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
