// Pictures of mouse pages as the window draws them, written to the build's screenshots
// folder for a person to look at: the basic page, the flagship page with its thumb wheel's
// popup open, a newest page on a locked application profile, the linked-pair page and the
// legacy-path page. Each grab must show its hotspots drawn over the page, and, the
// hotspots hidden, the page's picture as the build drew it where the page lays it out
// (compared within a tolerance: the page's own controls may lie over a few of its points).

#include "Mac/PreferencePane/MousePages/tests/MousePageOnFakeAgent.h"
#include "Mac/PreferencePane/Pages/PMouseSharedBaseControllerWithColvet.h"
#include "Mac/PreferencePane/Pages/PageSettingsKeys.h"
#include "Mac/PreferencePane/Assignment/AssignmentPictures.h"
#include "Mac/PreferencePane/tests/BuildWindowTexts.h"
#include "Mac/PreferencePane/tests/PageGrabs.h"

namespace prefpane::mousepages::testing {
namespace {

class MousePageGrab : public MousePageOnFakeAgent {
 protected:
  MousePageGrab() { windowResources = &resources.resources(); }
  // The pictures and layouts the build drew.
  prefpane::testing::BuildWindowTexts resources;

  // The page's view grabbed and saved; every hotspot's rectangle holds some colour other
  // than the page's own background there before the hotspots were drawn.
  void grabAndProbe(const char* name) {
    QWidget* view = page->view();
    std::vector<QRect> spots;
    for (std::int64_t tag : row().hotspotOrder)
      if (CorvaneHotspotProtocol* spot = hotspot(tag); spot && spot->isVisible())
        spots.push_back(QRect(spot->mapTo(view, QPoint(0, 0)), spot->size()));
    EXPECT_FALSE(spots.empty());
    EXPECT_GT(prefpane::testing::savePageGrab(view, name), 1u) << "more than one colour";
    const QImage drawn = view->grab().toImage();
    for (std::int64_t tag : row().hotspotOrder)
      if (CorvaneHotspotProtocol* spot = hotspot(tag)) spot->hide();
    const QImage bare = view->grab().toImage();
    for (const QRect& r : spots) {
      bool differs = false;
      for (int y = r.top(); y <= r.bottom() && !differs; ++y)
        for (int x = r.left(); x <= r.right() && !differs; ++x)
          differs = drawn.pixel(x * drawn.width() / view->width(), y * drawn.height() / view->height()) !=
                    bare.pixel(x * bare.width() / view->width(), y * bare.height() / view->height());
      EXPECT_TRUE(differs) << name << ": a hotspot at " << r.x() << "," << r.y() << " is drawn";
    }
    if (comparePicture) expectPictureIn(bare, name);
  }

