// The device's own More Settings pages over the fake agent: the information lines and the
// serial-number and support-key rules, the support address of the window's texts, a device
// without battery reporting, the copy button and its label on the fake clock, and the
// scrolling and one-finger-drag popups.

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include "Mac/Common/Resources/ResourceKey.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsKeyboardFamily.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsPageFactory.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsScrollingViewController.h"
#include "Mac/PreferencePane/MoreSettings/tests/MoreSettingsOnFakeAgent.h"

namespace prefpane::testing {
namespace {

using namespace std::chrono_literals;
using moresettings::serialNumberIsShown;

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class DevicePages : public MoreSettingsOnFakeAgent {};

// The rows sit on both sides of each limit: eleven and thirteen characters fail where twelve pass,
// and a single digit other than zero is enough to show the number. An empty and an absent serial
// are both hidden.
TEST(MoreSettingsRules, ASerialNumberShowsOnlyWithTwelveCharactersNotAllZero) {
  const struct {
    std::optional<std::string> serial;
    bool shown;
  } cases[] = {
      {"4A7F21C09B3E", true}, {"000000000001", true}, {"000000000000", false},
      {"4A7F21C09B3", false}, {"4A7F21C09B3E1", false}, {"", false}, {std::nullopt, false},
  };
  for (const auto& c : cases) EXPECT_EQ(serialNumberIsShown(c.serial), c.shown) << c.serial.value_or("(none)");
}

// The table class carries both a nib name and a suffix table, so the loop shows that the nine
// models take the nib name first. Model 0x4092 has the same properties but gets its suffix:
// variant 2 finds its own entry, and variant 7 has none and falls back to the entry for 0.
TEST(MoreSettingsRules, TheSupportKeyIsTheNibNameForNineModelsElseTheSuffixByVariant) {
  plist::Dictionary byVariant{{"0", "tovrel"}, {"2", "tovrel-2"}};
  plist::Dictionary properties{{QBUIDeviceNibNameKey, "XX_9999"}};
  properties.set(QBUISupportURLSuffix, plist::Value(byVariant));
  FixedPageClass table{{"TablePage", {0x4092}, {}, 1, properties, {}}};
  FixedPageClass plain{{"PlainPage", {0x4090}, {}, 1, plist::Dictionary{{QBUISupportURLSuffix, "quorrin"}}, {}}};
  FixedPageClass none{{"NoSuffixPage", {0x4091}, {}, 1, {}, {}}};
  PrefDeviceModel device;
  for (std::uint32_t model : {0xB316u, 0xB317u, 0xB318u, 0xB330u, 0x1B342u, 0x1B362u, 0x44050u, 0x44051u, 0x44052u}) {
    device.modelId = model;
    EXPECT_EQ(moresettings::supportKeyFor(table, device, true), "XX_9999") << std::hex << model;
  }
  device.modelId = 0x4092;
  device.extendedModelId = 2;
  EXPECT_EQ(moresettings::supportKeyFor(table, device, true), "tovrel-2");
  device.extendedModelId = 7;
  EXPECT_EQ(moresettings::supportKeyFor(table, device, true), "tovrel") << "the entry for 0 stands in";
  EXPECT_EQ(moresettings::supportKeyFor(table, device, false), "") << "unchanged: a table is no key";
  // The device still has variant 7 here; a suffix that is a plain string is returned whatever the
  // variant.
  EXPECT_EQ(moresettings::supportKeyFor(plain, device, true), "quorrin");
  EXPECT_EQ(moresettings::supportKeyFor(none, device, true), "");
}

TEST_F(DevicePages, TheDevicePageShowsTheDeviceAndWritesTheLowBatteryNotice) {
  // Stored before the page is made, so the checkbox comes up off and the click below has to write
  // true.
  store(0xFFFF, 0xFFFF, {{"lowBatteryOsd", false}});
  device = deviceModel(0x4082, "4A7F21C09B3E");
  MoreSettingsDeviceViewController page(plainPage, services());
  page.view();
  EXPECT_EQ(page.information().deviceModelTextFieldOutlet->stringValue(), "Quorrin Keys");
  EXPECT_EQ(page.information().firmwareVersionTextFieldOutlet->stringValue(), "Firmware Version : RQK 61.02.B0011");
  EXPECT_EQ(page.information().deviceSerialNumerTextField->attributedTitle().string(),
            "Serial number : 4A7F21C09B3E");
  EXPECT_TRUE(page.information().copyTextButton->isVisibleTo(page.view()));
  EXPECT_FALSE(page.information().copiedText->isVisibleTo(page.view()));
  EXPECT_EQ(page.deviceBatteryLowOutlet()->state(), CorvaneCheckboxView::Off);
  EXPECT_EQ(page.heightConstraint(), std::nullopt);

  // Drops what making the page recorded, so the single write counted below belongs to the click.
  agent->clearCalls();
  QTest::mouseClick(page.deviceBatteryLowOutlet(), Qt::LeftButton);
  settle();
  syncWithAgent();
  ASSERT_EQ(writes().size(), 1u) << "at once, the global context alone";
  EXPECT_EQ(writes()[0].unit, 0xFFFFu);
  EXPECT_EQ(writes()[0].settings, (plist::Dictionary{{"lowBatteryOsd", true}}));
  EXPECT_EQ(analytics.events, (std::vector<std::string>{"global_setting_show_battery_notification"}));
  // No device page is on screen in this test, which is why the global context is the only one
  // written.
  EXPECT_EQ(shownPage, nullptr);
}

// The serial has the right length but is all zeros, so its line and the copy button both go.
// Without battery reporting the checkbox and the block's title are hidden too, and the page takes
// a fixed height of 158, where the page in the test above has no height constraint.
TEST_F(DevicePages, ADeviceWithoutNameVersionBatteryOrSerialShowsTheStandIns) {
  device = deviceModel(0x4082, "000000000000", false);
  device->name.clear();
  device->versionStringText.clear();
  MoreSettingsDeviceViewController page(plainPage, services());
  page.view();
  EXPECT_EQ(page.information().deviceModelTextFieldOutlet->stringValue(), "Corvane Device");
  EXPECT_EQ(page.information().firmwareVersionTextFieldOutlet->stringValue(), "Firmware Version : N/A");
  EXPECT_FALSE(page.information().deviceSerialNumerTextField->isVisibleTo(page.view()));
  EXPECT_FALSE(page.information().copyTextButton->isVisibleTo(page.view()));
  EXPECT_FALSE(page.deviceBatteryLowOutlet()->isVisibleTo(page.view()));
  EXPECT_FALSE(page.noticeBlock().notificationTitleTextFieldOutlet->isVisibleTo(page.view()));
  EXPECT_EQ(page.heightConstraint(), 158);
  EXPECT_EQ(page.view()->height(), 158);
}

// The support link shows the support address of the texts the page is handed (the build's
// here); the keyless texts have none.
TEST_F(DevicePages, TheSupportLinkShowsTheAddressOfTheTextsThePageIsHanded) {
  const PaneResources built(CORV_PREFPANE_RESOURCES_DIR, corv::readResourceKeyFile(CORV_RESOURCE_KEY_FILE),
                            corv::BrandDomains{}, corv::Locale("en_US"));
  // Stops here when the key file gave no key, as the address expected below would then not be
  // shown.
  ASSERT_TRUE(built.hasKey()) << CORV_RESOURCE_KEY_FILE;
  const auto supportShown = [](const moresettings::DeviceInformationView& information) {
    return information.supportURLButtonOutlet->attributedTitle().string().toStdString();
  };
  device = deviceModel(0x4082, "4A7F21C09B3E");
  MoreSettingsDeviceViewController plain(plainPage, services(built));
  plain.view();
  // A search with rfind from position 0 can match only at the very start, so this is a prefix
  // test; whatever follows the host is left open.
  EXPECT_EQ(supportShown(plain.information()).rfind("https://support.corvane.com", 0), 0u) << supportShown(plain.information());
  MoreSettingsDeviceViewController keyless(plainPage, services());
  keyless.view();
  EXPECT_EQ(supportShown(keyless.information()), "N/A");

  // The same rule for a page of the keyboard family, made through the factory. The cast gives null
  // if the factory picks a class outside that family, and the assertion ends the test before the
  // pointer is used.
  auto keyboard = keyboardpages::keyboardPageClassNamed("XX_2B365Controller");
  device = deviceModel(0x2B365, "4A7F21C09B3E");
  auto family = std::dynamic_pointer_cast<MoreSettingsKeyboardFamilyViewController>(
      makeMoreSettingsPage(moreSettingsClassOf(*keyboard), *keyboard, services(built)));
  ASSERT_NE(family, nullptr);
  family->view();
  EXPECT_EQ(supportShown(family->information()).rfind("https://support.corvane.com", 0), 0u)
      << supportShown(family->information());
}

// On the fake clock the first copy falls at 0 ms and the second at 1500 ms. The label is gone at
// 2000 ms, only 500 ms after the second copy, so copying again does not restart the wait.
TEST_F(DevicePages, CopyingPutsTheSerialOnTheClipboardAndTheLabelGoesTwoSecondsLater) {
  auto keyboard = keyboardpages::keyboardPageClassNamed("XX_2B365Controller");
  device = deviceModel(0x2B365, "4A7F21C09B3E");
  auto page = std::dynamic_pointer_cast<MoreSettingsKeyboardFamilyViewController>(
      makeMoreSettingsPage(moreSettingsClassOf(*keyboard), *keyboard, services()));
  ASSERT_NE(page, nullptr);
  QWidget* view = page->view();
  QTest::mouseClick(page->information().copyTextButton, Qt::LeftButton);
  settle();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "4A7F21C09B3E");
  EXPECT_TRUE(page->information().copiedText->isVisibleTo(view));
  loop.advance(1500ms);
  QTest::mouseClick(page->information().copyTextButton, Qt::LeftButton);
  settle();
  loop.advance(500ms);
  EXPECT_FALSE(page->information().copiedText->isVisibleTo(view)) << "the first hide falls 2 s after the first copy";
}

// Index 2 means no scrolling whatever the inertia, 1 scrolling without inertia, and 0 both. The
// way back is therefore not exact: scrolling off with inertia on is read as 2, and 2 is written as
// both off.
TEST_F(DevicePages, TheScrollingPopupReadsAndWritesItsTwoKeysBothWays) {
  device = deviceModel(0xB00D, "");
  const struct {
    bool scrolling, inertia;
    std::int64_t index;
  } cases[] = {{false, true, 2}, {false, false, 2}, {true, false, 1}, {true, true, 0}};
  MoreSettingsTouchpadScrollingViewController page(plainPage, services());
  page.view();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    plist::Dictionary settings{{"touchpadScrolling", c.scrolling}, {"touchpadScrollingInertia", c.inertia}};
    EXPECT_EQ(page.scrollingIndex(settings), c.index);
    page.setAllPreferencesForContext(settings, 0xFFFF);
    EXPECT_EQ(page.scrollingIndexOutlet()->selectedIndex(), c.index);
    const plist::Dictionary written = *page.moreSettingsDictionaryForContext(0xFFFF);
    EXPECT_EQ(written.getBool("touchpadScrolling"), c.index < 2);
    EXPECT_EQ(written.getBool("touchpadScrollingInertia"), c.index == 0);
    // The page hands over its whole global dictionary, so the low-battery key comes along with the
    // two scrolling keys.
    EXPECT_TRUE(written.contains("lowBatteryOsd"));
  }
  // Only the global context has settings on this page; for a device's own context there is no
  // dictionary at all.
  EXPECT_EQ(page.moreSettingsDictionaryForContext(0x4082), std::nullopt);
  // The mouse page maps its choices the same way but reads keys of its own: scrolling without
  // inertia is again 1.
  MoreSettingsMouseScrollingViewController mouse(plainPage, services());
  mouse.view();
  EXPECT_EQ(mouse.scrollingIndex({{"mouseScrolling", true}, {"mouseScrollingInertia", false}}), 1);
}

