#pragma once
// The principal class as the host runs it, over the fake agent on a private bus: the
// window's loop is a manual loop on a fake clock, the host a recorder, the host's defaults
// and the agent's files in a temporary folder.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "Mac/Common/tests/TempDir.h"
#include "Mac/Daemon/app/tests/FakeDeviceObject.h"
#include "Mac/PreferencePane/AgentLink/DBusAgentBus.h"
#include "Mac/PreferencePane/Assignment/AssignmentOptionsControllerFactory.h"
#include "Mac/PreferencePane/Assignment/Capture/KeyboardGrab.h"
#include "Mac/PreferencePane/Assignment/PluginLocalizedStringReader.h"
#include "Mac/PreferencePane/MousePages/MousePageAddresses.h"
#include "Mac/PreferencePane/MousePages/MousePageCatalogue.h"
#include "Mac/PreferencePane/Pages/FixedPageClass.h"
#include "Mac/PreferencePane/PrefsPane.h"
#include "Mac/PreferencePane/PrefsPanePages.h"
#include "Mac/PreferencePane/Helpers/QBUserPermissionsWindowController.h"
#include "Mac/PreferencePane/tests/FakeMouse.h"
#include "Mac/PreferencePane/tests/RecordingHost.h"
#include "Mac/PreferencePane/tests/ScriptedAgentBus.h"
#include "Mac/PreferencePane/tests/TurnUntil.h"
#include "Mac/PreferencePane/tests/WindowLinkOnBus.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/ipc/DBusNotificationCenter.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "testing/agent/ServedAgent.h"
#include "testing/Patience.h"
#include "Mac/PreferencePane/tests/KeylessResources.h"
#include "Mac/PreferencePane/tests/RecordedLinks.h"

