// The assignment popup over the fake agent on a private bus: a stub page holds a mouse's
// settings and sends them whole after each change. Picking the keystroke task and
// capturing Ctrl+Shift+K makes the agent record the keystroke once, a tenth of a second
// (on the window's fake clock) after the capture.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <linux/input-event-codes.h>

#include "Mac/Common/tests/TempDir.h"
#include "Mac/PreferencePane/AgentLink/DBusAgentBus.h"
#include "Mac/PreferencePane/AgentLink/QBDaemonProxy.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"
#include "Mac/PreferencePane/Assignment/Capture/KeyboardGrab.h"
#include "Mac/PreferencePane/Assignment/Editors/KeystrokeAssignmentViewController.h"
#include "Mac/PreferencePane/Assignment/tests/PopupRig.h"
#include "Mac/PreferencePane/tests/TurnUntil.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "testing/agent/ServedAgent.h"

namespace prefpane::testing {
namespace {

constexpr std::uint32_t kMouse = 0x4082;
constexpr std::uint32_t kUnit = 0x1A2B4082;

class KeystrokeDefaults final : public agent::ActionServices {
 public:
  std::optional<plist::Dictionary> defaultAssignmentDataForTask(std::int32_t task) override {
    if (task != 73) return std::nullopt;
    return plist::Dictionary{{"keystroke", 0}, {"modifiers", plist::Array{}}, {"name", "keystroke"}};
  }
};

class GrantedGrab final : public KeyboardGrab {
 public:
  bool grabForField(QWidget*) override { return true; }
  void release() override {}
};

// Sends the page's settings whole after every change, as the device pages do.
class StubPage final : public PopupPage {
 public:
  explicit StubPage(QBUIDaemonInterface& link) : link_(link) {}
  void settingsUpdated() override {
    PopupPage::settingsUpdated();
    if (auto proxy = link_.daemonProxy()) proxy->setDeviceSettingsUnitIdSettings(kMouse, kUnit, settings);
  }
  void settingsUpdatedWithContext(std::int32_t) override { settingsUpdated(); }

 private:
  QBUIDaemonInterface& link_;
};

void key(QWidget* window, int evdevKey, bool press) {
  QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier,
                  static_cast<quint32>(evdevKey) + 8, 0, 0);
  QApplication::sendEvent(window, &event);
}

TEST(AssignmentPopupOnFakeAgent, ACapturedKeystrokeReachesTheAgentOnceAfterATenthOfASecond) {
  if (auto why = ipc::testing::PrivateBus::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  ipc::testing::PrivateBus bus;
  agent::testing::ServedAgent agent(bus.address(), nullptr,
                                    [](agent::Neighbours& n) { n.actions = std::make_shared<KeystrokeDefaults>(); });
  runloop::ManualRunLoop loop;
  runloop::RunLoop* previousMain = runloop::RunLoop::main();
  runloop::RunLoop::setMain(&loop);
  corv::testing::TempDir home;
  DBusAgentBus paneBus(loop, bus.address(), std::chrono::seconds(5));
  defaults::UserDefaults hostDefaults("com.corvane.brivel", home / "defaults");
  QBUIDaemonInterface link({&loop, &paneBus, &hostDefaults, home / "com.corvane.manager.daemon.plist"});
  QBUIDaemonInterface::setSharedInstance(&link);
  KeyboardGrab::setFactory([] { return std::make_unique<GrantedGrab>(); });

  {
    PopupRig rig;
    StubPage page(link);
    page.settings = plist::Dictionary{
        {"controlIDPreferences",
         plist::Dictionary{{"0x53", plist::Dictionary{{"currentAssignment", 153},
                                                     {"assignments", plist::Dictionary{
                                                                         {"0x99", plist::Value::dict({{"default", true}})},
                                                                         {"0x49", plist::Value::dict({{"recommendedPriority", 1}})}}}}}}}};
    rig.page.show();
    auto model = std::make_shared<PrefDeviceModel>();
    model->modelId = kMouse;
    model->unitId = kUnit;
    model->deviceType = 3;
    assignment::AssignmentPopupViewController popup("AssignmentPopupView", model, 0x53, false,
                                                    TaskIdMappings::defaultsForDeviceType(3));
    popup.setDelegate(&page);
    popup.view()->setParent(&rig.page);
    popup.populateAssignmentWithPosition({20, 20});
    rig.settle();

    // Pick the keystroke task with a click on its row.
    CorvaneCategorizedRadioTableView* table = popup.assignmentTable();
    int row = -1;
    for (int i = 0; i < static_cast<int>(table->contents().size()); ++i)
      if (table->contents()[i].tag == 73) row = i;
    ASSERT_GE(row, 0);
    CorvaneRadioboxView* radio = table->radioAt(row);
    ASSERT_NE(radio, nullptr);
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
    rig.settle();
    ASSERT_EQ(page.updates, 2) << "the choice, then the keystroke data the editor made from the defaults";
    auto* editor = dynamic_cast<KeystrokeAssignmentViewController*>(popup.currentOptionsController());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(turnUntil(loop, [&] { return agent.recordedCalls("setDeviceSettingsUnitIdSettings").size() >= 1; }));

    QTest::mouseClick(editor->textFieldOutlet(), Qt::LeftButton, {}, QPoint(5, 5));
    QCoreApplication::processEvents();
    ASSERT_TRUE(editor->textFieldOutlet()->capturing());
    const int beforeCapture = page.updates;
    key(&rig.page, KEY_LEFTCTRL, true);
    key(&rig.page, KEY_LEFTSHIFT, true);
    key(&rig.page, KEY_K, true);
    loop.advance(std::chrono::milliseconds(99));
    loop.runUntilIdle();
    EXPECT_EQ(page.updates, beforeCapture) << "nothing stored before a tenth of a second";
    loop.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(page.updates, beforeCapture + 1) << "stored at a tenth of a second, once";

    const plist::Dictionary golden{
        {"keystroke", 14}, {"modifiers", plist::Value::array({224, 225})}, {"name", "keystroke"}};
    auto keystrokeOf = [](const agent::testing::ServedAgent::RecordedCall& call) -> std::optional<plist::Value> {
      const plist::Value* settings = call.arguments.size() > 2 ? &call.arguments[2] : nullptr;
      const plist::Value* data = settings ? settings->get("controlIDPreferences") : nullptr;
      data = data ? data->get("0x53") : nullptr;
      data = data ? data->get("assignmentData") : nullptr;
      data = data ? data->get("0x49") : nullptr;
      return data ? std::optional<plist::Value>(*data) : std::nullopt;
    };
    ASSERT_TRUE(turnUntil(loop, [&] { return agent.recordedCalls("setDeviceSettingsUnitIdSettings").size() >= 3; }))
        << ::testing::PrintToString(agent.calls());
    loop.runUntilIdle();
    std::size_t withChord = 0;
    for (const auto& call : agent.recordedCalls("setDeviceSettingsUnitIdSettings")) {
      const auto data = keystrokeOf(call);
      if (data && *data == plist::Value(golden)) ++withChord;
    }
    EXPECT_EQ(withChord, 1u);
    popup.deInit();
  }
  KeyboardGrab::setFactory({});
  QBUIDaemonInterface::setSharedInstance(nullptr);
  runloop::RunLoop::setMain(previousMain);
}

}  // namespace
}  // namespace prefpane::testing
