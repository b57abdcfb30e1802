// The emoji editor in the assignment popup over the fake agent on a private bus: a stub
// page holds a mouse's settings and sends them whole after each change. Opening the popup
// shows the default emoji of the agent its link reaches and stores nothing; a double click on an emoji stores it
// with its name, the agent records that data once, and the popup asks
// the page to close it.

#include <gtest/gtest.h>

#include <QTest>

#include "Mac/PreferencePane/AgentLink/DBusAgentBus.h"
#include "Mac/PreferencePane/AgentLink/QBDaemonProxy.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"
#include "Mac/PreferencePane/Assignment/AssignmentOptionsControllerFactory.h"
#include "Mac/PreferencePane/Assignment/Capture/KeyboardGrab.h"
#include "Mac/PreferencePane/Assignment/EditorServices.h"
#include "Mac/PreferencePane/Assignment/PluginLocalizedStringReader.h"
#include "Mac/PreferencePane/Assignment/Emoji/EmojiAssignmentViewController.h"
#include "Mac/PreferencePane/Assignment/Emoji/tests/BuiltResources.h"
#include "Mac/PreferencePane/Assignment/tests/PopupRig.h"
#include "Mac/PreferencePane/tests/TurnUntil.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "testing/agent/ServedAgent.h"
#include "testing/Patience.h"
#include "Mac/PreferencePane/tests/KeylessResources.h"
#include "Mac/PreferencePane/tests/WindowLinkOnBus.h"

namespace prefpane::testing {
namespace {

// One process holds both ends: a ServedAgent on a private bus, and the window's link, popup and
// emoji editor. A chosen emoji goes from the tile through the editor and popup to StubPage, which
// sends its whole settings through the link's proxy; the agent records the call, and emojiDataOf
// picks the emoji back out of it. The run loop is turned by hand, so the test runs it before it
// looks at a result.
constexpr std::uint32_t kMouse = 0x4082;
constexpr std::uint32_t kUnit = 0x1A2B4082;

class EmojiDefaults final : public agent::ActionServices {
 public:
  // Only the emoji task has a default here. 627 is 0x273, the key under which the settings below
  // hold the same task.
  std::optional<plist::Dictionary> defaultAssignmentDataForTask(std::int32_t task) override {
    if (task != 627) return std::nullopt;
    return plist::Dictionary{{"emojidata", "😂"}, {"emojidataname", "face with tears of joy"}};
  }
};

class StubPage final : public PopupPage {
 public:
  explicit StubPage(QBUIDaemonInterface& link) : link_(link) {}
  // The base class takes the notice first, then the settings go out whole. With no proxy nothing
  // is sent.
  void settingsUpdated() override {
    PopupPage::settingsUpdated();
    if (auto proxy = link_.daemonProxy()) proxy->setDeviceSettingsUnitIdSettings(kMouse, kUnit, settings);
  }
  // The context is dropped, so both kinds of notice lead to the same full send.
  void settingsUpdatedWithContext(std::int32_t) override { settingsUpdated(); }

