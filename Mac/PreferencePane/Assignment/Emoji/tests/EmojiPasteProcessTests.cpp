// An emoji picked in the window is typed by the mouse: CorvMgrDaemon runs as a process on
// private buses with a simulated mouse whose Back button (0x53) is on the emoji task; a
// test page opens the assignment popup for Back, a double click in the emoji editor stores
// the emoji with its name in the agent's settings, and a press of Back pastes it: Ctrl+V
// in the agent's injection log.

#include <gtest/gtest.h>

#include <QTest>

#include "Mac/Daemon/app/tests/SimulatedMouseAgentOnXServer.h"
#include "Mac/PreferencePane/AgentLink/DBusAgentBus.h"
#include "Mac/PreferencePane/AgentLink/QBDaemonProxy.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"
#include "Mac/PreferencePane/Assignment/Emoji/EmojiAssignmentViewController.h"
#include "Mac/PreferencePane/Assignment/tests/BackPopupOverAgent.h"
#include "Mac/PreferencePane/Assignment/Popup/AssignmentPopupViewController.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"
#include "Mac/PreferencePane/Helpers/PrefDeviceModel.h"
#include "Mac/PreferencePane/tests/SteppedAnimationDriver.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/ipc/DaemonAccessClient.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "Mac/PreferencePane/tests/WindowLinkOnBus.h"

namespace agent::testing {
namespace {

using prefpane::AssignmentPopupDelegate;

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
class EmojiPasteProcessTest : public SimulatedMouseAgentOnXServerTest {};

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

  prefpane::testing::WindowOverAgent window(home.path(), session->address(), CORV_PREFPANE_RESOURCES_DIR);
  auto& loop = window.loop;
  std::shared_ptr<prefpane::QBDaemonProxy> proxy = prefpane::testing::linkedProxyOf(window.loop, window.link);
  ASSERT_NE(proxy, nullptr) << agent.log();
  const std::optional<std::uint32_t> unit = window.unitOf(*proxy, kMouseModelId, kGuard);
  ASSERT_TRUE(unit) << agent.log();

  // The popup for Back opens on the emoji editor; a double click on the grinning face.
  prefpane::testing::RecordingMousePage page(proxy, kMouseModelId, *unit);
  prefpane::testing::BackPopupOnPage shown(page, window.services, kMouseModelId, *unit);
  auto& popup = shown.popup;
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

  agent.signal(SIGTERM);
  EXPECT_EQ(agent.wait(), 0) << agent.log();
}

}  // namespace
}  // namespace agent::testing
