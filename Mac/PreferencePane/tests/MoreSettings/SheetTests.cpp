// The More Settings sheet as the window opens it from a device page, over the fake agent:
// the device's page stacked with the Bluetooth report, the general pages as the general
// settings allow, the logging page by Shift and Control, a running log collection or a
// press longer than 3.0 s (on the window's fake clock) and what ending the sheet does.

#include <QTest>

#include "Mac/CorvUIControls/tests/ManualAnimationDriver.h"
#include "Mac/PreferencePane/MoreSettings/BluetoothReportViewController.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsButton.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsDeviceViewController.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsLoggingViewController.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsViewController.h"
#include "Mac/PreferencePane/MoreSettings/ScrollStackViewController.h"
#include "Mac/PreferencePane/tests/PaneOnFakeAgent.h"
#include "Mac/PreferencePane/tests/SteppedAnimationDriver.h"
#include "Platform/plist/File.h"
#include "Mac/PreferencePane/tests/KeylessResources.h"

namespace prefpane::testing {
namespace {

using namespace std::chrono_literals;

// The pane under test is the window's real one, but the device page is made by hand and never
// shown by the pane: each test opens the sheet through this page, and the pane only supplies the
// modal queue and the services.
class MoreSettingsSheet : public PaneOnFakeAgent {
 protected:
  void SetUp() override {
    PaneOnFakeAgent::SetUp();
    // A skip in the base class returns from its own SetUp only, so it has to be checked again here
    // before the agent is started.
    if (IsSkipped()) return;
    // The pages reach the agent over the session bus: here, the test's own.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus->address().c_str(), 1);
    startAgent();
    agent->onLoop([&] { agent->rig().devices.servedModelIds = {0x4082}; });
    // The members are filled by position. The last is the root the general settings are looked up
    // under, and writeGeneralSettings writes below the same folder, so the two must stay in step.
    PrefsPane::Context context{&host,  &loop, link.get(), &hostDefaults, permissions.get(), keyboardGrabs, &pluginTexts,
                               &pages, {},    {},         folder.path()};
    context.resources = &prefpane::testing::keylessResources();
    context.controlTexts = prefpane::testing::installedControlTexts();
    context.links = &prefpane::testing::unreadLinks().links;
    context.notifications = paneNotifications.get();
    pane = std::make_unique<PrefsPane>(context);
    openMadePaneAndGrow();
    settle();
    model = std::make_shared<PrefDeviceModel>();
    model->modelId = 0x4082;
    model->deviceCapabilities = 1;
    page = std::make_unique<DeviceViewController>("TestMousePage", 0x4082, model, testMousePage, editorServices());
    page->setShell(pane.get());
  }
  void TearDown() override {
    // The page holds a raw pointer to the pane as its shell, so it goes first.
    page.reset();
    pane.reset();
    // No event loop runs here to carry out pending deleteLater calls. They are delivered by hand
    // while the base class's loop and agent still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PaneOnFakeAgent::TearDown();
  }
  void settle() { settleWindow(driver, loop); }
  void writeGeneralSettings(const plist::Dictionary& settings) {
    ASSERT_TRUE(plist::writePropertyListFile(folder / "etc/corvane/com.corvane.manager.generalsettings.plist",
                                             plist::Value(settings)));
  }
  // Looks only at the front of the queue: null means that it is empty or that another kind of
  // sheet is in front. The queue owns the sheet, so the pointer is not to be kept past its
  // closing.
  MoreSettingsViewController* shownSheet() {
    const auto& sheets = pane->modalQueue().arrayModalViewControllers();
    return sheets.empty() ? nullptr : dynamic_cast<MoreSettingsViewController*>(sheets.front().get());
  }
  // Calls the click handler directly, with the modifiers and the press time as plain values, so no
  // button or clock is involved. With no sheet in front the list comes back empty and the caller's
  // comparison fails.
  std::vector<std::string> open(Qt::KeyboardModifiers modifiers, std::chrono::milliseconds held = 0ms) {
    MoreSettingsButton::moreSettingsClicked(*page, *pane, MoreSettingsServices::ofPane(*pane), modifiers, held);
    settle();
    std::vector<std::string> names;
    if (MoreSettingsViewController* sheet = shownSheet())
      for (const auto& p : sheet->arraySettingsControllers()) names.push_back(p->settingsItemName());
    return names;
  }
  // Settling lets the queue drop the sheet, so that the next one opened comes to the front.
  void closeShown() {
    ASSERT_NE(shownSheet(), nullptr);
    shownSheet()->closeSheet();
    settle();
  }