 private:
  QBUIDaemonInterface& link_;
};

std::optional<plist::Value> emojiDataOf(const agent::testing::ServedAgent::RecordedCall& call) {
  // The arguments are model, unit and settings, so the settings are at index 2. The walk goes down
  // one key at a time; once a key is missing the pointer stays null for the rest, and a call
  // without emoji data gives no value instead of failing.
  const plist::Value* data = call.arguments.size() > 2 ? &call.arguments[2] : nullptr;
  for (const char* key : {"controlIDPreferences", "0x53", "assignmentData", "0x273"}) data = data ? data->get(key) : nullptr;
  return data ? std::optional<plist::Value>(*data) : std::nullopt;
}

TEST(EmojiPickerOnFakeAgent, ADoubleClickedEmojiReachesTheAgentOnceAndClosesThePopup) {
  if (auto why = ipc::testing::PrivateBus::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  ipc::testing::PrivateBus bus;
  // The agent gets its defaults through its neighbours, so the 😂 expected in the editor can reach
  // it only over the bus.
  agent::testing::ServedAgent agent(bus.address(), nullptr,
                                    [](agent::Neighbours& n) { n.actions = std::make_shared<EmojiDefaults>(); });
  runloop::ManualRunLoop loop;
  corv::testing::TempDir home;
  DBusAgentBus paneBus(loop, bus.address(), corv::testing::patience());
  defaults::UserDefaults hostDefaults("com.corvane.brivel", home / "defaults");
  QBUIDaemonInterface link({&loop, &paneBus, &hostDefaults, home / "com.corvane.manager.daemon.plist"});
  // The link must be up before the popup opens, since the editor's first emoji is asked from the
  // agent.
  ASSERT_NE(linkedProxyOf(loop, link), nullptr);
  WindowKeyboardGrabs keyboardGrabs;
  PluginLocalizedStringReader pluginTexts;
  const auto optionEditors = AssignmentOptionsControllerFactory::withWindowEditors();
  BuiltResources::useEnglish();
  {
    PopupRig rig;  // the window's resources: the rig's folder, with the English catalogue
    const EditorServices services{link,          keyboardGrabs, pluginTexts, rig.services.resources, nullptr,
                                  optionEditors, rig.services.links, rig.services.packedLayouts, loop};
    // The catalogue has to be in the rig's folder before the popup builds the editor, which finds
    // its emoji there. copy_file throws if the file already exists.
    std::filesystem::copy_file(BuiltResources::folder() / "EmojiDatabase_en_EN.txt",
                               rig.folder / "EmojiDatabase_en_EN.txt");
    StubPage page(link);
    // Back is on task 627 but has no assignmentData, so there is no stored emoji to show and the
    // editor must fall back to the agent's default.
    page.settings = plist::Dictionary{
        {"controlIDPreferences",
         plist::Dictionary{{"0x53", plist::Dictionary{{"currentAssignment", 627},
                                                     {"assignments", plist::Dictionary{
                                                                         {"0x99", plist::Value::dict({{"default", true}})},
                                                                         {"0x273", plist::Value::dict({{"recommendedPriority", 1}})}}}}}}}};
    rig.page.show();
    auto model = std::make_shared<PrefDeviceModel>();
    model->modelId = kMouse;
    model->unitId = kUnit;
    model->deviceType = 3;
    assignment::AssignmentPopupViewController popup("AssignmentPopupView", model, 0x53, false,
                                                    TaskIdMappings::defaultsForDeviceType(3), services);
    popup.setDelegate(&page);
    popup.view()->setParent(&rig.page);
    popup.populateAssignmentWithPosition({20, 20});
    rig.settle();
    // Opening the popup may leave work queued on the loop; it is run here so that the editor's
    // label is final when it is read.
    loop.runUntilIdle();

    auto* editor = dynamic_cast<EmojiAssignmentViewController*>(popup.currentOptionsController());
    ASSERT_NE(editor, nullptr) << "the current emoji task opens its editor";
    EXPECT_EQ(editor->selectedEmojiLabel()->text(), "😂") << "the agent's default, shown";
    // Shown, not written: opening the popup stores nothing (whatever it had sent has come
    // once the agent answers a later call).
    ASSERT_NE(linkedProxyOf(loop, link), nullptr);
    link.daemonProxy()->getDaemonVersion();
    loop.runUntilIdle();
    EXPECT_TRUE(agent.recordedCalls("setDeviceSettingsUnitIdSettings").empty()) << "opening the popup wrote";
    // The record starts afresh, so the calls counted below come from the double click and not from
    // the opening.
    agent.clearCalls();

    EmojiTileButton* grin = editor->tabController(0)->itemAt(1, 0)->emojiButton();
    // The click comes first and the release last, the order in which a real double click reaches a
    // widget.
    QTest::mouseClick(grin, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseDClick(grin, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(grin, Qt::LeftButton, {}, QPoint(5, 5));
    loop.runUntilIdle();
    EXPECT_EQ(page.closeReasons.size(), 1u) << "the popup asks to be closed";

    const plist::Value golden = plist::Value::dict({{"emojidata", "😀"}, {"emojidataname", "grinning face"}});
    // Sending and recording take place on different sides of the bus, so the loop is turned until
    // the first call has been recorded.
    ASSERT_TRUE(turnUntil(loop, [&] { return !agent.recordedCalls("setDeviceSettingsUnitIdSettings").empty(); }));
    // Whatever else arrives has come once the agent answers a later call.
    ASSERT_NE(linkedProxyOf(loop, link), nullptr);
    link.daemonProxy()->getDaemonVersion();
    // Each send carries the whole settings, so a second send after the emoji is stored would carry
    // it again. Counting the calls that hold exactly this emoji and name catches such a repeat,
    // while sends without it do not count.
    std::size_t withEmoji = 0;
    for (const auto& call : agent.recordedCalls("setDeviceSettingsUnitIdSettings"))
      if (emojiDataOf(call) == golden) ++withEmoji;
    EXPECT_EQ(withEmoji, 1u) << ::testing::PrintToString(agent.calls());
    // The popup is taken down by hand while the page, the rig and the link it uses still exist.
    popup.deInit();
  }
}

}  // namespace
}  // namespace prefpane::testing
