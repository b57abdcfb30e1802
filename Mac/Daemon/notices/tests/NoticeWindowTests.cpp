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

namespace agent {
namespace {

const std::filesystem::path kPictures = std::filesystem::path(CORV_BINARY_DIR) / "Mac/Daemon/Resources/Notices";

// Serves Qt's events until the condition holds; the bound only keeps a broken test
// from hanging.
bool waitUntil(const std::function<bool()>& condition) {
  QElapsedTimer elapsed;
  elapsed.start();
  while (!condition()) {
    if (elapsed.elapsed() > 60000) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }
  return true;
}

class FixedScreens : public NoticeScreens {
 public:
  std::vector<NoticeScreen> screens() const override { return list; }
  std::vector<NoticeScreen> list{{{0, 0, 1920, 1080}, {0, 0, 1920, 1052}}};
};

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
  if (!icon || icon->pixmap().isNull()) return false;
  const QImage image = icon->pixmap().toImage();
  for (int y = 0; y < image.height() / 3; ++y)
    for (int x = image.width() * 2 / 3; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.green() > 150 && c.red() < 120 && c.blue() < 140 && c.alpha() > 200) return true;
    }
  return false;
}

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
  ASSERT_TRUE(waitUntil([] { return noticeWindows().size() == 1 && noticeWindows()[0]->windowOpacity() == 1.0; }));
  QWidget* window = noticeWindows()[0];
  EXPECT_EQ(window->size(), QSize(200, 200));
  // Centred, and 140 points above the bottom of the 1080-point screen.
  EXPECT_EQ(window->geometry(), QRect(860, 1080 - 140 - 200, 200, 200));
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
  rig.center->postNotificationBypassSuspension(capsLock(true, 30));
  ASSERT_TRUE(waitUntil([] { return noticeWindows().size() == 1; }));
  QWidget* window = noticeWindows()[0];
  auto* view = window->findChild<YMNotificationWindowView*>();
  ASSERT_TRUE(waitUntil([&] { return hasGreenLight(view->iconView()); }));
  rig.center->postNotificationBypassSuspension(capsLock(false, 0.3));
  ASSERT_TRUE(waitUntil([&] { return !hasGreenLight(view->iconView()); }));
  EXPECT_EQ(noticeWindows().size(), 1u);
  EXPECT_EQ(noticeWindows()[0], window);
  ASSERT_TRUE(waitUntil([] { return noticeWindows().empty(); }));
}

TEST(NoticeWindow, MuteNoticeSlidesToTheRestingSquareAndStays) {
  Rig rig;
  YMNotification n;
  n.kind = kNoticeKindMute;
  n.identifier = kDaemonOsdCommonIdentifier;
  n.title = kDaemonOsdTitleMuteMicrophoneOff;
  n.duration = 0.1;
  rig.center->postNotificationBypassSuspension(n);
  ASSERT_TRUE(waitUntil([] { return noticeWindows().size() == 1 && noticeWindows()[0]->geometry() == QRect(1872, 28, 48, 48); }));
  EXPECT_EQ(rig.center->onScreenKinds(), (std::vector<std::string>{"mute"}));
  rig.center->removeIdenticalNotification(n);
  ASSERT_TRUE(waitUntil([] { return noticeWindows().empty(); }));
}

TEST(NoticeWindow, DisplayChangeMovesAnyWindowToTheRestingSquare) {
  FixedScreens screens;
  IgnoredReports reports;
  YMNotificationWindowController::Environment e;
  e.screens = &screens;
  YMNotificationWindowController controller(capsLock(true, 3), reports, e);
  EXPECT_EQ(controller.window()->size(), QSize(200, 200));
  screens.list[0] = {{0, 0, 1280, 800}, {0, 0, 1280, 768}};
  controller.displayChanged();
  EXPECT_EQ(controller.window()->geometry(), QRect(1280 - 48, 32, 48, 48));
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
  YMNotification other = first;
  other.style = "Quenby Square";
  other.information = std::string("Other text");
  controller.setNotification(other);
  EXPECT_EQ(controller.notification().style, "Wide");
  EXPECT_EQ(controller.view()->informationField()->text().toStdString(), "Made-up level");
  other.style = "Wide";
  controller.setNotification(other);
  EXPECT_EQ(controller.view()->informationField()->text().toStdString(), "Other text");
  EXPECT_EQ(controller.view()->titleField()->text().toStdString(), "BacklighLevel_3");
}

}  // namespace
}  // namespace agent