namespace prefpane::testing {

class PaneOnFakeAgent : public ::testing::Test {
 protected:
  PaneOnFakeAgent() {
    registerPageControllers(pages);
    pages.registerViewControllerForPid(testMousePage, 0x4082);
  }
  void SetUp() override {
    if (auto why = ipc::testing::PrivateBus::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    bus = std::make_unique<ipc::testing::PrivateBus>();
    paneBus = std::make_unique<DBusAgentBus>(loop, bus->address(), corv::testing::patience());
    paneNotifications = windowNotificationsOn(bus->address());
    link = windowLinkOn(loop, *paneBus, hostDefaults, folder.path());
    permissions = std::make_unique<QBUserPermissionsWindowController>(QBUserPermissionsWindowController::Context{
        &loop, &hostDefaults, [this] { return agentUnitEnabled; }, [this] { ++prompts; }});
  }
  void TearDown() override {
    pane.reset();
    paneNotifications.reset();
    link.reset();
    paneBus.reset();
    agent.reset();
  }

  void startAgent() { agent = std::make_unique<agent::testing::ServedAgent>(bus->address()); }
  void addDevice(agent::testing::FakeDeviceObject& device) {
    agent->onLoop([&] { agent->rig().api->addDevice(device); });
  }
  void makePane() {
    PrefsPane::Context context{&host, &loop, link.get(), &hostDefaults, permissions.get(), keyboardGrabs, &pluginTexts, &pages};
    context.resources = windowResources;
    context.controlTexts = controlTexts;
    context.links = &recordedLinks.links;
    context.generalSettingsRoot = folder.path();
    context.notifications = paneNotifications.get();
    context.deviceTours = deviceTours;
    context.featureTours = featureToursOfTest();
    context.guidedTours = guidedTours;
    context.signInOnboarder = signInOnboarder;
    context.mousePagePopups = mousePagePopups;
    context.buttonSwap = buttonSwap;
    context.clock = windowClock;
    context.pagePlayers = players;
    pane = std::make_unique<PrefsPane>(std::move(context));
  }
  // The window's features' presentations: those the test's featureTours opens, also when
  // it sets them once the pane is made.
  OnboardingOpener featureToursOfTest() {
    return [this](std::int32_t feature, std::uint32_t model, std::uint32_t extended, QWidget* window,
                  OnboardingSheetWillClose willClose) -> std::shared_ptr<OnboardingSheet> {
      return featureTours ? featureTours(feature, model, extended, window, std::move(willClose)) : nullptr;
    };
  }
  // Loads and selects the pane as the host does.
  void openWindow() {
    makePane();
    pane->assignMainView();
    pane->mainViewDidLoad();
    pane->willSelect();
    pane->didSelect();
  }
  // Runs the host's life cycle on the pane the test made, in a window of 800 x 600, until
  // the first page is shown, and lets the window grow (which releases the notice queue).
  void openMadePaneAndGrow() {
    pane->assignMainView();
    pane->mainView()->resize(800, 600);
    pane->mainViewDidLoad();
    pane->willSelect();
    pane->didSelect();
    ASSERT_TRUE(turnUntil([&] { return pane->hasCurrentPage(); }));
    pane->resizeAnimation();
  }
  // A new window process: a new link and pane.
  void reopenWindow() {
    pane.reset();
    link = windowLinkOn(loop, *paneBus, hostDefaults, folder.path());
    openWindow();
  }
  // Waits until the agent has taken every call sent before (one-way ones too): calls of
  // one connection are served in order.
  void syncWithAgent() {
    auto proxy = linkedProxyOf(loop, *link);
    ASSERT_NE(proxy, nullptr);
    proxy->getDaemonVersion();
  }
  template <class Pred>
  bool turnUntil(Pred done) {
    return prefpane::testing::turnUntil(loop, done);
  }

  // A mouse page for the test mice 0x4082 and 0x4083.
  FixedPageClass testMousePage{{"TestMousePage", {0x4082, 0x4083}, {3}, 1, {}, {}}};
  ControllerClassesFactory pages;
  WindowKeyboardGrabs windowKeyboardGrabs;
  KeyboardGrabMaker* keyboardGrabs = &windowKeyboardGrabs;  // its capture fields' grabs: the window's own
  PluginLocalizedStringReader pluginTexts;                   // its plug-in texts
  // Its option editors.
  const AssignmentOptionsControllerFactory optionEditors = AssignmentOptionsControllerFactory::withWindowEditors();
  // What the window's pages and popups are made with: its link, capture fields' grabs,
  // plug-in texts, option editors and loop.
  EditorServices editorServices() {
    return {*link, *keyboardGrabs, pluginTexts, *windowResources, nullptr, optionEditors, recordedLinks.links,
            packedLayouts, loop};
  }
  // The packed layouts of the pages a test makes alone with them: the window's own, which a
  // test may take one out of.
  std::set<std::string> packedLayouts =
      mousepages::MousePageAddresses::packedLayoutsOf(mousepages::MousePageCatalogue::shared());
  PageShell::DeviceTourOpener deviceTours;  // the window's device tours; empty: none
  OnboardingOpener featureTours;            // its features' presentations; empty: none
  GuidedTourMaker guidedTours;              // its families' guided tours; empty: none
  QBSSO::OnboarderMaker signInOnboarder;    // its sign-in introduction's presenter; empty: none
  AssignmentPopupViewControllerClass mousePagePopups;  // its mouse pages' popups; empty: its own
  std::shared_ptr<LeftHandedSetting> buttonSwap;        // its desktop's button swap; null: none
  std::shared_ptr<const corv::ui::UIClock> windowClock;  // its controls' clock; null: the steady one
  std::shared_ptr<const corv::ui::UIStrings> controlTexts = installedControlTexts();  // the texts its controls read
  // Its pictures and texts, set before the window is made: none read (every text its key) or a test's own.
  const PaneResources* windowResources = &keylessResources();
  RecordedLinks recordedLinks;  // what its links open: recorded, never started
  PagePlayers players;                                  // its pages' players; empty: the pages' defaults
  corv::testing::TempDir folder;
  std::unique_ptr<ipc::testing::PrivateBus> bus;
  runloop::ManualRunLoop loop;
  defaults::UserDefaults hostDefaults{"com.corvane.brivel", folder / "defaults"};
  std::unique_ptr<DBusAgentBus> paneBus;
  std::unique_ptr<ipc::DBusNotificationCenter> paneNotifications;  // the window's distributed notifications
  std::unique_ptr<QBUIDaemonInterface> link;
  std::unique_ptr<QBUserPermissionsWindowController> permissions;
  bool agentUnitEnabled = false;
  int prompts = 0;
  RecordingHost host;
  std::unique_ptr<agent::testing::ServedAgent> agent;
  std::unique_ptr<PrefsPane> pane;
  CapturedLog log;
};

}  // namespace prefpane::testing