  // The picture the page names, drawn on the page's background, against the grab's points
  // where the page's picture lies: nearly all alike.
  void expectPictureIn(const QImage& grab, const char* name) {
    QWidget* view = page->view();
    QWidget* picture = mousePage()->deviceImage;
    ASSERT_TRUE(picture && picture->isVisibleTo(view)) << name;
    const QImage drawn = assignmentPicture(resources.resources(), picture->property("imageName").toString().toStdString(), false).toImage();
    ASSERT_FALSE(drawn.isNull()) << name << ": the page's picture was drawn by the build";
    const QPoint origin = picture->mapTo(view, QPoint(0, 0));
    const double scale = static_cast<double>(grab.width()) / view->width();
    std::size_t alike = 0, opaque = 0;
    for (int y = 0; y < drawn.height(); y += 2)
      for (int x = 0; x < drawn.width(); x += 2) {
        const QColor want = drawn.pixelColor(x, y);
        if (want.alpha() < 255) continue;  // the page's background shows through there
        ++opaque;
        const QColor got = grab.pixelColor(static_cast<int>((origin.x() + x) * scale), static_cast<int>((origin.y() + y) * scale));
        if (std::abs(got.red() - want.red()) + std::abs(got.green() - want.green()) + std::abs(got.blue() - want.blue()) <= 12)
          ++alike;
      }
    ASSERT_GT(opaque, 1000u) << name;
    EXPECT_GT(static_cast<double>(alike) / static_cast<double>(opaque), 0.95) << name << ": the grab shows the picture";
  }
  // The thumb wheel's popup lies over the picture.
  bool comparePicture = true;
};

TEST_F(MousePageGrab, TheBasicPage) {
  ASSERT_TRUE(open(0x44051, 3, {{"trackingSpeed", 40}}));
  grabAndProbe("44051");
}

TEST_F(MousePageGrab, TheFlagshipPageWithItsThumbWheelPopup) {
  mousePagePopups = {};  // the window's own popup
  ASSERT_TRUE(open(0x6B012, 3, {{"controlIDPreferences", plist::Value::dict({{"0xff01", plist::Value::dict({{"currentAssignment", 0}})}})}}));
  comparePicture = false;
  click(hotspot(4));
  ASSERT_NE(mousePage()->assignmentPopupViewController(), nullptr);
  driver.settle();
  grabAndProbe("6B012-thumbwheel-popup");
}

TEST_F(MousePageGrab, ANewestPageOnALockedApplicationProfile) {
  ASSERT_TRUE(open(0x6B025, 3));
  page->currentConfiguredProfilePath = "/usr/bin/corvane-test-editor";
  page->refreshDeviceSettings(plist::Dictionary{{"trackingSpeed", 70},
                                                {"pointAndScrollLockedState", true},
                                                {"lockedSettings", plist::Value::dict({{"trackingSpeed", 15}})}});
  driver.settle();
  EXPECT_EQ(mousePage()->trackingSpeedOutlet->value(), 15);
  grabAndProbe("6B025-locked");
}

TEST_F(MousePageGrab, TheLinkedPairPageEditingItsFnGroup) {
  // The pairing's information was shown before.
  agent->onLoop([&] {
    agent->rig().api->setDeviceSettingsUnitIdSettings(
        kDaemonGlobalSettingsKey, kDaemonGlobalSettingsKey,
        plist::Dictionary{{kDaemonGlobalKeyColvetFirstTimeClickedOnFn, false}});
  });
  ASSERT_TRUE(open(0xEB020, 3, {{"trackingSpeed", 33}}));
  auto* linked = dynamic_cast<PMouseSharedBaseControllerWithColvet*>(page);
  ASSERT_NE(linked, nullptr);
  ASSERT_TRUE(linked->fnGroupButtonOutlet);
  linked->fnGroupButtonOutlet->click();
  driver.settle();
  EXPECT_EQ(page->settingsGroupBeingConfigured, "Fn");
  EXPECT_FALSE(agent->recordedCalls("getDeviceSettingsUnitIdForAppPathForSettingsGroup").empty());
  EXPECT_EQ(agent->recordedCalls("getDeviceSettingsUnitIdForAppPathForSettingsGroup").back().arguments.back(),
            plist::Value("Fn"))
      << "the Fn group read";
  for (auto* arrow : {linked->upArrowButtonOutlet.data(), linked->rightArrowButtonOutlet.data()})
    EXPECT_TRUE(arrow && arrow->isVisibleTo(page->view())) << "the gesture arrows show with the Fn group";
  grabAndProbe("eb020-fn-group");
  agent->clearCalls();
  page->sendCurrentUISettingsToDaemon();
  const auto sent = writes();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent.back().arguments[4], plist::Value("Fn")) << "written to the Fn group";
  linked->defaultGroupButtonOutlet->click();
  EXPECT_EQ(page->settingsGroupBeingConfigured, "");
}

TEST_F(MousePageGrab, TheLegacyPathPage) {
  ASSERT_TRUE(open(0xB011, 3));
  grabAndProbe("B011");
}

}  // namespace
}  // namespace prefpane::mousepages::testing
