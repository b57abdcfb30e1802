// The window's device list over the fake agent: the agent's device notifications from its
// name owner coalesced into one add 0.25 s after the last arrival, the first page of
// arrivals into an empty list, removals that keep a shown device dimmed, refreshes, and
// devices without a page left out.

#include <gtest/gtest.h>

#include <stdexcept>

#include "Mac/PreferencePane/tests/PaneOnFakeAgent.h"
#include "Mac/PreferencePane/tests/KeylessResources.h"

namespace prefpane::testing {
namespace {

using namespace std::chrono_literals;
using Arrival = PrefsPane::PendingArrival;
using agent::testing::FakeDeviceObject;

plist::Dictionary notice(std::int64_t type, std::uint32_t pid, std::uint32_t ext = 1) {
  plist::Dictionary info;
  info.set("notificationType", plist::Value(type));
  info.set("productId", plist::Value(pid));
  info.set("unitId", plist::Value(0x1A2B0000 + pid));
  info.set("extendedModelId", plist::Value(ext));
  info.set("velmoraSupport", plist::Value(false));
  return info;
}

class DeviceList : public PaneOnFakeAgent {
 protected:
  void SetUp() override {
    PaneOnFakeAgent::SetUp();
    if (IsSkipped()) return;
    pages.registerViewControllerForPid(keyboardPage, 0xB330);
    startAgent();
  }
  // The window up and linked, with `listed` in the agent's list.
  void openLinked() {
    openWindow();
    loop.advance(PrefsPane::kFirstAgentCallDelay);
    ASSERT_TRUE(turnUntil([&] { return pane->hasCurrentPage(); }));
  }
  // The agent tells the window; waits until the dispatcher has seen it.
  void tell(const plist::Dictionary& info) {
    const size_t seen = log.countOf("PrefsPane::daemonNotification");
    agent->postDeviceNotification(info);
    ASSERT_TRUE(turnUntil([&] { return log.countOf("PrefsPane::daemonNotification") > seen; }));
  }

