// The principal class over the fake agent: the window load counter, the global flags
// written key by key (also to an agent that answers after the load), the first page chosen when the link comes up, the launch argument
// "--openForModelId", the link breaking and being given up, the web sign-in callback, and
// the texts the window's controls read.

#include <gtest/gtest.h>

#include <QLabel>

#include "Mac/CorvUIControls/CorvaneWebKitTextField.h"
#include "Mac/CorvUIControls/tests/TableUIStrings.h"
#include "Mac/PreferencePane/tests/HeldAgentLoop.h"
#include "Mac/PreferencePane/tests/PaneOnFakeAgent.h"

namespace prefpane::testing {
namespace {

using namespace std::chrono_literals;

// The window hands the texts it is made with to its view: its page and a control placed in it
// read that table, not the installed one.
TEST_F(PaneOnFakeAgent, TheWindowsPageAndControlsReadTheTextsTheWindowIsHanded) {
  auto table = std::make_shared<TableUIStrings>();
  table->strings[{QStringLiteral("Localizable"), QStringLiteral("madeUpWelcome")}] = QStringLiteral("Welcome to Zorbit");
  table->locale = QStringLiteral("ja_JP");
  controlTexts = table;
  startAgent();
  openWindow();
  loop.advance(PrefsPane::kFirstAgentCallDelay);
  ASSERT_TRUE(turnUntil([&] { return pane->hasCurrentPage(); }));
  QWidget* page = pane->currentViewController()->view();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(&corv::ui::UIStrings::of(*page), table.get());
  EXPECT_EQ(corv::ui::UIStrings::of(*page).localeIdentifier(), QStringLiteral("ja_JP"));

  auto* field = new CorvaneWebKitTextField(page);
  field->setText(QStringLiteral("madeUpWelcome"));
  field->commonUnpack();
  EXPECT_TRUE(field->shownPage().contains(QStringLiteral("Welcome to Zorbit"))) << field->shownPage().toStdString();
}

// Shown inside a host's window, the window's sheets (children of that window, beside the main
// view) read the texts the window is handed.
TEST_F(PaneOnFakeAgent, TheSheetsOverTheHostsWindowReadTheTextsTheWindowIsHanded) {
  auto table = std::make_shared<TableUIStrings>();
  controlTexts = table;
  startAgent();
  makePane();
  QWidget hostWindow;
  pane->assignMainView();
  pane->mainView()->setParent(&hostWindow);
  pane->mainViewDidLoad();
  pane->willSelect();
  pane->didSelect();
  ASSERT_EQ(pane->mainWindow(), &hostWindow);
  auto* sheet = new QWidget(&hostWindow);
  auto* field = new CorvaneWebKitTextField(sheet);
  EXPECT_EQ(&corv::ui::UIStrings::of(*field), table.get());
  pane.reset();
}

TEST_F(PaneOnFakeAgent, EachWindowLoadRaisesTheCounterAndADeviceKeepsTheLoadItWasFirstSeenAt) {
  startAgent();
  auto mouse = fakeMouse(0x4082, "Test Mouse");
  openWindow();
  EXPECT_DOUBLE_EQ(hostDefaults.doubleForKey(PrefsPane::kUIRestartedCounterKey, -1), 0);
  addDevice(mouse);
  reopenWindow();
  EXPECT_DOUBLE_EQ(hostDefaults.doubleForKey(PrefsPane::kUIRestartedCounterKey, -1), 1);
  loop.advance(PrefsPane::kFirstAgentCallDelay);
  ASSERT_TRUE(turnUntil([&] { return pane->hasCurrentPage(); }));
  syncWithAgent();
  plist::Dictionary settings;
  agent->onLoop([&] { settings = agent->rig().api->getDeviceSettingsUnitId(0x4082, mouse.unit); });
  EXPECT_DOUBLE_EQ(settings.getReal(PrefsPane::kDeviceUIRestartedCountKey, -1), 1);

  reopenWindow();
  loop.advance(PrefsPane::kFirstAgentCallDelay);
  ASSERT_TRUE(turnUntil([&] { return pane->hasCurrentPage(); }));
  syncWithAgent();
  agent->onLoop([&] { settings = agent->rig().api->getDeviceSettingsUnitId(0x4082, mouse.unit); });
  EXPECT_DOUBLE_EQ(settings.getReal(PrefsPane::kDeviceUIRestartedCountKey, -1), 1) << "the first stamp stays";
}

// The agent took `writes` writes of the window's, and holds both installation flags, false.
void expectTheGlobalFlagsWritten(agent::testing::ServedAgent& agent, std::size_t writes, const char* which) {
  std::size_t made = 0;
  for (const std::string& call : agent.calls()) made += call == "setDeviceSettingsUnitIdSettings";
  EXPECT_EQ(made, writes) << which;
  plist::Dictionary global;
  agent.onLoop([&] { global = agent.rig().api->getDeviceSettingsUnitId(0xFFFF, 0xFFFF); });
  for (const char* flag : {"quilletInstallationShown", "tavrinInstallationShown"}) {
    ASSERT_NE(global.get(flag), nullptr) << flag;
    EXPECT_FALSE(global.getBool(flag, true)) << flag;
  }
}

TEST_F(PaneOnFakeAgent, LoadAndUnselectWriteTheGlobalFlagsOneKeyAtATime) {
  startAgent();
  openWindow();
  pane->willUnselect();
  pane->didUnselect();
  syncWithAgent();
  expectTheGlobalFlagsWritten(*agent, 4, "two flags at load, two at unselect");
}

// The agent the load finds answers only after the load (the link does not wait on it): the
// load's flags reach it once it answers.
TEST_F(PaneOnFakeAgent, AnAgentThatAnswersAfterTheLoadGetsTheLoadsFlagsThen) {
  startAgent();
  std::optional<HeldLoop> held(std::in_place, *agent);
  openWindow();
  EXPECT_TRUE(link->asksAgent()) << "the load's look-up has its answer already";
  held.reset();
  ASSERT_TRUE(turnUntil([&] { return pane->hasCurrentPage(); }));
  syncWithAgent();
  expectTheGlobalFlagsWritten(*agent, 2, "the two flags of the load");
}

TEST_F(PaneOnFakeAgent, TheFirstPageFollowsTheNumberOfDevicesAndTheRequestedModel) {
  struct Case {
    int devices;
    std::vector<std::string> argv;
    std::uint32_t page;
    bool active;
  } cases[] = {
      {0, {"CorvBrivel"}, kNoDevicesConnectedViewPid, false},
      {1, {"CorvBrivel"}, 0x4082, true},  // a lone device's page is its device's
      {2, {"CorvBrivel"}, kDeviceSelectorViewPid, false},
      {2, {"CorvBrivel", "--openForModelId", std::to_string(0x4083)}, 0x4083, true},
      {2, {"CorvBrivel", "--openForModelId", "99999"}, kDeviceSelectorViewPid, false},
      {1, {"CorvBrivel", "--openForModelId", std::to_string(0x4083)}, 0x4082, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.devices << " devices, " << ::testing::PrintToString(c.argv));
    startAgent();
    auto first = fakeMouse(0x4082, "Test Mouse");
    auto second = fakeMouse(0x4083, "Other Mouse");
    if (c.devices > 0) addDevice(first);
    if (c.devices > 1) addDevice(second);
    host.argv = c.argv;
    openWindow();
    EXPECT_FALSE(pane->hasCurrentPage()) << "nothing before the deferred first call";
    loop.advance(PrefsPane::kFirstAgentCallDelay);
    ASSERT_TRUE(turnUntil([&] { return pane->hasCurrentPage(); }));
    EXPECT_EQ(pane->currentPageId(), c.page);
    EXPECT_EQ(pane->devices().size(), size_t(c.devices));
    EXPECT_EQ(pane->activeDevice() != nullptr, c.active);
    pane.reset();
    agent.reset();
    link = std::make_unique<QBUIDaemonInterface>(QBUIDaemonInterface::Context{
        &loop, paneBus.get(), &hostDefaults, folder / "com.corvane.manager.daemon.plist"});
  }
  EXPECT_TRUE(log.has(0, "-- the requested device (0x0001869f) is not paired with this computer. Ignoring the request."));
}

// Whether the window says that it waits for the agent, and whether the page it holds is in
// view.
bool saysItWaits(PrefsPane& pane) {
  auto* text = pane.mainView()->findChild<QLabel*>("agentWaitingText");
  return text && !text->isHidden();
}
bool pageInView(PrefsPane& pane) {
  DeviceViewController* page = pane.currentViewController();
  return page && page->view() && !page->view()->isHidden();
}

// A link that breaks leaves no page in view and says that the window waits: it neither shows
// pages it cannot fill nor claims that no device is connected. The page the person was at
// comes back with the agent when its device is listed again; otherwise the list chooses.
TEST_F(PaneOnFakeAgent, ALinkThatBreaksSaysItWaitsAndTheReconnectionBringsThePageBack) {
  startAgent();
  auto mouse = fakeMouse(0x4082, "Test Mouse");
  auto other = fakeMouse(0x4083, "Other Mouse");
  addDevice(mouse);
  openWindow();
  loop.advance(PrefsPane::kFirstAgentCallDelay);
  ASSERT_TRUE(turnUntil([&] { return pane->hasCurrentPage(); }));
  EXPECT_EQ(pane->currentPageId(), 0x4082u);
  EXPECT_TRUE(pageInView(*pane));
  EXPECT_FALSE(saysItWaits(*pane));
  pane->setActiveDevice(pane->findDeviceByPid(0x4082));

  agent.reset();
  ASSERT_TRUE(turnUntil([&] { return saysItWaits(*pane); })) << "the window does not say that it waits";
  EXPECT_EQ(pane->currentPageId(), 0x4082u) << "the page stays the window's";
  EXPECT_FALSE(pageInView(*pane)) << "a page the agent cannot fill is shown";
  EXPECT_EQ(pane->findDeviceByPid(0x4082), nullptr) << "the selected record goes";

  startAgent();
  addDevice(mouse);
  addDevice(other);
  loop.advance(2s);  // the pending retry finds the new agent
  ASSERT_TRUE(turnUntil([&] { return pane->devices().size() == 2; }));
  EXPECT_EQ(pane->currentPageId(), 0x4082u) << "the page the person was at comes back";
  EXPECT_TRUE(pageInView(*pane));
  EXPECT_FALSE(saysItWaits(*pane));

  agent.reset();
  ASSERT_TRUE(turnUntil([&] { return saysItWaits(*pane); }));
  pane->changeViewController(0x4083);  // the user went to another device's page meanwhile
  EXPECT_FALSE(pageInView(*pane)) << "a page chosen while the agent is away is shown";
  startAgent();
  addDevice(mouse);
  addDevice(other);
  loop.advance(2s);
  ASSERT_TRUE(turnUntil([&] { return pane->devices().size() == 2; }));
  EXPECT_EQ(pane->currentPageId(), 0x4083u);
  EXPECT_TRUE(pageInView(*pane));

  // Back without the page's device: the list chooses again.
  agent.reset();
  ASSERT_TRUE(turnUntil([&] { return saysItWaits(*pane); }));
  startAgent();
  addDevice(mouse);
  loop.advance(2s);
  ASSERT_TRUE(turnUntil([&] { return pane->devices().size() == 1 && pane->currentPageId() == 0x4082u; }))
      << "the page of a device no longer listed stays";
  EXPECT_TRUE(pageInView(*pane));
}

TEST_F(PaneOnFakeAgent, AnAgentThatNeverComesQuitsTheHostUnlessTheLoginItemPromptWasShown) {
  agentUnitEnabled = true;  // nothing to prompt for: the count runs out
  openWindow();
  loop.advance(PrefsPane::kFirstAgentCallDelay);
  loop.advance(50s);
  EXPECT_EQ(prompts, 0);
  EXPECT_EQ(host.terminations, 1);
  EXPECT_TRUE(log.has(3, "UI shutting down due to failure to connect to daemon"));

  pane.reset();
  host.terminations = 0;
  agentUnitEnabled = false;
  link = std::make_unique<QBUIDaemonInterface>(QBUIDaemonInterface::Context{
      &loop, paneBus.get(), &hostDefaults, folder / "com.corvane.manager.daemon.plist"});
  openWindow();
  loop.advance(PrefsPane::kFirstAgentCallDelay);
  loop.advance(120s);
  EXPECT_EQ(prompts, 1);
  EXPECT_TRUE(hostDefaults.boolForKey(QBUIDaemonInterface::kLoginItemsShownKey));
  EXPECT_EQ(host.terminations, 0);
  EXPECT_TRUE(link->reconnectPending());
}

TEST_F(PaneOnFakeAgent, TheSignInCallbackReachesTheAccountControllerAndIsNeverLogged) {
  makePane();
  pane->handleGetURLEvent("https://example.com/?r=com.corvane.brivel://cidpauth?code=stolen");
  pane->handleGetURLEvent("com.corvane.brivel://cidpauth?code=s3cr3t&state=x");
  EXPECT_EQ(pane->sso().redirectsReceived(), 1);
  ASSERT_TRUE(pane->sso().pendingSignInCode());
  EXPECT_EQ(*pane->sso().pendingSignInCode(), "s3cr3t");
  for (const auto& line : log.lines) {
    EXPECT_EQ(line.text.find("s3cr3t"), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find("stolen"), std::string::npos) << line.text;
  }
}

}  // namespace
}  // namespace prefpane::testing
