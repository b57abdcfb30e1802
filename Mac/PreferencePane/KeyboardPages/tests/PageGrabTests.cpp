// Pictures of the keyboard and touch pages as the window draws them with the build's
// resources, written into the build's screenshots/24 folder for a person to look at: the
// 0x6B35B page with a key's popup open, the 0x6B350 page with a key's hover tip, the
// touchpad's download view, the 0x6B353 touchpad tab and the 0xB317's checkboxes. A grab
// of one colour only fails. Every hotspot page's picture read from its grab: in the page's
// middle, under its hotspots.

#include <gtest/gtest.h>

#include <QTest>

#include <cstdlib>
#include <utility>
#include <vector>

#include "Mac/PreferencePane/KeyboardPages/DialKeyboardPage.h"
#include "Mac/PreferencePane/KeyboardPages/HotspotKeyboardPage.h"
#include "Mac/PreferencePane/KeyboardPages/KeyboardTouchpadPage.h"
#include "Mac/PreferencePane/KeyboardPages/LegacyKeyboardPage.h"
#include "Mac/PreferencePane/KeyboardPages/tests/CataloguePageOnFakeAgent.h"
#include "Mac/PreferencePane/tests/BuildWindowTexts.h"
#include "Mac/PreferencePane/tests/DrawnBounds.h"
#include "Mac/PreferencePane/tests/PageGrabs.h"

namespace prefpane::testing {
namespace {

using namespace keyboardpages;

// With the window's resources as the build made them (the pages' pictures and texts).
class PageGrabs : public CataloguePageOnFakeAgent {
 protected:
  PageGrabs() { windowResources = &resources.resources(); }
  BuildWindowTexts resources;
};

TEST_F(PageGrabs, TheKeyboardWithAKeysPopupOpen) {
  auto* page = openOn<HotspotKeyboardPage>({0x6B35B}, {{"onboardingOpened", true}, {"useFKeysAsStandard", false}});
  ASSERT_NE(page, nullptr);
  clock->advance(std::chrono::seconds(1));
  QTest::mouseClick(page->hotspotOutlet("FnVolumeUp"), Qt::LeftButton, {}, QPoint(20, 15));
  driver.settle(600);
  ASSERT_NE(page->assignmentPopupViewController(), nullptr);
  EXPECT_GT(savePageGrab(page->view(), "6b35b-popup"), 1u);
}

TEST_F(PageGrabs, TheDialKeyboardWithAKeysTip) {
  auto* page = openOn<DialKeyboardPage>(
      {0x6B350}, {{"onBoardingHasRun", true},
                  {"controlIDPreferences", plist::Value::dict({{"0x6e", plist::Value::dict({{"currentAssignment", 10}})}})}});
  ASSERT_NE(page, nullptr);
  page->hotspotEntered(page->hotspotOutlet("FnF5"));
  ASSERT_FALSE(page->hoverTipView->isHidden());
  ASSERT_FALSE(page->hoverTip->text().isEmpty());
  EXPECT_GT(savePageGrab(page->view(), "6b350-tip"), 1u);
}

TEST_F(PageGrabs, TheTouchpadsDownloadView) {
  auto* page = openOn<TouchVideoPage>({0xB00C, 5}, {{"tapToClick", true}, {"trackingSpeed", 33}});
  ASSERT_NE(page, nullptr);
  ASSERT_FALSE(page->downloadViewOutlet->isHidden());
  EXPECT_GT(savePageGrab(page->view(), "b00c-download"), 1u);
}

TEST_F(PageGrabs, TheKeyboardsTouchpadTab) {
  auto* page = openOn<KeyboardTouchpadPage>({0x6B353}, {{"scrollDirectionNatural", true}, {"trackingSpeed", 40}});
  ASSERT_NE(page, nullptr);
  page->clickOnButtonRow(KeyboardTouchpadPage::kTouchpadTab);
  driver.settle(2000);
  EXPECT_GT(savePageGrab(page->view(), "6b353-touchpad"), 1u);
}

TEST_F(PageGrabs, TheOlderKeyboardsCheckboxes) {
  auto* page = openOn<LegacyKeyboardPage>({0xB317}, {{"enableBacklight", true}, {"backlightTimeout", 60}});
  ASSERT_NE(page, nullptr);
  EXPECT_GT(savePageGrab(page->view(), "b317"), 1u);
}

// Every page of the keyboards with hotspots, the variant its row draws first: the picture,
// as the page draws it, lies in the page's middle, and each key's hotspot lies over the key
// the picture shows under it (the run of the key's colour through the hotspot's middle ends
// at the hotspot's edges).
class KeyboardPagePictures : public PageGrabs, public ::testing::WithParamInterface<const char*> {};

std::vector<const char*> hotspotPageClasses() {
  std::vector<const char*> names;
  for (const PageIdentity& row : keyboardPageCatalogue())
    if (row.behaviour == PageBehaviour::Hotspots || row.behaviour == PageBehaviour::Dial ||
        row.behaviour == PageBehaviour::PluginProfiles || row.behaviour == PageBehaviour::KeyboardTouchpad)
      names.push_back(row.className);
  return names;
}

TEST_P(KeyboardPagePictures, ThePictureLiesInThePagesMiddleWithEachHotspotOverItsKey) {
  const PageIdentity& row = *identityNamed(GetParam());
  auto* page = openOn<HotspotKeyboardPage>({row.registeredPid, 0, row.pictures.front().variant},
                                           {{"onboardingOpened", true}, {"onBoardingHasRun", true}});
  ASSERT_NE(page, nullptr);
  QLabel* picture = page->getDeviceImage();
  ASSERT_NE(picture, nullptr);
  ASSERT_FALSE(picture->pixmap().isNull()) << "no picture shown";
  const QImage shot = picture->grab().toImage();
  const QRect drawn = drawnBounds(shot, shot.rect());
  ASSERT_FALSE(drawn.isEmpty());
  const QRect onPage = drawn.translated(picture->pos());
  EXPECT_NEAR((onPage.left() + onPage.right() + 1) / 2.0, page->view()->width() / 2.0, 2.0)
      << "the picture lies over " << onPage.left() << " to " << onPage.right() << " of the page's "
      << page->view()->width();
  EXPECT_LE(onPage.right(), page->view()->width() - 1) << "cut at the page's edge";

  for (const HotspotRow& key : row.hotspots) {
    SCOPED_TRACE(key.outlet);
    const QRect hotspot = page->hotspotOutlet(key.outlet)->geometry().translated(-picture->pos());
    ASSERT_TRUE(shot.rect().contains(hotspot.center())) << "the hotspot lies off the picture";
    const QRect run = colourRunThrough(shot, hotspot.center());
    for (auto [edge, at] :
         {std::pair{"left", run.left() - hotspot.left()}, std::pair{"right", run.right() - hotspot.right()},
          std::pair{"top", run.top() - hotspot.top()}, std::pair{"bottom", run.bottom() - hotspot.bottom()}})
      EXPECT_LE(std::abs(at), 2) << "the key's " << edge << " edge lies " << at << " px off the hotspot's";
  }
}

INSTANTIATE_TEST_SUITE_P(EveryHotspotPage, KeyboardPagePictures, ::testing::ValuesIn(hotspotPageClasses()),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
}  // namespace prefpane::testing
