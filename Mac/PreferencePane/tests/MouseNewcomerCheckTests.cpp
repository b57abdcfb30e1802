// The newcomer check, second half: beside scripts/run, CorvMgrDaemon runs as a process on
// private buses with the simulated receiver, the devices scripts/run pairs (its mouse in
// variant 7) and the mouse it puts on its own cable, and the window (offscreen, with the
// window's own page classes) shows a tile for each of them, each opening its page; the
// paired mouse's page shows its variant's picture. On the mouse's page, Copy chosen in the middle button's popup is
// stored by the agent, and a press and release of that button on the simulator types
// Ctrl+C into the agent's injection log. The mouse page is grabbed for a person to look at.

#include <gtest/gtest.h>

#include <QTest>

#include "Mac/CorvUIControls/UIClock.h"
#include "Mac/Daemon/app/tests/SimulatedMouseAgent.h"
#include "Mac/PreferencePane/MousePages/MousePageClass.h"
#include "Mac/PreferencePane/MousePages/MousePageView.h"
#include "Mac/PreferencePane/Pages/MouseWithHotspotsBaseController.h"
#include "Mac/PreferencePane/Pages/QBGestureSync2.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"
#include "Mac/PreferencePane/Selector/DeviceSelectorController.h"
#include "Mac/PreferencePane/tests/AssignmentPopupRows.h"
#include "Mac/PreferencePane/tests/PageGrabs.h"
#include "Mac/PreferencePane/tests/SteppedAnimationDriver.h"
#include "Mac/PreferencePane/tests/WindowOnRealAgent.h"
#include "Platform/desktop/LeftHandedSetting.h"