  FixedPageClass keyboardPage{{"TestKeyboardPage", {0xB330}, {0}, 1, {}, {}}};
  FakeDeviceObject mouse = fakeMouse(0x4082, "Test Mouse");
  FakeDeviceObject other = fakeMouse(0x4083, "Other Mouse");
  FakeDeviceObject unsupported = fakeMouse(0x5555, "Unknown Mouse");
};

// The window makes its pages from the registry, its capture fields' grabs from the maker and
// its plug-in texts with the reader it is handed, opens its links with the opener it is
// handed, hands its controls the texts it is handed and reads the machine's general settings
// under the root it is handed; a window handed any of them not is refused.
TEST_F(DeviceList, AWindowWithoutAPageRegistryKeyboardGrabsPluginTextsResourcesLinksControlTextsOrRootIsRefused) {
  struct Case {
    const char* missing;
    void (*drop)(PrefsPane::Context&);
  } cases[] = {
      {"page registry", [](PrefsPane::Context& c) { c.pages = nullptr; }},
      {"keyboard grabs", [](PrefsPane::Context& c) { c.keyboardGrabs = nullptr; }},
      {"plug-in texts", [](PrefsPane::Context& c) { c.pluginTexts = nullptr; }},
      {"resources", [](PrefsPane::Context& c) { c.resources = nullptr; }},
      {"links", [](PrefsPane::Context& c) { c.links = nullptr; }},
      {"control texts", [](PrefsPane::Context& c) { c.controlTexts.reset(); }},
      {"general settings root", [](PrefsPane::Context& c) { c.generalSettingsRoot.clear(); }},
  };
  for (const Case& test : cases) {
    PrefsPane::Context context{&host, &loop, link.get(), &hostDefaults, permissions.get(), keyboardGrabs,
                               &pluginTexts, &pages};
    context.resources = &prefpane::testing::keylessResources();
    context.links = &prefpane::testing::unreadLinks().links;
    context.controlTexts = prefpane::testing::installedControlTexts();
    context.generalSettingsRoot = folder.path();
    test.drop(context);
    EXPECT_THROW(PrefsPane{std::move(context)}, std::invalid_argument) << "without its " << test.missing;
  }
}

TEST_F(DeviceList, ArrivalsATenthApartAreAddedTogetherAQuarterSecondAfterTheLast) {
  openLinked();
  EXPECT_EQ(pane->currentPageId(), kNoDevicesConnectedViewPid);
  FakeDeviceObject keyboard = fakeMouse(0xB330, "Test Keyboard");
  keyboard.identity = FakeDeviceObject::TypeAndName{0, "Test Keyboard"};
  addDevice(mouse);
  addDevice(other);
  addDevice(keyboard);
  tell(notice(1, 0x4082));
  loop.advance(100ms);
  tell(notice(1, 0x4083));
  loop.advance(50ms);
  tell(notice(1, 0x4082));  // the same device again: no second entry, and the window is not restarted
  loop.advance(50ms);
  tell(notice(1, 0xB330));
  EXPECT_EQ(pane->coalescedListOfDevicesToAdd(), (std::vector<Arrival>{{0x4082, 1}, {0x4083, 1}, {0xB330, 1}}));
  loop.advance(249ms);
  EXPECT_TRUE(pane->addOperations().empty());
  loop.advance(1ms);
  ASSERT_EQ(pane->addOperations().size(), 1u);
  EXPECT_EQ(pane->addOperations()[0], (std::vector<Arrival>{{0x4082, 1}, {0x4083, 1}, {0xB330, 1}}));
  EXPECT_TRUE(pane->coalescedListOfDevicesToAdd().empty());
  ASSERT_EQ(pane->devices().size(), 3u);
  EXPECT_EQ(pane->devices()[0]->modelId, 0x4082u);
  EXPECT_EQ(pane->devices()[2]->modelId, 0xB330u);
  EXPECT_EQ(pane->currentPageId(), kDeviceSelectorViewPid) << "several devices into an empty list: the selector";
}

TEST_F(DeviceList, OneArrivalIntoAnEmptyListOpensItsPageAndLaterOnesKeepTheSelection) {
  openLinked();
  addDevice(mouse);
  tell(notice(1, 0x4082));
  loop.advance(PrefsPane::kCoalescedAddDelay);
  ASSERT_EQ(pane->devices().size(), 1u);
  EXPECT_EQ(pane->currentPageId(), 0x4082u);
  pane->setActiveDevice(pane->findDeviceByPid(0x4082));
  addDevice(other);
  tell(notice(1, 0x4083));
  loop.advance(PrefsPane::kCoalescedAddDelay);
  ASSERT_EQ(pane->devices().size(), 2u);
  EXPECT_EQ(pane->currentPageId(), 0x4082u);
  EXPECT_EQ(pane->activeDevice(), pane->findDeviceByPid(0x4082));
}

// The agent back after a restart: the window reads its devices again, as new models. A model
// handed out before (the selector's tile of a device, hovered) still makes its device the
// active one, and the header names it.
TEST_F(DeviceList, AModelHandedOutBeforeTheAgentCameBackStillMakesItsDeviceActive) {
  openLinked();
  addDevice(mouse);
  addDevice(other);
  tell(notice(1, 0x4082));
  tell(notice(1, 0x4083));
  loop.advance(PrefsPane::kCoalescedAddDelay);
  ASSERT_EQ(pane->devices().size(), 2u);
  pane->setActiveDevice(pane->findDeviceByPid(0x4082));
  const auto before = pane->findDeviceByPid(0x4083);
  ASSERT_TRUE(before);

  pane->daemonConnected(link->daemonProxy());
  ASSERT_EQ(pane->devices().size(), 2u);
  ASSERT_NE(pane->findDeviceByPid(0x4083), before) << "the devices were not read again";
  pane->setActiveDevice(before);
  ASSERT_TRUE(pane->activeDevice());
  EXPECT_EQ(pane->activeDevice(), pane->findDeviceByPid(0x4083));
  ASSERT_TRUE(pane->deviceNameOutlet());
  EXPECT_EQ(pane->deviceNameOutlet()->stringValue(), "Other Mouse");
}

TEST_F(DeviceList, DevicesWithoutAPageAreNeverListed) {
  addDevice(unsupported);
  addDevice(mouse);
  openLinked();
  ASSERT_EQ(pane->devices().size(), 1u);
  EXPECT_EQ(pane->devices()[0]->modelId, 0x4082u);
  EXPECT_TRUE(log.has(3, "not supported because we could not find a product id (0x00005555)"));
  tell(notice(1, 0x5555));
  loop.advance(PrefsPane::kCoalescedAddDelay);
  EXPECT_EQ(pane->devices().size(), 1u);
  EXPECT_TRUE(log.has(3, "(pid = 0x00005555, unitId = 0x1a2b5555), type = 3 - not supported by the UI"));
}

TEST_F(DeviceList, RemovingTheShownDeviceKeepsItDimmedUntilItComesBack) {
  addDevice(mouse);
  openLinked();
  ASSERT_EQ(pane->currentPageId(), 0x4082u);
  agent->onLoop([&] { agent->rig().api->removeDevice(mouse); });
  tell(notice(2, 0x4082));
  auto record = pane->findDeviceByPid(0x4082);
  ASSERT_NE(record, nullptr) << "the page stays, and its record";
  EXPECT_TRUE(record->delayedRemovalRequired);
  EXPECT_EQ(record->powerState, 0);
  EXPECT_EQ(record->powerStateText, "Disconnected");
  EXPECT_EQ(pane->currentPageId(), 0x4082u);

  addDevice(mouse);
  tell(notice(1, 0x4082));
  loop.advance(PrefsPane::kCoalescedAddDelay);
  EXPECT_FALSE(record->delayedRemovalRequired);
  EXPECT_EQ(record->powerState, 1);
  EXPECT_EQ(pane->devices().size(), 1u);
}

TEST_F(DeviceList, ADimmedDeviceGoesWhenItsPageIsLeft) {
  addDevice(mouse);
  addDevice(other);
  openLinked();
  pane->changeViewController(0x4082);
  agent->onLoop([&] { agent->rig().api->removeDevice(mouse); });
  tell(notice(2, 0x4082));
  ASSERT_TRUE(pane->findDeviceByPid(0x4082)->delayedRemovalRequired);
  pane->changeViewController(kDeviceSelectorViewPid);
  EXPECT_EQ(pane->findDeviceByPid(0x4082), nullptr);
  EXPECT_EQ(pane->devices().size(), 1u);
  EXPECT_TRUE(log.has(3, "view currently shown and delayed removal required. Will remove view controller."));
}

TEST_F(DeviceList, RemovalOnAnotherPageTakesTheRecordAwayAndLeavesThatPage) {
  addDevice(mouse);
  addDevice(other);
  openLinked();
  ASSERT_EQ(pane->currentPageId(), kDeviceSelectorViewPid);
  pane->changeViewController(kNoDevicesConnectedViewPid);
  tell(notice(2, 0x4083));
  ASSERT_EQ(pane->devices().size(), 1u);
  EXPECT_EQ(pane->findDeviceByPid(0x4083), nullptr);
  EXPECT_EQ(pane->currentPageId(), kNoDevicesConnectedViewPid);

  // On the selector the removed device stays, dimmed.
  pane->changeViewController(kDeviceSelectorViewPid);
  tell(notice(2, 0x4082));
  ASSERT_NE(pane->findDeviceByPid(0x4082), nullptr);
  EXPECT_TRUE(pane->findDeviceByPid(0x4082)->delayedRemovalRequired);
}

TEST_F(DeviceList, StateChangesRefreshTheRecordAndUnknownDevicesAreLogged) {
  addDevice(mouse);
  openLinked();
  mouse.connected = false;
  agent->onLoop([&] { agent->rig().api->updateConnectionStateConn(mouse, false); });
  tell(notice(3, 0x4082));
  EXPECT_EQ(pane->findDeviceByPid(0x4082)->powerState, 2);
  tell(notice(4, 0x9876));
  EXPECT_TRUE(log.has(0, "-- device does not exist! (pid=0x00009876)"));
  tell(notice(42, 0x4082));
  EXPECT_TRUE(log.has(3, "PrefsPane::daemonNotification - unknown notification 42"));
}

}  // namespace
}  // namespace prefpane::testing