// The popup maps as the scrolling one does: 2 for no drag, 1 for drag without lock, 0 for drag
// with lock. Picking 1 must therefore store drag as true and lock as false, along with the page's
// other global keys.
TEST_F(DevicePages, TheTouchpadsDragChoiceWritesEveryGlobalKeyOfThePageInOneWrite) {
  device = deviceModel(0xB00C, "");
  showPageFor(0xB00C);
  const struct {
    bool drag, lock;
    std::int64_t index;
  } cases[] = {{false, true, 2}, {true, false, 1}, {true, true, 0}};
  X_B00C_MoreSettingsViewController page(plainPage, services());
  page.view();
  for (const auto& c : cases)
    EXPECT_EQ(page.oneFingerDragIndex({{"touchpadOneFingerDrag", c.drag}, {"touchpadOneFingerDragLock", c.lock}}),
              c.index);
  agent->clearCalls();
  page.oneFingerDragIndexOutlet()->selectItemAtIndex(1);
  // The handler is called directly after the item is selected, so the test does not depend on how
  // the popup reports a choice.
  page.touchpadValueChanged(page.oneFingerDragIndexOutlet());
  syncWithAgent();
  ASSERT_EQ(writes().size(), 1u);
  const plist::Dictionary written = writes()[0].settings;
  EXPECT_TRUE(written.getBool("touchpadOneFingerDrag"));
  // The default of true makes a missing key fail here; with a default of false it would pass
  // unnoticed.
  EXPECT_FALSE(written.getBool("touchpadOneFingerDragLock", true));
  for (const char* key : {"lowBatteryOsd", "touchpadScrolling", "touchpadScrollingInertia"})
    EXPECT_TRUE(written.contains(key)) << key;
  // The event's name ends in the index chosen, here 1.
  EXPECT_EQ(analytics.events, (std::vector<std::string>{"trackpad_one_finger_drag_1"}));
}

