// Pictures of the keyboard and touch pages as the window draws them with the build's
// resources, written into the build's screenshots/24 folder for a person to look at: the
// 0x6B35B page with a key's popup open, the 0x6B350 page with a key's hover tip, the
// touchpad's download view, the 0x6B353 touchpad tab and the 0xB317's checkboxes. A grab
// of one colour only fails.

#include <gtest/gtest.h>

#include <QTest>

#include "Mac/PreferencePane/KeyboardPages/DialKeyboardPage.h"
#include "Mac/PreferencePane/KeyboardPages/HotspotKeyboardPage.h"
#include "Mac/PreferencePane/KeyboardPages/KeyboardTouchpadPage.h"
#include "Mac/PreferencePane/KeyboardPages/LegacyKeyboardPage.h"
#include "Mac/PreferencePane/KeyboardPages/tests/CataloguePageOnFakeAgent.h"
#include "Mac/PreferencePane/tests/BuildWindowTexts.h"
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

}  // namespace
}  // namespace prefpane::testing
