// The four notice layouts as the user sees them, offscreen, compared with reviewed pictures
// (tests/layouts/*.png) within a tolerance. The text is drawn in the bundled DejaVu Sans
// (tests/layouts), never in a font of the machine. CORV_WRITE_NOTICE_LAYOUTS=<folder>
// writes the grabs there instead, to review and commit them after a deliberate change.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <filesystem>

#include "Mac/Daemon/notices/NoticeTitles.h"
#include "Mac/Daemon/notices/QtNoticeWindows.h"
#include "Mac/Daemon/notices/YMNotificationWindowController.h"
#include "Mac/Daemon/notices/YMNotificationWindowView.h"
#include "generated/CorvTreePaths.h"

namespace agent {
namespace {

const std::filesystem::path kLayouts = std::filesystem::path(CORV_SOURCE_DIR) / "Mac/Daemon/notices/tests/layouts";
const std::filesystem::path kPictures = std::filesystem::path(CORV_BINARY_DIR) / "Mac/Daemon/Resources/Notices";

struct IgnoredReports : NoticeWindowReports {
  void notificationDidShow(NoticeWindowController&, const YMNotification&) override {}
  void notificationDidClose(NoticeWindowController&, const YMNotification&) override {}
  void willCloseNotification(NoticeWindowController&, const YMNotification&) override {}
  void clickedNotification(NoticeWindowController&, const YMNotification&) override {}
};

class OneScreen : public NoticeScreens {
 public:
  std::vector<NoticeScreen> screens() const override { return {{{0, 0, 1280, 800}, {0, 0, 1280, 772}}}; }
};

class NoticeLayoutGrabs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const int id = QFontDatabase::addApplicationFont(QString::fromStdString((kLayouts / "DejaVuSans.ttf").string()));
    ASSERT_GE(id, 0);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    ASSERT_FALSE(families.isEmpty());
    QFont pinned(families.front());
    pinned.setStyleStrategy(QFont::NoFontMerging);
    pinned.setHintingPreference(QFont::PreferNoHinting);
    QApplication::setFont(pinned);
  }

  // The notice's view on a dark desk, as a translucent window over it looks.
  QImage grab(const YMNotification& notice) {
    QtNoticeWindows windows(kPictures, screens);
    const auto made = windows.controllerWithNotification(notice, reports);
    auto* controller = dynamic_cast<YMNotificationWindowController*>(made.get());
    if (!controller) {
      ADD_FAILURE() << "no notice window";
      return {};
    }
    QWidget* view = controller->view();
    QImage image(view->size(), QImage::Format_ARGB32);
    image.fill(QColor(40, 44, 52));
    QPainter painter(&image);
    view->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    return image;
  }

  // The share of pixels whose colour is off by more than a few steps, and whether the sizes agree.
  static double differingShare(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return 1;
    long differing = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) {
        const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
        if (std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > 48)
          ++differing;
      }
    return double(differing) / (a.width() * a.height());
  }

  void compare(const char* name, const YMNotification& notice) {
    SCOPED_TRACE(name);
    const QImage grabbed = grab(notice);
    if (const char* folder = std::getenv("CORV_WRITE_NOTICE_LAYOUTS")) {
      std::filesystem::create_directories(folder);
      ASSERT_TRUE(grabbed.save(QString::fromStdString((std::filesystem::path(folder) / name).string()), "PNG"));
      return;
    }
    const QImage reviewed(QString::fromStdString((kLayouts / name).string()));
    ASSERT_FALSE(reviewed.isNull()) << "no reviewed picture " << name;
    EXPECT_EQ(grabbed.size(), reviewed.size());
    // Antialiasing may differ a little between builds of the rasteriser; a missing picture,
    // text or background, or a part in the wrong place, is far more.
    EXPECT_LT(differingShare(grabbed.convertToFormat(QImage::Format_ARGB32),
                             reviewed.convertToFormat(QImage::Format_ARGB32)),
              0.01);
  }

  OneScreen screens;
  IgnoredReports reports;
};

YMNotification notice(const char* title, const char* style, std::optional<std::string> information = std::nullopt) {
  YMNotification n;
  n.kind = kNoticeKindSquare;
  n.style = style;
  n.identifier = kDaemonOsdCommonIdentifier;
  n.title = title;
  n.information = std::move(information);
  return n;
}

TEST_F(NoticeLayoutGrabs, EachLayoutLooksAsReviewed) {
  compare("picture-only.png", notice(kDaemonOsdTitleCapslockOn, "Square", "Caps Lock On"));
  compare("window.png", notice("Square_FnLockOn", "Wide", "Fn keys act as F1 to F12"));
  compare("battery-warning.png", notice("Square_BatteryWarning", "Wide", "Made-up Keys: 5% battery left"));
  compare("slide.png", notice("Square_MuteMicrophoneOff", "Square"));
}

}  // namespace
}  // namespace agent