  ManualAnimationDriver driver;
  std::shared_ptr<PrefDeviceModel> model;
  std::unique_ptr<DeviceViewController> page;
};

// Compared as whole vectors, so the order of the pages counts as well as their names.
const std::vector<std::string> kPlain = {"This device", "Backups", "Software", "Analytics"};
const std::vector<std::string> kWithLogging = {"This device", "Backups", "Software", "Logging", "Analytics"};

TEST_F(MoreSettingsSheet, TheLoggingPageComesBetweenSoftwareAndAnalyticsOnlyWhenAsked) {
  EXPECT_EQ(open(Qt::NoModifier), kPlain);
  closeShown();
  EXPECT_EQ(open(Qt::ShiftModifier), kPlain) << "Shift alone";
  closeShown();
  EXPECT_EQ(open(Qt::ShiftModifier | Qt::ControlModifier), kWithLogging);
  closeShown();
  // The limit itself does not count: 3001 ms adds the logging page, 3000 ms below does not.
  EXPECT_EQ(open(Qt::NoModifier, 3001ms), kWithLogging);
  closeShown();
  EXPECT_EQ(open(Qt::NoModifier, 3000ms), kPlain) << "longer than 3.0 s";
  closeShown();
  // This case comes last because the setting stays on in the agent's global context, and a plain
  // click after it would list the logging page too.
  agent->onLoop([&] {
    agent->rig().api->setDeviceSettingsUnitIdSettings(0xFFFF, 0xFFFF, {{"logCollectionEnabled", true}});
  });
  EXPECT_EQ(open(Qt::NoModifier), kWithLogging) << "a log collection runs";
  // Index 3 is the place of "Logging" in kWithLogging.
  auto* logging = dynamic_cast<MoreSettingsLoggingViewController*>(shownSheet()->arraySettingsControllers()[3].get());
  ASSERT_NE(logging, nullptr);
  EXPECT_EQ(logging->modelId(), 0x4082u);
  closeShown();
}

TEST_F(MoreSettingsSheet, SilentModeLeavesTheDevicePageAndSoftware) {
  // The pane was already made in SetUp, so this also shows that the file is taken into account
  // when a sheet is opened.
  writeGeneralSettings({{"silent_mode_enabled", true}});
  EXPECT_EQ(open(Qt::NoModifier), (std::vector<std::string>{"This device", "Software"}));
  closeShown();
  // Silent mode takes away Backups and Analytics but not the logging page, which then ends the
  // list.
  EXPECT_EQ(open(Qt::ShiftModifier | Qt::ControlModifier),
            (std::vector<std::string>{"This device", "Software", "Logging"}));
  closeShown();
}

TEST_F(MoreSettingsSheet, APressLongerThanThreeSecondsOnTheButtonAddsLogging) {
  CorvaneRoundedButtonView button;
  page->moreSettingsButtonOutlet = &button;
  MoreSettingsButton::attach(*page, *pane);
  // Were the second call to connect the button again, one click would queue two sheets, and the
  // second would still be there after closeShown.
  MoreSettingsButton::attach(*page, *pane);  // once per button
  QTest::mousePress(&button, Qt::LeftButton);
  // The press is timed on the fake clock, so 3100 ms pass at once and exceed the 3000 ms limit.
  loop.advance(3100ms);
  QTest::mouseRelease(&button, Qt::LeftButton);
  settle();
  ASSERT_NE(shownSheet(), nullptr);
  EXPECT_EQ(shownSheet()->arraySettingsControllers().size(), kWithLogging.size());
  closeShown();
  EXPECT_EQ(shownSheet(), nullptr) << "one click, one sheet";
  // The clock does not move between press and release here, so the earlier long press must leave
  // nothing behind: four pages, not five.
  QTest::mouseClick(&button, Qt::LeftButton);
  settle();
  ASSERT_NE(shownSheet(), nullptr);
  EXPECT_EQ(shownSheet()->arraySettingsControllers().size(), kPlain.size());
  closeShown();
  // The button is a local and the page outlives it until TearDown, so the outlet is cleared first.
  page->moreSettingsButtonOutlet = nullptr;
}

TEST_F(MoreSettingsSheet, TheDevicePageIsStackedWithTheBluetoothReportAndWritesStayAfterCancel) {
  // Set to off before the sheet opens, so that the single click below turns it on and a true value
  // at the end can only come from that click.
  agent->onLoop([&] { agent->rig().api->setDeviceSettingsUnitIdSettings(0xFFFF, 0xFFFF, {{"lowBatteryOsd", false}}); });
  open(Qt::NoModifier);
  MoreSettingsViewController* sheet = shownSheet();
  ASSERT_NE(sheet, nullptr);
  auto* stack = dynamic_cast<ScrollStackViewController*>(sheet->arraySettingsControllers()[0].get());
  ASSERT_NE(stack, nullptr);
  ASSERT_EQ(stack->viewControllerArray().size(), 2u);
  auto* device = dynamic_cast<MoreSettingsDeviceViewController*>(stack->viewControllerArray()[0].get());
  ASSERT_NE(device, nullptr);
  EXPECT_NE(dynamic_cast<BluetoothReportViewController*>(stack->viewControllerArray()[1].get()), nullptr);
  // The sheet selects the stack as a whole, not the device page inside it.
  EXPECT_EQ(sheet->currentlySelectedController(), stack);

  QTest::mouseClick(device->deviceBatteryLowOutlet(), Qt::LeftButton);
  settle();
  // The write has to be with the agent before Cancel, or the test would not tell a kept write from
  // one still on its way.
  syncWithAgent();
  sheet->cancelSheet();
  settle();
  EXPECT_EQ(shownSheet(), nullptr);
  plist::Dictionary global;
  // Read on the agent's own loop into a local captured by reference, which relies on onLoop
  // returning only after the lambda has run.
  agent->onLoop([&] { global = agent->rig().api->getDeviceSettingsUnitId(0xFFFF, 0xFFFF); });
  EXPECT_TRUE(global.getBool("lowBatteryOsd")) << "Cancel reverts nothing";
}

}  // namespace
}  // namespace prefpane::testing
