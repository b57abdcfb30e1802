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
#include "Mac/PreferencePane/Assignment/Capture/KeyboardGrab.h"
#include "Mac/PreferencePane/Assignment/Editors/KeystrokeAssignmentViewController.h"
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

// The offscreen platform grants no keyboard grab; this one is always given.
class GrantedGrab final : public prefpane::KeyboardGrab {
 public:
  bool grabForField(QWidget*) override { return true; }
  void release() override {}
};

// The page: it edits the mouse's settings as the agent gave them and sends them whole
// after each change, as the device pages do.
class MousePage final : public AssignmentPopupDelegate {
 public:
  MousePage(std::shared_ptr<prefpane::QBDaemonProxy> proxy, std::uint32_t pid, std::uint32_t unit)
      : proxy_(std::move(proxy)), pid_(pid), unit_(unit), settings_(proxy_->getDeviceSettingsUnitId(pid, unit)) {}
  plist::Dictionary& preferences() override { return settings_; }
  void settingsUpdated() override {
    ++sent;
    proxy_->setDeviceSettingsUnitIdSettings(pid_, unit_, settings_);
  }
  void settingsUpdatedWithContext(std::int32_t) override { settingsUpdated(); }
  void requestPopupClose(std::int32_t) override {}
  const std::optional<plist::Dictionary>& notificationSettings() const override { return notices_; }
  void setNotificationSettings(std::optional<plist::Dictionary> s) override { notices_ = std::move(s); }
  int sent = 0;

 private:
  std::shared_ptr<prefpane::QBDaemonProxy> proxy_;
  std::uint32_t pid_, unit_;
  plist::Dictionary settings_;
  std::optional<plist::Dictionary> notices_;
};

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
  runloop::ManualRunLoop loop;
  runloop::RunLoop* previousMain = runloop::RunLoop::main();
  runloop::RunLoop::setMain(&loop);
  prefpane::DBusAgentBus paneBus(loop, session->address(), std::chrono::seconds(10));
  defaults::UserDefaults hostDefaults("com.corvane.brivel", home / "window-defaults");
  prefpane::QBUIDaemonInterface link({&loop, &paneBus, &hostDefaults, home / "com.corvane.manager.daemon.plist"});
  prefpane::QBUIDaemonInterface::setSharedInstance(&link);
  prefpane::PaneResources resources(std::filesystem::path(CORV_PREFPANE_RESOURCES_DIR), std::nullopt);
  prefpane::PaneResources::setSharedInstance(&resources);
  prefpane::KeyboardGrab::setFactory([] { return std::make_unique<GrantedGrab>(); });
  std::shared_ptr<prefpane::QBDaemonProxy> proxy = link.daemonProxy();
  ASSERT_NE(proxy, nullptr) << agent.log();
  std::optional<std::uint32_t> unit;
  for (auto until = std::chrono::steady_clock::now() + kGuard; !unit && std::chrono::steady_clock::now() < until;
       std::this_thread::sleep_for(20ms))
    for (const plist::Dictionary& record : proxy->getDeviceInfoList())
      if (static_cast<std::uint32_t>(record.getInteger("productId")) == kMouseModelId)
        unit = static_cast<std::uint32_t>(record.getInteger("unitId"));
  ASSERT_TRUE(unit) << agent.log();

  // The popup for Back on the test page opens on its keystroke.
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

  popup.deInit();
  prefpane::KeyboardGrab::setFactory({});
  prefpane::PaneResources::setSharedInstance(nullptr);
  prefpane::QBUIDaemonInterface::setSharedInstance(nullptr);
  runloop::RunLoop::setMain(previousMain);
  agent.signal(SIGTERM);
  EXPECT_EQ(agent.wait(), 0) << agent.log();
}

}  // namespace
}  // namespace agent::testing