// The name comes from the device page's class, not from the device: no device is set in this test.
// A class that names no page of its own gets the plain device page.
TEST_F(DevicePages, EachDevicePageClassIsMadeByTheNameItsDevicePageGives) {
  const struct {
    const char* pageClass;
    const char* made;
  } cases[] = {
      {"XX_B00CController", "X_B00C_MoreSettingsViewController"},
      {"XX_B00DController", "MoreSettingsMouseScrollingViewController"},
  };
  for (const auto& c : cases) {
    const ControllerClass* pageClass = keyboardpages::keyboardPageClassNamed(c.pageClass);
    ASSERT_NE(pageClass, nullptr) << c.pageClass;
    auto page = std::dynamic_pointer_cast<MoreSettingsDeviceViewController>(
        makeMoreSettingsPage(moreSettingsClassOf(*pageClass), *pageClass, services()));
    ASSERT_NE(page, nullptr) << c.pageClass;
    EXPECT_STREQ(page->className(), c.made);
  }
  auto fallback = makeMoreSettingsPage(moreSettingsClassOf(plainPage), plainPage, services());
  EXPECT_STREQ(dynamic_cast<MoreSettingsDeviceViewController&>(*fallback).className(),
               "MoreSettingsDeviceViewController");
}

}  // namespace
}  // namespace prefpane::testing
