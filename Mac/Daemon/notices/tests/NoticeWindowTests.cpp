/*
 * Runs the notice windows as real Qt widgets, in real time. Some tests post notices to a
 * YMNotificationCenter through Rig and watch the application's top-level widgets until a window
 * appears, changes or goes; others build YMNotificationWindowController directly and read its
 * window and view without showing them. FixedScreens stands in for the displays, so the expected
 * frames don't depend on the machine. Nothing moves between two waits, because Qt's events are
 * served only inside waitUntil().
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <chrono>

#include "Mac/Daemon/notices/NoticeTitles.h"
#include "Mac/Daemon/notices/QtNoticeWindows.h"
#include "Mac/Daemon/notices/YMNotificationCenter.h"
#include "Mac/Daemon/notices/YMNotificationWindowController.h"
#include "Mac/Daemon/notices/YMNotificationWindowView.h"
#include "Platform/runloop/QtMainLoop.h"
#include "generated/CorvTreePaths.h"
#include "testing/Patience.h"

namespace agent {
namespace {

const std::filesystem::path kPictures = std::filesystem::path(CORV_BINARY_DIR) / "Mac/Daemon/Resources/Notices";

// Serves Qt's events until the condition holds; the run's ceiling only keeps a broken test
// from hanging.
bool waitUntil(const std::function<bool()>& condition) {
  // The count is compared with elapsed(), which is in milliseconds, so it has to be in
  // milliseconds too.
  const qint64 ceiling = corv::testing::patience().count();
  QElapsedTimer elapsed;
  elapsed.start();
  while (!condition()) {
    if (elapsed.elapsed() > ceiling) return false;
    // The 50 ms bound ends a pass even while events keep coming, so the condition and the ceiling
    // are looked at again.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }
  return true;
}

class FixedScreens : public NoticeScreens {
 public:
  std::vector<NoticeScreen> screens() const override { return list; }
  // A new arrangement, told as Qt tells one.
  void change(std::vector<NoticeScreen> screens) {
    // The list is replaced before the announcement, because a listener that calls screens() while
    // hearing it must find the new arrangement.
    list = std::move(screens);
    screensChanged();
  }
  std::vector<NoticeScreen> list{{{0, 0, 1920, 1080}, {0, 0, 1920, 1052}}};
};

// Both states carry the same kind, style and identifier, which lets a second notice take over the
// window of the first. The duration is in seconds.
YMNotification capsLock(bool on, double duration) {
  YMNotification n;
  n.name = "CapsLock Status";
  n.kind = kNoticeKindSquare;
  n.style = "Square";
  n.identifier = kDaemonOsdCommonIdentifier;
  n.title = on ? kDaemonOsdTitleCapslockOn : kDaemonOsdTitleCapslockOff;
  n.duration = duration;
  return n;
}

// The caps-lock-on picture has a green light at its top right; the off one has none.
bool hasGreenLight(const QLabel* icon) {
  // A missing label or an empty pixmap counts as no light.
  if (!icon || icon->pixmap().isNull()) return false;
  const QImage image = icon->pixmap().toImage();
  // Only the top third of the right third is searched, and one matching pixel is enough.
  for (int y = 0; y < image.height() / 3; ++y)
    for (int x = image.width() * 2 / 3; x < image.width(); ++x) {
      // Green has to stand out from the other channels: a white pixel (255, 255, 255) fails on
      // red, and a faint edge pixel fails on alpha.
      const QColor c = image.pixelColor(x, y);
      if (c.green() > 150 && c.red() < 120 && c.blue() < 140 && c.alpha() > 200) return true;
    }
  return false;
}

// The search covers the whole application, so a window left visible by another test would be
// counted as well. A hidden window counts as gone even while its widget still exists.
QList<QWidget*> noticeWindows() {
  QList<QWidget*> out;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "YMNotificationWindow" && w->isVisible()) out.push_back(w);
  return out;
}

// A window on its own, without a centre to hear it.
struct IgnoredReports : NoticeWindowReports {
  void notificationDidShow(NoticeWindowController&, const YMNotification&) override {}
  void notificationDidClose(NoticeWindowController&, const YMNotification&) override {}
  void willCloseNotification(NoticeWindowController&, const YMNotification&) override {}
  void clickedNotification(NoticeWindowController&, const YMNotification&) override {}
};

struct Rig {
  // The order of the members matters. The windows are built from screens, so screens comes first;
  // the centre is given pointers to loop and windows, so it is declared last and destroyed first.
  Rig() : windows(kPictures, screens) {
    YMNotificationCenter::Environment e;
    e.mainLoop = &loop;
    e.windows = &windows;
    e.desktopIsUp = [] { return true; };
    center = std::make_unique<YMNotificationCenter>(std::move(e));
  }
  runloop::QtMainLoop loop;
  FixedScreens screens;
  QtNoticeWindows windows;
  std::unique_ptr<YMNotificationCenter> center;
};

TEST(NoticeWindow, CapsLockNoticeFadesInWithItsPictureAndGoesAfterItsTime) {
  Rig rig;
  rig.center->postNotificationBypassSuspension(capsLock(true, 0.3));
  // Full opacity marks the end of the fade-in; a visible window alone could still be half
  // transparent.
  ASSERT_TRUE(waitUntil([] { return noticeWindows().size() == 1 && noticeWindows()[0]->windowOpacity() == 1.0; }));
  // No events are served from here to the next wait, so the window can't close while it is being
  // examined.
  QWidget* window = noticeWindows()[0];
  EXPECT_EQ(window->size(), QSize(200, 200));
  // Centred, and 140 points above the bottom of the 1080-point screen.
  EXPECT_EQ(window->geometry(), QRect(860, 1080 - 140 - 200, 200, 200));
  // The notice floats above other windows but must not take the keyboard focus from the one in
  // use.
  EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(window->windowFlags() & Qt::WindowDoesNotAcceptFocus);
  EXPECT_TRUE(window->testAttribute(Qt::WA_TranslucentBackground));
  auto* view = window->findChild<YMNotificationWindowView*>();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(hasGreenLight(view->iconView()));
  ASSERT_TRUE(waitUntil([] { return noticeWindows().empty(); }));
  EXPECT_TRUE(rig.center->onScreenKinds().empty());
}

TEST(NoticeWindow, SecondCapsLockNoticeChangesThePictureOfTheSameWindow) {
  Rig rig;
  // With 30 seconds the first notice can't end by itself during the test, so the window's going at
  // the end shows that the second notice's 0.3 seconds replaced them.
  rig.center->postNotificationBypassSuspension(capsLock(true, 30));
  ASSERT_TRUE(waitUntil([] { return noticeWindows().size() == 1; }));
  QWidget* window = noticeWindows()[0];
  auto* view = window->findChild<YMNotificationWindowView*>();
  ASSERT_TRUE(waitUntil([&] { return hasGreenLight(view->iconView()); }));
  rig.center->postNotificationBypassSuspension(capsLock(false, 0.3));
  ASSERT_TRUE(waitUntil([&] { return !hasGreenLight(view->iconView()); }));
  EXPECT_EQ(noticeWindows().size(), 1u);
  // The same pointer means the same widget: the picture was changed in place, and no second window
  // was opened.
  EXPECT_EQ(noticeWindows()[0], window);
  ASSERT_TRUE(waitUntil([] { return noticeWindows().empty(); }));
}

TEST(NoticeWindow, MuteNoticeSlidesToTheRestingSquareAndStays) {
  Rig rig;
  YMNotification n;
  n.kind = kNoticeKindMute;
  n.identifier = kDaemonOsdCommonIdentifier;
  n.title = kDaemonOsdTitleMuteMicrophoneOff;
  // The short time must not close the window: a mute notice is still listed as on screen once it
  // has reached its resting square.
  n.duration = 0.1;
  rig.center->postNotificationBypassSuspension(n);
  ASSERT_TRUE(waitUntil([] { return noticeWindows().size() == 1 && noticeWindows()[0]->geometry() == QRect(1872, 28, 48, 48); }));
  EXPECT_EQ(rig.center->onScreenKinds(), (std::vector<std::string>{"mute"}));
  // Removal goes by what the notice says, its identifier included, so n must still hold what was
  // posted.
  rig.center->removeIdenticalNotification(n);
  ASSERT_TRUE(waitUntil([] { return noticeWindows().empty(); }));
}

// Windows of every style and kind on two screens (a 1920 x 1080 one with a 28-point menu
// bar, and a 1280 x 1024 one to its right), then a change of the arrangement: every window
// goes to the 48 x 48 square under the menu bar of the new first screen.
TEST(NoticeWindow, PlacedByStyleKindAndPositionThenMovedByADisplayChange) {
  FixedScreens screens;
  screens.list.push_back({{1920, 0, 1280, 1024}, {1920, 0, 1280, 1024}});
  IgnoredReports reports;
  YMNotificationWindowController::Environment e;
  e.screens = &screens;
  struct Row {
    const char* style;
    const char* kind;
    std::optional<plist::Value> position;
    QRect expected;  // Qt's top-down frame: y = 1080 - (bottom-up y + 200)
  } rows[] = {
      {"Square", "Square", std::nullopt, {860, 740, 200, 200}},
      {"Light Square", "Square", std::nullopt, {860, 740, 200, 200}},
      {"Quenby Square", "Square", std::nullopt, {860, 720, 200, 200}},
      {"Wide", "Square", std::nullopt, {1700, 48, 200, 200}},
      {"Picture", "Square", std::nullopt, {860, 440, 200, 200}},
      {"Spotlight", "Square", std::nullopt, {0, 0, 1920, 1080}},
      {"NSDebug", "Square", std::nullopt, {1700, 860, 200, 200}},
      {"", "mute", std::nullopt, {1920, -200, 200, 200}},
      {"made-up style", "made-up kind", std::nullopt, {860, 440, 200, 200}},
      {"Square", "Square", plist::Value(plist::Array{0.5, 0.0}), {860, 740, 200, 200}},
      {"Wide", "Square", plist::Value(plist::Array{std::int64_t(0), std::int64_t(0)}), {0, 740, 200, 200}},
      {"Picture", "Square", plist::Value(std::string("{1, 1}")), {1720, 0, 200, 200}},
      {"", "mute", plist::Value(std::string("{0.25, 0.5}")), {430, 440, 200, 200}},
      {"Square", "Square", plist::Value(std::string("left")), {860, 740, 200, 200}},  // not a point
  };
  // The controllers are all kept, so that one change of the screens later reaches many windows
  // placed in different ways.
  std::vector<std::unique_ptr<YMNotificationWindowController>> controllers;
  for (const Row& row : rows) {
    YMNotification n = capsLock(true, 3);
    n.style = row.style;
    n.kind = row.kind;
    // Without a position the options stay as capsLock() left them, and the style and kind alone
    // decide the place.
    if (row.position) n.options = plist::Dictionary{{"Position", *row.position}};
    controllers.push_back(std::make_unique<YMNotificationWindowController>(n, reports, e));
    SCOPED_TRACE(std::string(row.style) + " / " + row.kind);
    // The window already has its frame after construction, before any show(). Wide gives 1080 -
    // (832 + 200) = 48, and a mute window starts just above the screen at 1080 - (1080 + 200) =
    // -200. The position {0.25, 0.5} gives 0.25 x 1720 = 430 and 1080 - (0.5 x 880 + 200) = 440.
    EXPECT_EQ(controllers.back()->window()->geometry(), row.expected);
  }
  controllers.erase(controllers.begin());  // a window gone hears no more changes
  // The new first screen is the smaller one, so a choice by size would fail. Its menu bar takes
  // 800 - 775 = 25 points.
  screens.change({{{0, 0, 1280, 800}, {0, 0, 1280, 775}}, {{1280, 0, 1920, 1080}, {1280, 0, 1920, 1080}}});
  for (const auto& controller : controllers) {
    SCOPED_TRACE(controller->notification().style + " / " + controller->notification().kind);
    // Bottom-up the square is at 775 - 48 = 727; flipped with the new height it is at 800 - 727 -
    // 48 = 25. Flipping with the old height of 1080 would give 305.
    EXPECT_EQ(controller->window()->geometry(), QRect(1280 - 48, 25, 48, 48));
  }
}

TEST(NoticeWindow, SetNotificationOfAnotherStyleChangesNothing) {
  FixedScreens screens;
  IgnoredReports reports;
  YMNotificationWindowController::Environment e;
  e.screens = &screens;
  YMNotification first;
  first.kind = "made-up kind";
  first.style = "Wide";
  first.title = "BacklighLevel_3";
  first.information = std::string("Made-up level");
  YMNotificationWindowController controller(first, reports, e);
  // The copy differs from the first notice only in style and information, so the style alone
  // explains why it is refused and later accepted.
  YMNotification other = first;
  other.style = "Quenby Square";
  other.information = std::string("Other text");
  controller.setNotification(other);
  // Both the stored notice and the text on the view have to stay, so a refused notice must not be
  // applied in part.
  EXPECT_EQ(controller.notification().style, "Wide");
  EXPECT_EQ(controller.view()->informationField()->text().toStdString(), "Made-up level");
  other.style = "Wide";
  controller.setNotification(other);
  EXPECT_EQ(controller.view()->informationField()->text().toStdString(), "Other text");
  EXPECT_EQ(controller.view()->titleField()->text().toStdString(), "BacklighLevel_3");
}

}  // namespace
}  // namespace agent
