// The device page bases end to end: CorvMgrDaemon as a process on private buses, a
// simulated receiver holding a linked-pair mouse and keyboard of the supported models, and
// the window offscreen with the tests' pages for them. A click on the mouse's tile opens
// its page; a task chosen in its popup is stored by the agent; moving the speed slider
// while the alternate speed is on leaves it off in the agent's settings; the keyboard's
// Fn-lock key reaches its page as the agent's settings change.

#include <gtest/gtest.h>

#include <QTest>

#include "Mac/CorvUIControls/UIClock.h"
#include "Mac/Daemon/app/tests/SimulatedMouseAgent.h"
#include "Mac/PreferencePane/Assignment/Popup/AssignmentPopupViewController.h"
#include "Mac/PreferencePane/tests/AssignmentPopupRows.h"
#include "Mac/PreferencePane/Pages/QBGestureSync2.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"
#include "Mac/PreferencePane/Selector/DeviceSelectorController.h"
#include "Mac/PreferencePane/tests/SteppedAnimationDriver.h"
#include "Mac/PreferencePane/tests/TestKeyboardPage.h"
#include "Mac/PreferencePane/tests/TestMousePage.h"
#include "Mac/PreferencePane/tests/WindowOnRealAgent.h"
#include "Platform/desktop/LeftHandedSetting.h"

namespace prefpane::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kMouse = 0x6B015;
constexpr std::uint32_t kKeyboard = 0x6B33B;

FixedPageClass::Maker keyboardPages() {
  return [](const std::string& nib, std::uint32_t id, std::shared_ptr<PrefDeviceModel> model,
            const ControllerClass& pageClass, const EditorServices& services) -> std::unique_ptr<DeviceViewController> {
    return std::make_unique<TestKeyboardHotspotPage>(nib, id, std::move(model), pageClass, services);
  };
}

// The agent's stored settings of a device, asked until `done` holds (or the guard ends).
template <class Done>
plist::Dictionary storedSettingsWhen(ipc::DaemonAccessClient& client, std::uint32_t pid, std::uint32_t unit, Done done) {
  plist::Dictionary settings;
  for (auto until = std::chrono::steady_clock::now() + agent::testing::kGuard; std::chrono::steady_clock::now() < until;
       std::this_thread::sleep_for(20ms)) {
    settings = client.getDeviceSettingsUnitId(pid, unit);
    if (done(settings)) break;
  }
  return settings;
}