namespace prefpane::testing {
namespace {

using namespace std::chrono_literals;

// The devices scripts/run pairs on the simulated receiver, by slot.
struct Paired {
  std::uint32_t pid;
  const char* name;
};
const Paired kScriptsRunPairs[] = {{0x2B030, "Simulated Mouse"},
                                   {0x6B35B, "Simulated Keyboard"},
                                   {0x6B350, "Simulated Dial Keyboard"},
                                   {0x6B353, "Simulated Touch Keyboard"}};
// The paired mouse's variant, and the mouse on its own cable (its USB product id).
constexpr int kMouseVariant = 7;
constexpr Paired kCabledMouse = {0xEB020, "Simulated Cable Mouse"};
constexpr unsigned kCabledMouseProductId = 0x407B;
constexpr std::int64_t kCopyTask = 801;

std::vector<std::string> receiverArguments() {
  std::vector<std::string> arguments;
  int slot = 0;
  for (const Paired& p : kScriptsRunPairs) {
    char model[96];
    std::snprintf(model, sizeof model, "%d:0x%X:%s", slot++, static_cast<unsigned>(p.pid), p.name);
    arguments.insert(arguments.end(), {"--model", model});
  }
  char cable[96];
  std::snprintf(cable, sizeof cable, "0x%X:0x%X:%s", kCabledMouseProductId, static_cast<unsigned>(kCabledMouse.pid),
                kCabledMouse.name);
  arguments.insert(arguments.end(), {"--variant", "0:" + std::to_string(kMouseVariant), "--cable", cable});
  return arguments;
}
constexpr std::size_t kDevices = std::size(kScriptsRunPairs) + 1;

std::int64_t middleButtonTask(const plist::Dictionary& settings) {
  const plist::Dictionary* controls = settings.getDict("controlIDPreferences");
  const plist::Dictionary* entry = controls ? controls->getDict("0x52") : nullptr;
  return entry ? entry->getInteger("currentAssignment", -1) : -1;
}

class MouseNewcomerCheck : public agent::testing::SimulatedMouseAgentTest {};

TEST_F(MouseNewcomerCheck, TheWindowShowsThePairedDevicesAndCopyOnTheMiddleButtonTypesCtrlC) {
  const auto folder = home / "hid";
  std::filesystem::create_directories(folder);
  agent::testing::ControlledReceiver receiver(folder, receiverArguments());
  ASSERT_TRUE(receiver.ready());
  agent::testing::NotificationLog notes(session->address());
  agent::testing::AgentProcess agent(home, session->address(), system->address(), "agent.log", folder.string());
  ASSERT_TRUE(notes.waitFor(agent::kNotificationDaemonLaunched)) << agent.log();
  ipc::DaemonAccessClient client(session->address());
  ASSERT_TRUE(agentListsDevices(client, kDevices, agent::testing::kGuard)) << agent.log();

  const PaneResources windowResources{std::filesystem::path(CORV_PREFPANE_RESOURCES_DIR), std::nullopt,
                                      corv::BrandDomains{}};
  SteppedAnimationDriver driver;
  WindowOnRealAgent window(session->address(), home.path());
  window.resources = &windowResources;
  // The window's clock and swap setting, taken out after the window is gone (also
  // when an assertion ends the test early).
  struct Surroundings {
    explicit Surroundings(WindowOnRealAgent& w) : window(w) {
      window.buttonSwap = swap;
      window.clock = clock;
    }
    ~Surroundings() { window.pane.reset(); }
    WindowOnRealAgent& window;
    std::shared_ptr<corv::ui::ManualUIClock> clock = std::make_shared<corv::ui::ManualUIClock>();
    std::shared_ptr<FixedLeftHandedSetting> swap = std::make_shared<FixedLeftHandedSetting>();
  } surroundings(window);
  corv::ui::ManualUIClock* clock = surroundings.clock.get();
  ASSERT_TRUE(window.open()) << agent.log();
  runloop::ManualRunLoop& loop = window.loop;
  std::unique_ptr<PrefsPane>& pane = window.pane;

  // A tile for every paired device, each opening a page of the window's own classes.
  ASSERT_TRUE(turnUntil(loop, [&] { return pane->currentPageId() == kDeviceSelectorViewPid; })) << agent.log();
  auto* selector = dynamic_cast<DeviceSelectorController*>(pane->currentViewController());
  ASSERT_NE(selector, nullptr);
  ASSERT_TRUE(turnUntil(loop, [&] { return selector->deviceCollectionView()->tiles().size() == kDevices; }));
  std::vector<Paired> shown(std::begin(kScriptsRunPairs), std::end(kScriptsRunPairs));
  shown.push_back(kCabledMouse);
  for (const Paired& p : shown) {
    SCOPED_TRACE(p.name);
    bool tiled = false;
    for (DeviceSelectorItemView* tile : selector->deviceCollectionView()->tiles())
      tiled = tiled || (tile && tile->device() && tile->device()->modelId == p.pid);
    EXPECT_TRUE(tiled);
  }

  DeviceSelectorItemView* mouseTile = nullptr;
  for (DeviceSelectorItemView* tile : selector->deviceCollectionView()->tiles())
    if (tile->device()->modelId == kScriptsRunPairs[0].pid) mouseTile = tile;
  ASSERT_NE(mouseTile, nullptr);
  QTest::mouseClick(mouseTile, Qt::LeftButton, {}, mouseTile->rect().center());
  ASSERT_TRUE(turnUntil(loop, [&] { return pane->currentPageId() == kScriptsRunPairs[0].pid; })) << agent.log();
  auto* mouse = dynamic_cast<MouseWithHotspotsBaseController*>(pane->currentViewController());
  ASSERT_NE(mouse, nullptr);
  EXPECT_STREQ(mouse->pageClass().name(), "XX_2B030Controller");
  ASSERT_NE(mouse->model(), nullptr);
  EXPECT_EQ(mouse->model()->extendedModelId, static_cast<std::uint32_t>(kMouseVariant));
  // Variant N shows the model's picture N mod 3.
  EXPECT_EQ(mouse->deviceImage->property("imageName").toString().toStdString(), "XX_device_2B030_top_0x0001");
  mouse->view()->resize(mousepages::MousePageView::kWidth, mousepages::MousePageView::kHeight);
  mouse->view()->show();
  driver.settle();
  // The middle button's entry of the model's defaults (the agent's defaults of 0x2B030),
  // stored as the agent keeps it.
  client.setDeviceSettingsUnitIdSettings(
      kScriptsRunPairs[0].pid, mouse->unitId(),
      plist::Dictionary{{"controlIDPreferences",
                         plist::Value::dict({{"0x52", plist::Value::dict({{"currentAssignment", 58},
                                                                          {"assignmentList",
                                                                           "2B030_MiddleButtonAssignmentList"}})}})}});
  mouse->refreshDeviceSettings();
  ASSERT_TRUE(turnUntil(loop, [&] { return mouse->dictPreferences.contains("controlIDPreferences"); }))
      << plist::Value(mouse->dictPreferences).describe();

  // Copy for the middle button (tag 1), picked in its popup.
  CorvaneHotspotProtocol* middle = mouse->findHotspotWithTag(1);
  ASSERT_NE(middle, nullptr);
  clock->advance(1s);
  QTest::mouseClick(middle, Qt::LeftButton, {}, middle->rect().center());
  driver.advanceBy(0);
  AssignmentPopupViewControllerProtocol* popup = mouse->assignmentPopupViewController();
  ASSERT_NE(popup, nullptr);
  driver.settle();
  QWidget* copy = rowOfTask(popup, kCopyTask);
  ASSERT_NE(copy, nullptr) << "listed: " << ::testing::PrintToString(listedTasks(popup));
  clock->advance(1s);
  QTest::mouseClick(copy, Qt::LeftButton, {}, QPoint(6, copy->height() / 2));
  driver.advanceBy(0);
  plist::Dictionary stored;
  for (auto until = std::chrono::steady_clock::now() + agent::testing::kGuard;
       std::chrono::steady_clock::now() < until && middleButtonTask(stored) != kCopyTask;
       std::this_thread::sleep_for(20ms))
    stored = client.getDeviceSettingsUnitId(kScriptsRunPairs[0].pid, mouse->unitId());
  ASSERT_EQ(middleButtonTask(stored), kCopyTask) << plist::Value(stored).describe();
  EXPECT_GT(savePageGrab(mouse->view(), "newcomer-2B030-copy"), 1u);
  if (AssignmentPopupViewControllerProtocol* open = mouse->assignmentPopupViewController()) {
    QTest::keyClick(open->view(), Qt::Key_Escape);
    driver.settle(300);
  }

  // The button, pressed and released on the simulator, types Ctrl+C.
  ASSERT_TRUE(receiver.waitUntilDiverted(0x52)) << agent.log();
  ASSERT_TRUE(receiver.command("press 0 52"));
  ASSERT_TRUE(receiver.command("release 0 52"));
  using agent::testing::keyLine;
  const std::vector<std::string> typed = agent::testing::waitForLines(injectLog, 4);
  EXPECT_EQ(typed, (std::vector<std::string>{keyLine(1, 1, "KEY_LEFTCTRL", 1), keyLine(2, 2, "KEY_C", 1),
                                             keyLine(3, 3, "KEY_C", 0), keyLine(4, 4, "KEY_LEFTCTRL", 0)}))
      << agent.log();

  // Each keyboard and the mouse on its cable open their own pages too.
  for (const Paired& p : shown) {
    if (p.pid == kScriptsRunPairs[0].pid) continue;
    SCOPED_TRACE(p.name);
    pane->changeViewController(p.pid);
    EXPECT_TRUE(turnUntil(loop, [&] { return pane->currentPageId() == p.pid; }));
  }

  pane.reset();
  agent.signal(SIGTERM);
  EXPECT_EQ(agent.wait(), 0);
}

}  // namespace
}  // namespace prefpane::testing
