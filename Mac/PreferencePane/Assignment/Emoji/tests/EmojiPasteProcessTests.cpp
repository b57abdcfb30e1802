// An emoji picked in the window is typed by the mouse: CorvMgrDaemon runs as a process on
// private buses with a simulated mouse whose Back button (0x53) is on the emoji task; a
// test page opens the assignment popup for Back, a double click in the emoji editor stores
// the emoji with its name in the agent's settings, and a press of Back pastes it: Ctrl+V
// in the agent's injection log.

#include <gtest/gtest.h>

#include <QTest>

#include "Mac/Common/tests/PrivateXServer.h"
#include "Mac/Daemon/app/tests/SimulatedMouseAgent.h"
#include "Mac/PreferencePane/AgentLink/DBusAgentBus.h"
#include "Mac/PreferencePane/AgentLink/QBDaemonProxy.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"
#include "Mac/PreferencePane/Assignment/Emoji/EmojiAssignmentViewController.h"
#include "Mac/PreferencePane/Assignment/Popup/AssignmentPopupViewController.h"
#include "Mac/PreferencePane/PaneResources.h"
#include "Mac/PreferencePane/PrefDeviceModel.h"
#include "Mac/PreferencePane/tests/SteppedAnimationDriver.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/ipc/DaemonAccessClient.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace agent::testing {
namespace {

using prefpane::AssignmentPopupDelegate;

// Edits the mouse's settings as the agent gave them and sends them whole after each change.
class MousePage final : public AssignmentPopupDelegate {
 public:
  MousePage(std::shared_ptr<prefpane::QBDaemonProxy> proxy, std::uint32_t pid, std::uint32_t unit)
      : proxy_(std::move(proxy)), pid_(pid), unit_(unit), settings_(proxy_->getDeviceSettingsUnitId(pid, unit)) {}
  plist::Dictionary& preferences() override { return settings_; }
  void settingsUpdated() override { proxy_->setDeviceSettingsUnitIdSettings(pid_, unit_, settings_); }
  void settingsUpdatedWithContext(std::int32_t) override { settingsUpdated(); }
  void requestPopupClose(std::int32_t) override { ++closeRequests; }
  const std::optional<plist::Dictionary>& notificationSettings() const override { return notices_; }
  void setNotificationSettings(std::optional<plist::Dictionary> s) override { notices_ = std::move(s); }
  int closeRequests = 0;