TEST(RealAgentPages, ALinkedPairOnASimulatedReceiverThroughTheirPages) {
  if (auto why = ipc::testing::DbusMockTemplate::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  agent::testing::AgentBuses buses;
  corv::testing::TempDir home;
  const auto devicesFolder = home / "hid";
  std::filesystem::create_directories(devicesFolder);
  agent::testing::ControlledReceiver receiver(
      devicesFolder, {"--model", "0:0x6B015:Colvet Mouse", "--model", "1:0x6B33B:Colvet Keyboard"});
  ASSERT_TRUE(receiver.ready());
  agent::testing::NotificationLog notes(buses.session.address());
  agent::testing::AgentProcess agent(home, buses.session.address(), buses.system.address(), "agent.log",
                                     devicesFolder.string());
  ASSERT_TRUE(notes.waitFor(agent::kNotificationDaemonLaunched)) << agent.log();
  ipc::DaemonAccessClient client(buses.session.address());
  ASSERT_TRUE(agentListsDevices(client, 2, agent::testing::kGuard)) << agent.log();

  auto clock = std::make_shared<corv::ui::ManualUIClock>();
  auto swap = std::make_shared<FixedLeftHandedSetting>();
  SteppedAnimationDriver driver;
  // The window's pictures and texts, as the build made them (its lists and pictures).
  const PaneResources windowResources{std::filesystem::path(CORV_PREFPANE_RESOURCES_DIR), std::nullopt,
                                      corv::BrandDomains{}};
  WindowOnRealAgent window(buses.session.address(), home.path());
  window.resources = &windowResources;
  window.buttonSwap = swap;
  window.clock = clock;
  FixedPageClass mousePage({"TestMousePage", {kMouse}, {3}, 1, {}, testMousePages()});
  FixedPageClass keyboardPage({"TestKeyboardHotspotPage", {kKeyboard}, {0}, 1, {}, keyboardPages()});
  window.pages.registerViewControllerForPid(mousePage, kMouse);
  window.pages.registerViewControllerForPid(keyboardPage, kKeyboard);
  ASSERT_TRUE(window.open()) << agent.log();
  runloop::ManualRunLoop& loop = window.loop;
  std::unique_ptr<PrefsPane>& pane = window.pane;
  ASSERT_EQ(pane->currentPageId(), kDeviceSelectorViewPid);

  // A click on the mouse's tile opens its page.
  auto* selector = dynamic_cast<DeviceSelectorController*>(pane->currentViewController());
  ASSERT_NE(selector, nullptr);
  DeviceSelectorItemView* mouseTile = nullptr;
  for (DeviceSelectorItemView* tile : selector->deviceCollectionView()->tiles())
    if (tile->device()->modelId == kMouse) mouseTile = tile;
  ASSERT_NE(mouseTile, nullptr);
  QTest::mouseClick(mouseTile, Qt::LeftButton, {}, mouseTile->rect().center());
  ASSERT_TRUE(turnUntil(loop, [&] { return pane->currentPageId() == kMouse; })) << agent.log();
  auto* mouse = static_cast<TestMousePage*>(pane->currentViewController());
  const std::uint32_t mouseUnit = mouse->unitId();
  mouse->view()->resize(kTestPageWidth, kTestPageHeight);
  driver.settle();

  // A task chosen in the middle button's popup, from the list its settings name, is stored
  // by the agent.
  client.setDeviceSettingsUnitIdSettings(
      kMouse, mouseUnit,
      plist::Dictionary{{"controlIDPreferences",
                         plist::Value::dict({{"0x52", plist::Value::dict({{"currentAssignment", 58},
                                                                          {"assignmentList", "MiddleButtonAssignmentList"}})}})}});
  mouse->refreshDeviceSettings();
  ASSERT_TRUE(turnUntil(loop, [&] { return mouse->preferences().contains("controlIDPreferences"); })) << agent.log();
  clock->advance(1s);
  QTest::mouseClick(mouse->hotspot(3), Qt::LeftButton, {}, QPoint(TestMousePage::kHotspotSize / 2, TestMousePage::kHotspotSize / 2));
  driver.advanceBy(0);
  AssignmentPopupViewControllerProtocol* popup = mouse->assignmentPopupViewController();
  ASSERT_NE(popup, nullptr);
  driver.settle();
  QWidget* forward = rowOfTask(popup, 61);
  ASSERT_NE(forward, nullptr) << "listed: " << ::testing::PrintToString(listedTasks(popup));
  clock->advance(1s);
  QTest::mouseClick(forward, Qt::LeftButton, {}, QPoint(6, forward->height() / 2));
  driver.advanceBy(0);
  auto assignment = [](const plist::Dictionary& s) {
    const plist::Dictionary* controls = s.getDict("controlIDPreferences");
    const plist::Dictionary* entry = controls ? controls->getDict("0x52") : nullptr;
    return entry ? entry->getInteger("currentAssignment", -1) : -1;
  };
  const plist::Dictionary chosen = storedSettingsWhen(client, kMouse, mouseUnit, [&](auto& s) { return assignment(s) == 61; });
  EXPECT_EQ(assignment(chosen), 61) << plist::Value(chosen).describe();
  QTest::keyClick(popup->view(), Qt::Key_Escape);
  driver.settle(300);

  // The alternate speed is on; moving the slider ends it in the agent's settings.
  client.setDeviceSettingsUnitIdSettings(kMouse, 0, plist::Dictionary{{"DPISwitchToggle", 1}});
  const plist::Dictionary alternate = storedSettingsWhen(
      client, kMouse, mouseUnit, [](auto& s) { return s.getInteger("DPISwitchToggle", -1) == 1; });
  ASSERT_EQ(alternate.getInteger("DPISwitchToggle", -1), 1) << plist::Value(alternate).describe();
  mouse->refreshDeviceSettings();
  mouse->clickOnButtonRow(1);
  driver.settle();
  QTest::keyClick(mouse->trackingSpeedOutlet, Qt::Key_Right);
  driver.advanceBy(0);
  const plist::Dictionary ended = storedSettingsWhen(
      client, kMouse, mouseUnit, [](auto& s) { return s.getInteger("DPISwitchToggle", -1) == 0; });
  EXPECT_EQ(ended.getInteger("DPISwitchToggle", -1), 0) << plist::Value(ended).describe();

  // The keyboard's Fn-lock key: the agent's settings change and its page reads them again.
  pane->changeViewController(kKeyboard);
  ASSERT_EQ(pane->currentPageId(), kKeyboard);
  auto* keyboard = static_cast<TestKeyboardHotspotPage*>(pane->currentViewController());
  client.setDeviceSettingsUnitIdSettings(kKeyboard, keyboard->unitId(), plist::Dictionary{{"useFKeysAsStandard", true}});
  const plist::Dictionary standard = storedSettingsWhen(client, kKeyboard, keyboard->unitId(), [](auto& s) {
    return s.contains("useFKeysAsStandard") && s.getBool("useFKeysAsStandard");
  });
  ASSERT_TRUE(standard.getBool("useFKeysAsStandard")) << plist::Value(standard).describe();
  keyboard->refreshSettings();
  ASSERT_TRUE(keyboard->fKeys->isChecked());
  const int reads = keyboard->reads;
  ASSERT_TRUE(receiver.command("fnlock 1"));
  // The page may still be reading the change made above when the key comes: what shows the
  // key's effect is a read after it that finds the F keys' standard use off.
  EXPECT_TRUE(turnUntil(loop, [&] { return keyboard->reads > reads && !keyboard->fKeys->isChecked(); }))
      << "the Fn lock turned the F keys' standard use off; reads " << keyboard->reads - reads << "\n"
      << agent.log();
  const plist::Dictionary locked = storedSettingsWhen(client, kKeyboard, keyboard->unitId(), [](auto& s) {
    return !s.getBool("useFKeysAsStandard", true);
  });
  EXPECT_FALSE(locked.getBool("useFKeysAsStandard", true)) << plist::Value(locked).describe();

  pane.reset();
  agent.signal(SIGTERM);
  EXPECT_EQ(agent.wait(), 0);
}

}  // namespace
}  // namespace prefpane::testing
