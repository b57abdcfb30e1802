// A keystroke captured in the window reaches the mouse: CorvMgrDaemon runs as a process on
// private buses with a simulated mouse whose Back button (0x53) types a keystroke; the
// window's link talks to it, a test page opens the assignment popup for Back, the
// keystroke editor captures Ctrl+Shift+K from key events with their scan codes, the page
// sends its settings, and a press of Back on the simulated mouse types that chord into the
// agent's injection log.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <linux/input-event-codes.h>

#include "Mac/Daemon/app/tests/SimulatedMouseAgent.h"
#include "Mac/PreferencePane/AgentLink/DBusAgentBus.h"
#include "Mac/PreferencePane/AgentLink/QBDaemonProxy.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"
#include "Mac/PreferencePane/Assignment/AssignmentOptionsControllerFactory.h"
#include "Mac/PreferencePane/Assignment/Capture/KeyboardGrab.h"
#include "Mac/PreferencePane/Assignment/tests/GrantedKeyboardGrabs.h"
#include "Mac/PreferencePane/Assignment/tests/BackPopupOverAgent.h"
#include "Mac/PreferencePane/Assignment/Editors/KeystrokeAssignmentViewController.h"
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

void key(QWidget* window, int evdevKey, bool press) {
  QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier,
                  static_cast<quint32>(evdevKey) + 8, 0, 0);
  QApplication::sendEvent(window, &event);
}

const plist::Dictionary* backKeystroke(const plist::Dictionary& settings) {
  const plist::Dictionary* controls = settings.getDict("controlIDPreferences");
  const plist::Dictionary* back = controls ? controls->getDict("0x53") : nullptr;
  const plist::Dictionary* data = back ? back->getDict("assignmentData") : nullptr;
  return data ? data->getDict("0x49") : nullptr;
}

class CapturedKeystrokeProcessTest : public SimulatedMouseAgentTest {};

TEST_F(CapturedKeystrokeProcessTest, ACapturedChordIsStoredAndTypedByAPressOfTheMouse) {
  plist::Dictionary back = backTypesCtrlShiftT();
  back.set("assignmentList", "6b025_BackButtonAssignmentList");
  back.set("defaultTask", "MultiPlatformBack");
  ASSERT_TRUE(storeMouseControls(home.path(), plist::Dictionary{{"0x53", back}}));
  const auto folder = home / "devices";
  std::filesystem::create_directories(folder);
  ControlledReceiver receiver(folder);
  ASSERT_TRUE(receiver.ready());
  AgentProcess agent(home, session->address(), system->address(), "agent.log", folder.string());
  ASSERT_TRUE(receiver.waitUntilDiverted(0x53)) << agent.log();

  // The window's link and resources.
  prefpane::testing::WindowOverAgent window(home.path(), session->address(), CORV_PREFPANE_RESOURCES_DIR);
  auto& loop = window.loop;
  // The offscreen platform grants no keyboard grab; these are always given.
  prefpane::testing::GrantedKeyboardGrabs grabs;
  const auto optionEditors = prefpane::AssignmentOptionsControllerFactory::withWindowEditors();
  const std::set<std::string> packedLayouts;  // no page is made
  const prefpane::EditorServices services{window.link,   grabs,        window.pluginTexts, window.resources, nullptr,
                                          optionEditors, window.recordedLinks.links, packedLayouts, loop};
  std::shared_ptr<prefpane::QBDaemonProxy> proxy = prefpane::testing::linkedProxyOf(window.loop, window.link);
  ASSERT_NE(proxy, nullptr) << agent.log();
  const std::optional<std::uint32_t> unit = window.unitOf(*proxy, kMouseModelId, kGuard);
  ASSERT_TRUE(unit) << agent.log();

  // The popup for Back on the test page opens on its keystroke.
  prefpane::testing::RecordingMousePage page(proxy, kMouseModelId, *unit);
  prefpane::testing::BackPopupOnPage shown(page, services, kMouseModelId, *unit);
  auto& popup = shown.popup;
  QWidget& pageView = shown.pageView;
  auto* editor = dynamic_cast<prefpane::KeystrokeAssignmentViewController*>(popup.currentOptionsController());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(popup.assignmentTable()->selectedTag(), 73);

  // Ctrl+Shift+K, captured; stored a tenth of a second later.
  QTest::mouseClick(editor->textFieldOutlet(), Qt::LeftButton, {}, QPoint(5, 5));
  QCoreApplication::processEvents();
  ASSERT_TRUE(editor->textFieldOutlet()->capturing());
  key(&pageView, KEY_LEFTCTRL, true);
  key(&pageView, KEY_LEFTSHIFT, true);
  key(&pageView, KEY_K, true);
  key(&pageView, KEY_K, false);
  key(&pageView, KEY_LEFTSHIFT, false);
  key(&pageView, KEY_LEFTCTRL, false);
  const int before = page.sent;
  loop.advance(prefpane::KeystrokeAssignmentViewController::kStoreDelay);
  EXPECT_EQ(page.sent, before + 1);

  ipc::DaemonAccessClient client(session->address());
  const plist::Dictionary expected{
      {"keystroke", 14}, {"modifiers", plist::Value::array({224, 225})}, {"name", "keystroke"}};
  plist::Dictionary stored;
  for (auto until = std::chrono::steady_clock::now() + kGuard; std::chrono::steady_clock::now() < until;
       std::this_thread::sleep_for(20ms)) {
    stored = client.getDeviceSettingsUnitId(kMouseModelId, *unit);
    if (const plist::Dictionary* data = backKeystroke(stored); data && data->getInteger("keystroke") == 14) break;
  }
  ASSERT_NE(backKeystroke(stored), nullptr) << plist::Value(stored).describe() << agent.log();
  EXPECT_EQ(plist::Value(*backKeystroke(stored)), plist::Value(expected)) << agent.log();

  // Back types the captured chord.
  ASSERT_TRUE(receiver.command("press 0 53"));
  ASSERT_TRUE(receiver.command("release 0 53"));
  const std::vector<std::string> chord{
      keyLine(1, 1, "KEY_LEFTCTRL", 1), keyLine(2, 1, "KEY_LEFTSHIFT", 1), keyLine(3, 2, "KEY_K", 1),
      keyLine(4, 3, "KEY_K", 0),        keyLine(5, 4, "KEY_LEFTCTRL", 0), keyLine(6, 4, "KEY_LEFTSHIFT", 0),
  };
  EXPECT_EQ(waitForLines(injectLog, chord.size()), chord) << agent.log();

  agent.signal(SIGTERM);
  EXPECT_EQ(agent.wait(), 0) << agent.log();
}

}  // namespace
}  // namespace agent::testing