 private:
  std::shared_ptr<prefpane::QBDaemonProxy> proxy_;
  std::uint32_t pid_, unit_;
  plist::Dictionary settings_;
  std::optional<plist::Dictionary> notices_;
};

const plist::Dictionary* backEmoji(const plist::Dictionary& settings) {
  const plist::Dictionary* data = &settings;
  for (const char* key : {"controlIDPreferences", "0x53", "assignmentData", "0x273"})
    data = data ? data->getDict(key) : nullptr;
  return data;
}

bool hasKey(const std::vector<std::string>& lines, const char* code, int value) {
  const std::string want = std::string("\"code\":\"") + code + "\",\"value\":" + std::to_string(value);
  for (const std::string& line : lines)
    if (line.find(want) != std::string::npos) return true;
  return false;
}

// The agent pastes through the X server's clipboard: a private one.
class EmojiPasteProcessTest : public SimulatedMouseAgentTest {
 protected:
  void SetUp() override {
    SimulatedMouseAgentTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (access(corv::testing::kXvfb, X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
    server = std::make_unique<corv::testing::PrivateXServer>();
    ASSERT_FALSE(server->name().empty()) << "Xvfb did not start";
    ::setenv("DISPLAY", server->name().c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("DISPLAY");
    SimulatedMouseAgentTest::TearDown();
  }
  std::unique_ptr<corv::testing::PrivateXServer> server;
};

TEST_F(EmojiPasteProcessTest, AnEmojiPickedInTheWindowIsStoredAndPastedByAPress) {
  plist::Dictionary back{{"currentAssignment", 627},
                         {"name", "Back"},
                         {"assignments", plist::Dictionary{{"0x99", plist::Value::dict({{"default", true}})},
                                                           {"0x273", plist::Value::dict({{"recommendedPriority", 1}})}}}};
  ASSERT_TRUE(storeMouseControls(home.path(), plist::Dictionary{{"0x53", back}}));
  const auto folder = home / "devices";
  std::filesystem::create_directories(folder);
  ControlledReceiver receiver(folder);
  ASSERT_TRUE(receiver.ready());
  ::setenv("LC_ALL", "en_US.UTF-8", 1);  // the English catalogue
  AgentProcess agent(home, session->address(), system->address(), "agent.log", folder.string());
  ASSERT_TRUE(receiver.waitUntilDiverted(0x53)) << agent.log();

  runloop::ManualRunLoop loop;
  runloop::RunLoop* previousMain = runloop::RunLoop::main();
  runloop::RunLoop::setMain(&loop);
  prefpane::DBusAgentBus paneBus(loop, session->address(), std::chrono::seconds(10));
  defaults::UserDefaults hostDefaults("com.corvane.brivel", home / "window-defaults");
  prefpane::QBUIDaemonInterface link({&loop, &paneBus, &hostDefaults, home / "com.corvane.manager.daemon.plist"});
  prefpane::QBUIDaemonInterface::setSharedInstance(&link);
  prefpane::PaneResources resources(std::filesystem::path(CORV_PREFPANE_RESOURCES_DIR), std::nullopt);
  prefpane::PaneResources::setSharedInstance(&resources);
  std::shared_ptr<prefpane::QBDaemonProxy> proxy = link.daemonProxy();
  ASSERT_NE(proxy, nullptr) << agent.log();
  std::optional<std::uint32_t> unit;
  for (auto until = std::chrono::steady_clock::now() + kGuard; !unit && std::chrono::steady_clock::now() < until;
       std::this_thread::sleep_for(20ms))
    for (const plist::Dictionary& record : proxy->getDeviceInfoList())
      if (static_cast<std::uint32_t>(record.getInteger("productId")) == kMouseModelId)
        unit = static_cast<std::uint32_t>(record.getInteger("unitId"));
  ASSERT_TRUE(unit) << agent.log();

  // The popup for Back opens on the emoji editor; a double click on the grinning face.
  MousePage page(proxy, kMouseModelId, *unit);
  QWidget pageView;
  pageView.resize(900, 700);
  pageView.show();
  prefpane::testing::SteppedAnimationDriver driver;
  auto model = std::make_shared<prefpane::PrefDeviceModel>();
  model->modelId = kMouseModelId;
  model->unitId = *unit;
  model->deviceType = 3;
  prefpane::assignment::AssignmentPopupViewController popup("AssignmentPopupView", model, 0x53, false,
                                                            prefpane::TaskIdMappings::defaultsForDeviceType(3));
  popup.setDelegate(&page);
  popup.view()->setParent(&pageView);
  popup.populateAssignmentWithPosition({40, 40});
  driver.settle();
  loop.runUntilIdle();
  auto* editor = dynamic_cast<prefpane::EmojiAssignmentViewController*>(popup.currentOptionsController());
  ASSERT_NE(editor, nullptr);
  prefpane::EmojiTileButton* grin = editor->tabController(0)->itemAt(1, 0)->emojiButton();
  ASSERT_EQ(grin->text(), "😀");
  QTest::mouseClick(grin, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseDClick(grin, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseRelease(grin, Qt::LeftButton, {}, QPoint(5, 5));
  loop.runUntilIdle();
  EXPECT_EQ(page.closeRequests, 1);

  ipc::DaemonAccessClient client(session->address());
  plist::Dictionary stored;
  for (auto until = std::chrono::steady_clock::now() + kGuard; std::chrono::steady_clock::now() < until;
       std::this_thread::sleep_for(20ms)) {
    stored = client.getDeviceSettingsUnitId(kMouseModelId, *unit);
    if (const plist::Dictionary* data = backEmoji(stored); data && data->getString("emojidata") == "😀") break;
  }
  ASSERT_NE(backEmoji(stored), nullptr) << plist::Value(stored).describe() << agent.log();
  EXPECT_EQ(backEmoji(stored)->getString("emojidata"), "😀");
  EXPECT_EQ(backEmoji(stored)->getString("emojidataname"), "grinning face");

  // Back pastes it: Ctrl+V.
  ASSERT_TRUE(receiver.command("press 0 53"));
  ASSERT_TRUE(receiver.command("release 0 53"));
  const std::vector<std::string> lines = waitForLines(injectLog, 4);
  EXPECT_TRUE(hasKey(lines, "KEY_LEFTCTRL", 1) && hasKey(lines, "KEY_V", 1) && hasKey(lines, "KEY_V", 0) &&
              hasKey(lines, "KEY_LEFTCTRL", 0))
      << ::testing::PrintToString(lines) << agent.log();

  popup.deInit();
  prefpane::PaneResources::setSharedInstance(nullptr);
  prefpane::QBUIDaemonInterface::setSharedInstance(nullptr);
  runloop::RunLoop::setMain(previousMain);
  agent.signal(SIGTERM);
  EXPECT_EQ(agent.wait(), 0) << agent.log();
}

}  // namespace
}  // namespace agent::testing
