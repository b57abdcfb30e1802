// The shared mouse base's cross-computer tab, with a test page over the fake agent (its
// cross-computer side is the agent's settings store): the revision of the global
// settings, the linkable keyboards, the discovery outcomes when turning the feature on and
// when adding hosts, the restore per tab, the Travex tab button per general settings.

#include <gtest/gtest.h>

#include <QTest>

#include "Mac/CorvUIControls/QBStyleSheet.h"
#include "Mac/PreferencePane/Pages/PMouseSharedBaseController.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Mac/PreferencePane/Sheets/GenericModalNotificationViewController.h"
#include "Mac/PreferencePane/tests/PageGrabs.h"
#include "Mac/PreferencePane/tests/PaneOnFakeAgent.h"
#include "Mac/PreferencePane/tests/SteppedAnimationDriver.h"
#include "Mac/PreferencePane/tests/TestTravexMousePage.h"
#include "Platform/plist/File.h"
#include "Mac/PreferencePane/tests/KeylessResources.h"

namespace prefpane::testing {
namespace {

using Call = agent::testing::ServedAgent::RecordedCall;
// Runs a test mouse page in a preference pane against the fake agent and checks both what the
// controls show and which calls the agent recorded. A test usually stores settings with seed(),
// makes the page read them with reread(), forgets earlier calls with freshCalls(), then uses a
// control or posts a report with tell(), and reads the writes back. The agent's device is changed
// on the agent's loop through onLoop(). Timers and animations are stepped by hand through loop and
// driver, so a test has to advance them before it looks at a delayed result.
constexpr const char* kWriteWithContext = "setDeviceSettingsUnitIdSettingsForAppPathForSettingsGroupRefreshContext";
// Keyboard links, commands and host removal are looked for under this name, and saves of the
// switch and popups under the one above. A test that asks for the wrong one finds no writes.
constexpr const char* kWriteForGroup = "setDeviceSettingsUnitIdSettingsForAppPathForSettingsGroup";
constexpr std::uint32_t kMousePid = 0x4082;
constexpr std::uint32_t kKeyboardPid = 0x4083;
// No device with this id is added to the agent, so the popup has no name for it and shows
// "unknown".
constexpr std::uint32_t kUnknownKeyboard = 0xB0B0;
// Listed only under host 2, this computer, so no other computer vouches for it and the popup
// leaves it out.
constexpr std::uint32_t kLonelyKeyboard = 0xC0C0;

// The popup's last item: no keyboard linked.
std::string none() { return paneLocalizedString(keylessResources(), "ChoiceDisabled").toStdString(); }

// Registered for the mouse's product id, which is what makes the pane build a TestTravexMousePage
// for it.
FixedPageClass travexMouseClass{{"TestTravexMousePage", {kMousePid}, {3}, 1, {}, testTravexMousePages()}};

plist::Value keyboard(std::uint32_t pid, std::uint32_t unit) {
  return plist::Value::dict({{"device_id", plist::Value(pid)}, {"unit_id", plist::Value(unit)}});
}
plist::Value bridgeTo(std::int64_t index) {
  return plist::Value::dict({{"target_host_index", index}, {"edge", "right"}});
}
struct Host {
  std::int64_t status;
  bool configured;
  plist::Array bridges;
  plist::Array keyboards;
};
// A host's index is its position in the vector. All start at revision 7, so an entry that was
// changed shows up as 8.
plist::Dictionary travexSettings(const std::vector<Host>& hosts, plist::Dictionary global) {
  plist::Array infos;
  for (std::size_t i = 0; i < hosts.size(); ++i)
    infos.push_back(plist::Value::dict({{"host_index", static_cast<std::int64_t>(i)},
                                        {"status", hosts[i].status},
                                        {"configured", hosts[i].configured},
                                        {"revision", 7},
                                        {"bridges", hosts[i].bridges},
                                        {"keyboards_device_info", hosts[i].keyboards}}));
  return plist::Dictionary{{"global_settings", plist::Value(std::move(global))}, {"hostsinfos", infos}};
}
// The revision starts at 10, so 11 in a write means one raise. The linked keyboard ids of 0 stand
// for no link.
plist::Dictionary global(bool enabled, std::int64_t clipboardSync = 1, std::int64_t revision = 10) {
  return plist::Dictionary{{"enabled", enabled ? 1 : 0}, {"clipboard_sync", clipboardSync},
                           {"hot_corner_enabled", 0},    {"ctrl_key_enabled", 0},
                           {"global_revision", revision}, {"linked_keyboard_device_id", plist::Value(0u)},
                           {"linked_keyboard_unit_id", plist::Value(0u)}};
}
// This computer is host 2; hosts 0 and 1 are paired with a bridge towards it.
plist::Dictionary threePairedHosts(plist::Dictionary g) {
  // The keyboard lists differ on purpose: 0x4083 is known to all three hosts, 0xB0B0 to hosts 1
  // and 2, and 0xC0C0 to host 2 alone. That covers a duplicate, an unnamed keyboard and one that
  // no other host knows.
  return travexSettings(
      {{1, true, {bridgeTo(2)}, {keyboard(kKeyboardPid, 11), keyboard(0x6B353, 12)}},
       {1, true, {bridgeTo(2)}, {keyboard(kKeyboardPid, 11), keyboard(0x6B353, 12), keyboard(kUnknownKeyboard, 13)}},
       {1, true, {}, {keyboard(kKeyboardPid, 11), keyboard(0x6B353, 12), keyboard(kUnknownKeyboard, 13),
                      keyboard(kLonelyKeyboard, 14)}}},
      std::move(g));
}
// Only this computer (host 2) is paired.
plist::Dictionary onlyThisHost(plist::Dictionary g) {
  // With the other two hosts at status 0 and not configured, turning the feature on has no partner
  // and must start a discovery.
  return travexSettings({{0, false, {}, {}}, {0, false, {}, {}}, {1, true, {}, {}}}, std::move(g));
}

class TravexTab : public PaneOnFakeAgent {
 protected:
  void SetUp() override {
    PaneOnFakeAgent::SetUp();
    // A skip in the base set-up ends only that function, so this one has to return by itself
    // before it uses an agent that may not be there.
    if (IsSkipped()) return;
    pages.registerViewControllerForPid(travexMouseClass, kMousePid);
    startAgent();
    // The test keeps its own pointer to the device the agent serves; seed() and pairMouseOn()
    // change the settings through it later.
    live = std::make_shared<agent::testing::FakeDeviceObject>(mouse);
    live->mergesWrites = true;
    agent->onLoop([&] {
      agent->rig().api->addDevice(*live);
      agent->rig().devices.liveDevices.push_back(live);
    });
    agent::testing::FakeDeviceObject k = keys;
    addDevice(k);
    // The settings have to be in place before the pane opens, as its first read fills the page.
    seed(threePairedHosts(global(true)), true);
    PrefsPane::Context context{&host, &loop, link.get(), &hostDefaults, permissions.get(), keyboardGrabs, &pluginTexts, &pages};
    context.resources = &prefpane::testing::keylessResources();
    context.controlTexts = prefpane::testing::installedControlTexts();
    context.links = &prefpane::testing::unreadLinks().links;
    context.generalSettingsRoot = generalRoot;
    context.featureTours = featureToursOfTest();
    pane = std::make_unique<PrefsPane>(std::move(context));
    pane->assignMainView();
    pane->mainViewDidLoad();
    pane->willSelect();
    pane->didSelect();
    // The pane waits this long before its first call to the agent, and the loop's time moves only
    // when it is advanced.
    loop.advance(PrefsPane::kFirstAgentCallDelay);
    // The device list arrives by an answer of the agent. Without the wait, the lookup in the next
    // step could give null.
    ASSERT_TRUE(turnUntil([&] { return pane->findDeviceByPid(kMousePid) != nullptr; }));
    pane->setActiveDevice(pane->findDeviceByPid(kMousePid));
    pane->changeViewController(kMousePid);
    ASSERT_TRUE(turnUntil([&] { return pane->currentPageId() == kMousePid; }));
    // The cast is unchecked and relies on the registration above having tied this product id to
    // the test page.
    page = static_cast<TestTravexMousePage*>(pane->currentViewController());
    page->view()->resize(kTestPageWidth, kTestPageHeight);
    page->view()->show();
    reread();
    // Opening the pane makes calls of its own. They are dropped here so that a test counts only
    // what it causes.
    freshCalls();
  }
  void TearDown() override {
    // The page belongs to the pane, so the plain pointer is cleared before the base takes things
    // down.
    page = nullptr;
    PaneOnFakeAgent::TearDown();
  }
  void seed(const plist::Dictionary& travex, bool setUp) {
    // Replaces the device's whole settings, so keys from an earlier seed do not linger. The page
    // shows nothing of it until reread().
    agent->onLoop([&] { live->settings = plist::Dictionary{{"travexSettings", travex}, {"travexHasBeenSetup", setUp}}; });
  }
  void pairMouseOn(std::int32_t hostIndex) {
    // The host slot the mouse reports as this computer's; like seed(), it takes effect on the page
    // with the next reread().
    agent->onLoop([&] { live->pairedHost = hostIndex; });
  }
  void reread() {
    // The settings come back from the agent after the request, so the driver settles before the
    // controls are looked at.
    page->refreshDeviceSettings();
    driver.settle(100);
  }
  // Forgets the calls so far, once the agent has taken every one sent.
  void freshCalls() {
    // Synchronising first matters: a call still on its way would otherwise arrive after the
    // clearing and be counted for the next step.
    syncWithAgent();
    agent->clearCalls();
  }
  std::vector<Call> callsOf(const char* method) {
    // Waits for calls on their way, so that an empty result means none was sent.
    syncWithAgent();
    return agent->recordedCalls(method);
  }
  std::vector<plist::Dictionary> writtenSettings(const char* method) {
    // In both write methods the settings are the third argument. Calls without a dictionary there
    // are passed over, so the size of the result counts settings writes and not all calls.
    std::vector<plist::Dictionary> out;
    for (const Call& call : callsOf(method))
      if (call.arguments.size() >= 3 && call.arguments[2].asDict()) out.push_back(*call.arguments[2].asDict());
    return out;
  }
  static const plist::Dictionary* globalOf(const plist::Dictionary& settings) {
    // The result points into the dictionary passed in, or is null when a level is missing. Callers
    // therefore keep the written settings in a variable while they use it.
    const plist::Dictionary* travex = settings.getDict("travexSettings");
    return travex ? travex->getDict("global_settings") : nullptr;
  }
  std::vector<std::int64_t> commandsSent() {
    std::vector<std::int64_t> out;
    // Ordinary saves go out by the same method, so only writes that hold a command are taken, in
    // the order sent.
    for (const plist::Dictionary& d : writtenSettings(kWriteForGroup))
      if (d.get("travexCommand")) out.push_back(d.getInteger("travexCommand"));
    return out;
  }
  // The agent's notification as it sends it, until the page shows `arrived`.
  template <class Pred>
  bool tell(std::int64_t type, plist::Dictionary data, Pred arrived) {
    // The report carries the test mouse's product and unit id, so it concerns the device whose
    // page is open.
    agent->postDeviceNotification(plist::Dictionary{{"notificationType", type},
                                                    {"productId", plist::Value(kMousePid)},
                                                    {"unitId", plist::Value(mouse.unit)},
                                                    {"data", plist::Value(std::move(data))}});
    // Waits for the visible effect, as the report crosses from the agent to the page. Advancing by
    // 0 lets due work run without moving animation time.
    const bool ok = turnUntil([&] {
      driver.advanceBy(0);
      return arrived();
    });
    // Runs even when the wait failed, so what the report set off, such as a sheet, is finished
    // before the caller looks.
    driver.settle(100);
    return ok;
  }
  std::vector<std::string> popupItems(CorvanePopupButtonView* popup) const {
    std::vector<std::string> items;
    // Splitting an empty string would yield one empty item, so an empty list is returned early.
    if (!popup->itemsList() || popup->itemsList()->isEmpty()) return items;
    for (const QString& item : popup->itemsList()->split(popup->itemSeparator())) items.push_back(item.toStdString());
    return items;
  }
  bool logged(const std::string& text) const { return log.countOf(text) > 0; }
  // With only this computer paired, the enable button's discovery: its sheet once up.
  DSheetViewController* startDiscoveryAlone() {
    // Host 2 is the one paired computer and the feature is off, so discovery can really start. The
    // sheet comes up on a later turn, hence the settling, and callers check the result for null.
    seed(onlyThisHost(global(false)), true);
    reread();
    page->startDiscoveryProcess(nullptr);
    driver.settle(100);
    return page->discoverySheetViewController();
  }

  std::filesystem::path generalRoot = folder / "root";
  agent::testing::FakeDeviceObject mouse = fakeMouse(kMousePid, "Test Mouse");
  std::shared_ptr<agent::testing::FakeDeviceObject> live;  // the mouse as the agent holds it
  // Built in a lambda because the identity has to be replaced after fakeMouse() has filled in the
  // rest.
  agent::testing::FakeDeviceObject keys = [] {
    agent::testing::FakeDeviceObject k = fakeMouse(kKeyboardPid, "Test Keys");
    k.identity = agent::testing::FakeDeviceObject::TypeAndName{0, "Test Keys"};
    return k;
  }();
  SteppedAnimationDriver driver;
  TestTravexMousePage* page = nullptr;
};

TEST_F(TravexTab, TheTabLoadsTheAgentsConfiguration) {
  EXPECT_EQ(page->enableEdgeSwitching->state(), 1);
  EXPECT_EQ(page->clipboardSyncOutlet->selectedIndex(), 0) << "clipboard_sync 1 is the first item";
  EXPECT_EQ(page->currentTravexConfiguration()->hosts().size(), 3u);
  // Compares addresses: the arrangement view works on the page's own configuration, not on a copy
  // of it.
  EXPECT_EQ(page->monitorConfigurationView->travexConfiguration(), page->currentTravexConfiguration().get());
  EXPECT_EQ(page->travexController()->tabIndex(), PViewController::kNormalViewTab);
  EXPECT_EQ(page->monitorConfigurationView->pairedHostIndex(), 2);
}

// The global settings' revision goes up by one for any change of the switch or a popup,
// and stays for a save without one.
TEST_F(TravexTab, EachSaveRaisesTheRevisionOnlyWhenAControlChanged) {
  // The revision, clipboard and switch values are those expected in the write, starting from 10, 1
  // and 1 in the seed.
  struct Case {
    const char* what;
    std::function<void(TestTravexMousePage&)> change;
    std::int64_t revision;
    std::int64_t clipboardSync;
    std::int64_t enabled;
  } const cases[] = {
      {"nothing changed", [](TestTravexMousePage&) {}, 10, 1, 1},
      {"clipboard 0 -> 1", [](TestTravexMousePage& p) { p.clipboardSyncOutlet->selectItemAtIndex(1); }, 11, 0, 1},
      {"switch off", [](TestTravexMousePage& p) { p.enableEdgeSwitching->setStateShouldAnimateStateChange(0, false); },
       11, 1, 0},
      {"ctrl and corners", [](TestTravexMousePage& p) {
         // Two popups change before a single save, and the revision still goes up by one, to 11:
         // it counts saves with a change, not changed controls.
         p.ctrlKeyEnabledOutlet->selectItemAtIndex(1);
         p.hotCornersOutlet->selectItemAtIndex(1);
       }, 11, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Seeding again for each case puts the revision back to 10 and undoes what the case before
    // wrote.
    seed(threePairedHosts(global(true)), true);
    reread();
    freshCalls();
    c.change(*page);
    // Each case saves through the clipboard popup's handler, whichever control it changed, because
    // a save gathers the state of all of them. The popup's order is reversed against the stored
    // value: item 1 writes clipboard_sync 0.
    page->clipboardSyncSelectionChanged(page->clipboardSyncOutlet);
    const auto writes = writtenSettings(kWriteWithContext);
    // One write goes out even when nothing changed; that case differs only in the revision staying
    // at 10.
    ASSERT_EQ(writes.size(), 1u);
    const plist::Dictionary* g = globalOf(writes.back());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->getInteger("global_revision"), c.revision);
    EXPECT_EQ(g->getInteger("clipboard_sync"), c.clipboardSync);
    EXPECT_EQ(g->getInteger("enabled"), c.enabled);
    const plist::Dictionary* travex = writes.back().getDict("travexSettings");
    EXPECT_EQ(travex->getArray("hostsinfos")->size(), 3u) << "the whole configuration travels";
  }
}

TEST_F(TravexTab, WithoutACrossComputerConfigurationThePageAddsNothing) {
  // The device has settings, but no "travexSettings" among them.
  agent->onLoop([&] { live->settings = plist::Dictionary{{"trackingSpeed", 3}}; });
  reread();
  // Names the base class explicitly so that its own collecting runs, without an override of the
  // test page adding keys.
  const auto collected = page->PMouseSharedBaseController::getCurrentUISettingsForProfilePath("");
  ASSERT_TRUE(collected);
  // The result is there but empty, so a save has no cross-computer keys to put over what the agent
  // holds.
  EXPECT_TRUE(collected->empty());
  EXPECT_EQ(popupItems(page->linkToKeyboardOutlet), std::vector<std::string>{none()});
}

// Which keyboards the linked-keyboard popup offers: connected here and known to another
// paired computer with a bridge towards this one; 0x6B353 never.
TEST_F(TravexTab, TheKeyboardPopupOffersLinkableKeyboardsOnce) {
  // With the mouse on slot 2, hosts 0 and 1 both know 0x4083, yet it is listed once; host 1 adds
  // the unnamed keyboard. The entry for no keyboard comes last, so it has index 2 there and index
  // 0 when it stands alone. The slots -1, 3 and 5 lie outside the three hosts and offer nothing
  // else.
  struct Case {
    const char* what;
    std::int32_t pairedHost;
    std::uint32_t linked;
    std::vector<std::string> items;
    std::int64_t selected;
  } const cases[] = {
      {"host 2, nothing linked", 2, 0, {"Test Keys", "unknown", none()}, 2},
      {"host 2, the named keyboard linked", 2, kKeyboardPid, {"Test Keys", "unknown", none()}, 0},
      {"host 2, a keyboard nobody else knows linked", 2, kLonelyKeyboard, {"Test Keys", "unknown", none()}, 2},
      {"not a live mouse (-1)", -1, 0, {none()}, 0},
      {"index 3", 3, 0, {none()}, 0},
      {"index 5", 5, 0, {none()}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plist::Dictionary g = global(true);
    // The unit id has to match the one in the hosts' lists for the keyboard to be recognised as
    // linked: 11 for the named one, 14 for the one only this computer knows.
    const std::uint32_t unit = c.linked == kKeyboardPid ? 11 : c.linked == kLonelyKeyboard ? 14 : 0;
    g.set("linked_keyboard_device_id", plist::Value(c.linked));
    g.set("linked_keyboard_unit_id", plist::Value(unit));
    seed(threePairedHosts(g), true);
    pairMouseOn(c.pairedHost);
    reread();
    EXPECT_EQ(popupItems(page->linkToKeyboardOutlet), c.items);
    EXPECT_EQ(page->linkToKeyboardOutlet->selectedIndex(), c.selected);
    // The entry for no keyboard is in every list, so linking is supported only from two items
    // upwards.
    EXPECT_EQ(page->travexController()->keyboardLinkSupported(), c.items.size() > 1);
  }
}

TEST_F(TravexTab, AConfigurationWithoutThreeHostsOffersNoKeyboard) {
  plist::Dictionary two = threePairedHosts(global(true));
  two.getArray("hostsinfos");
  plist::Array* hosts = two.get("hostsinfos")->asArray();
  // Takes away host 2, the entry of this computer itself, which leaves two hosts.
  hosts->pop_back();
  seed(two, true);
  reread();
  EXPECT_EQ(popupItems(page->linkToKeyboardOutlet), std::vector<std::string>{none()});
  EXPECT_FALSE(page->travexController()->keyboardLinkSupported());
  EXPECT_TRUE(log.has(0, "invalid number of hosts in travex configuration. Expected: 3 Actual: 2"));
}

// Read again and again in one visit: a configuration not there yet is no fault, a wrong
// number of hosts is said once, and again once it comes back after a sound one.
TEST_F(TravexTab, AWrongNumberOfHostsIsSaidOnceAndNoConfigurationNever) {
  const std::string invalid = "invalid number of hosts in travex configuration";
  agent->onLoop([&] { live->settings = plist::Dictionary{{"trackingSpeed", 3}}; });
  // Many reads in a row stand for a page that refreshes during a visit; a message per read would
  // fill the log.
  for (int i = 0; i < 33; ++i) reread();
  EXPECT_EQ(log.countOf(invalid), 0u);

  plist::Dictionary two = threePairedHosts(global(true));
  two.get("hostsinfos")->asArray()->pop_back();
  seed(two, true);
  for (int i = 0; i < 33; ++i) reread();
  EXPECT_EQ(log.countOf(invalid), 1u);

  // A sound configuration in between ends the silence, so the next bad one is reported again: 1
  // becomes 2, and three further reads add no more.
  seed(threePairedHosts(global(true)), true);
  reread();
  seed(two, true);
  for (int i = 0; i < 3; ++i) reread();
  EXPECT_EQ(log.countOf(invalid), 2u);
}

TEST_F(TravexTab, ChoosingAKeyboardWritesTheLinkAndDisabledUnlinks) {
  // Items are the named keyboard, the unnamed one and the entry for no keyboard, so 0 links and 2
  // unlinks. The handler is called after the selection because it writes what is selected.
  page->linkToKeyboardOutlet->selectItemAtIndex(0);
  page->linkedKeyboardSelectionChanged(page->linkToKeyboardOutlet);
  page->linkToKeyboardOutlet->selectItemAtIndex(2);
  page->linkedKeyboardSelectionChanged(page->linkToKeyboardOutlet);
  const auto writes = writtenSettings(kWriteForGroup);
  ASSERT_EQ(writes.size(), 2u);
  const plist::Dictionary* linked = globalOf(writes[0]);
  const plist::Dictionary* unlinked = globalOf(writes[1]);
  ASSERT_TRUE(linked && unlinked);
  EXPECT_EQ(linked->getInteger("linked_keyboard_device_id"), kKeyboardPid);
  EXPECT_EQ(linked->getInteger("linked_keyboard_unit_id"), 11);
  // There is no reread between the two choices, so the page counts on from its own configuration:
  // 10 to 11 for the link, then to 12 for the unlink.
  EXPECT_EQ(linked->getInteger("global_revision"), 11);
  // Unlinking writes both ids as 0 and does not leave the keys out, so the earlier link is
  // overwritten.
  EXPECT_EQ(unlinked->getInteger("linked_keyboard_device_id"), 0);
  EXPECT_EQ(unlinked->getInteger("linked_keyboard_unit_id"), 0);
  EXPECT_EQ(unlinked->getInteger("global_revision"), 12);
  EXPECT_TRUE(logged("analytics: keyboard_linked 0x4083"));
  EXPECT_TRUE(logged("analytics: keyboard_unlinked"));
}

// Turning the feature on starts a discovery (mode 0) unless another computer is paired;
// adding hosts starts one in mode 1. The agent's end state then decides the outcome.
TEST_F(TravexTab, DiscoveryOutcomesByMode) {
  // Success does not depend on the reported count alone: in the last case nothing is found, but
  // one host added back is enough to end as ready to use.
  struct Case {
    const char* what;
    bool enabledBefore;
    bool addHost;               // mode 1: the add-host action, else the switch
    bool unconfiguredPairedHost;  // a paired host that is not configured (added back in mode 1)
    std::int64_t found;
    bool timedOut;
  } const cases[] = {
      {"mode 0, nothing found, off before", false, false, false, 0, true},
      {"mode 0, two found", false, false, false, 2, false},
      {"mode 1, none added back, nothing found", true, true, false, 0, true},
      {"mode 1, one added back, nothing found", true, true, true, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plist::Dictionary settings = onlyThisHost(global(c.enabledBefore));
    if (c.unconfiguredPairedHost) {
      plist::Dictionary* host0 = settings.get("hostsinfos")->asArray()->at(0).asDict();
      // Status 1 without "configured" makes host 0 paired but not in use, which is what the
      // add-host action counts as added back.
      host0->set("status", 1);
    }
    seed(settings, true);
    reread();
    freshCalls();
    if (c.addHost) {
      page->onAddHostClicked();
      EXPECT_EQ(page->discoveryMode, PMouseSharedBaseController::kModeAddingHosts);
      EXPECT_EQ(page->numberOfAddedBackHosts(), c.unconfiguredPairedHost ? 1 : 0);
    } else {
      // The switch is moved before its handler runs, as a click would leave it; the handler then
      // finds it on.
      page->enableEdgeSwitching->setStateShouldAnimateStateChange(1, false);
      page->enableEdgeSwitchingCheckboxWasClicked(page->enableEdgeSwitching);
      EXPECT_EQ(page->discoveryMode, PMouseSharedBaseController::kModeEnabling);
    }
    driver.settle(100);
    ASSERT_TRUE(page->isCurrentlyPerformingDiscovery());
    ASSERT_NE(page->discoverySheetViewController(), nullptr) << "the sheet comes up on the next turn";
    // Only the last command is compared, as the action may send others before it starts the
    // search.
    const auto commands = commandsSent();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back(), PMouseSharedBaseController::kStartDiscovery);

    DSheetViewController* sheet = page->discoverySheetViewController();
    // Forgets the start command and the save that came with it, so the writes examined below
    // belong to the outcome.
    freshCalls();
    // The "done" report ends the search, and its count decides the pane together with the hosts
    // added back: 0 found with 1 added back is still a success.
    ASSERT_TRUE(tell(7, plist::Dictionary{{"travexDiscovery", "done"}, {"travexDiscoveredHostsCount", c.found}},
                     [&] { return !page->isCurrentlyPerformingDiscovery(); }));
    EXPECT_FALSE(page->isCurrentlyPerformingDiscovery());
    EXPECT_EQ(sheet->state(), c.timedOut ? DSheetViewController::kDiscoveryTimedOut : DSheetViewController::kTravexSetUpReadyToUse);
    // Applies to a failed attempt to turn the feature on. In the add-host case that timed out the
    // feature was on before, and its switch is not part of the failure.
    if (c.timedOut && !c.enabledBefore) {
      EXPECT_EQ(page->enableEdgeSwitching->state(), 0) << "the switch goes back off";
      const auto writes = writtenSettings(kWriteWithContext);
      // The seed starts at 10, so the steps give 10 + 1 - 2 + 1 = 10: a failed attempt ends with
      // the revision it began with.
      ASSERT_FALSE(writes.empty());
      const plist::Dictionary* g = globalOf(writes.back());
      ASSERT_NE(g, nullptr);
      // Raised by one for the switch going on, lowered by two, raised by one for it going off.
      EXPECT_EQ(g->getInteger("global_revision"), 10);
      EXPECT_EQ(g->getInteger("enabled"), 0);
    }
  }
}

// An agent that leaves the discovery unanswered (it has no cross-computer control for the
// mouse): the sheet searches until the agent's discovery time and the margin have passed
// since the start or the agent's last report, then shows its failure page, and the switch
// goes back off. A retry searches again with a new deadline.
TEST_F(TravexTab, ADiscoveryTheAgentLeavesUnansweredEndsOnTheFailurePage) {
  DSheetViewController* sheet = startDiscoveryAlone();
  ASSERT_NE(sheet, nullptr);
  const auto timeout = PMouseSharedBaseController::kDiscoveryAnswerTimeout;
  // Stops two seconds short of the deadline, so the sheet must still search; the report that
  // follows starts the time anew.
  loop.advance(timeout - std::chrono::seconds(2));
  driver.settle(100);
  EXPECT_EQ(sheet->state(), DSheetViewController::kDiscoveryInProgress) << "still searching";
  // A report of the agent moves the deadline.
  ASSERT_TRUE(tell(7, plist::Dictionary{{"travexDiscovery", "running"}},
                   [&] { return logged("-- discovery modal sheet is already visible."); }));
  // Counted from the start, nearly twice the limit has now passed. The sheet still searches
  // because the report moved the deadline.
  loop.advance(timeout - std::chrono::seconds(2));
  driver.settle(100);
  EXPECT_EQ(sheet->state(), DSheetViewController::kDiscoveryInProgress) << "searching since the report";
  // Two seconds short plus three puts the time one second past the moved deadline.
  loop.advance(std::chrono::seconds(3));
  ASSERT_TRUE(turnUntil([&] {
    driver.advanceBy(0);
    return sheet->state() == DSheetViewController::kDiscoveryTimedOut;
  }));
  EXPECT_EQ(sheet->pane(), DSheetViewController::kFailurePane);
  EXPECT_FALSE(page->isCurrentlyPerformingDiscovery());
  EXPECT_EQ(page->enableEdgeSwitching->state(), 0) << "the switch goes back off";
  EXPECT_TRUE(logged("no answer of the agent to the discovery"));

  // Retried: searching again, and failing again at the next deadline.
  freshCalls();
  // The calls were cleared just before, so exactly one start command has to show up below. A page
  // that only reset the sheet would send none.
  sheet->retryDiscoveryClicked();
  driver.settle(100);
  EXPECT_EQ(sheet->state(), DSheetViewController::kDiscoveryInProgress);
  EXPECT_EQ(commandsSent(), std::vector<std::int64_t>{PMouseSharedBaseController::kStartDiscovery});
  // A full limit and a second from the retry; the retry set a deadline of its own.
  loop.advance(timeout + std::chrono::seconds(1));
  EXPECT_TRUE(turnUntil([&] {
    driver.advanceBy(0);
    return sheet->state() == DSheetViewController::kDiscoveryTimedOut;
  }));
}

// Escape on the discovery sheet's failure page closes the sheet, as its cancel does, and
// asks the agent for nothing.
TEST_F(TravexTab, EscapeOnTheDiscoveryFailurePageClosesTheSheet) {
  DSheetViewController* sheet = startDiscoveryAlone();
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(turnUntil([&] {
    // The sheet slides in by animation and must be up before the key press, which goes to its
    // window.
    driver.advanceBy(50);
    return sheet->isSheetBegun();
  })) << "the sheet does not come up";
  loop.advance(PMouseSharedBaseController::kDiscoveryAnswerTimeout + std::chrono::seconds(1));
  ASSERT_TRUE(turnUntil([&] {
    driver.advanceBy(0);
    return sheet->pane() == DSheetViewController::kFailurePane;
  })) << "no failure page";
  freshCalls();
  QTest::keyClick(sheet->sheet(), Qt::Key_Escape);
  EXPECT_TRUE(turnUntil([&] {
    driver.advanceBy(50);
    // Either end counts: the page may have dropped the controller already, so null is tested
    // before the sheet is asked.
    return !page->discoverySheetViewController() || !page->discoverySheetViewController()->isSheetBegun();
  })) << "the sheet stays";
  // The discovery was over when the failure page appeared, so closing it sends no stop command.
  EXPECT_TRUE(commandsSent().empty());
}

// A discovery the agent ends in time leaves no deadline behind.
TEST_F(TravexTab, ADiscoveryTheAgentEndsLeavesTheSheetAsTheAgentSaid) {
  DSheetViewController* sheet = startDiscoveryAlone();
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(tell(7, plist::Dictionary{{"travexDiscovery", "done"}, {"travexDiscoveredHostsCount", 2}},
                   [&] { return !page->isCurrentlyPerformingDiscovery(); }));
  ASSERT_EQ(sheet->state(), DSheetViewController::kTravexSetUpReadyToUse);
  // Twice the limit passes after the agent's answer. A deadline left running would turn the
  // success into a failure here.
  loop.advance(PMouseSharedBaseController::kDiscoveryAnswerTimeout * 2);
  driver.settle(100);
  EXPECT_EQ(sheet->state(), DSheetViewController::kTravexSetUpReadyToUse);
  EXPECT_FALSE(logged("no answer of the agent to the discovery"));
}

TEST_F(TravexTab, TurningOnWhileAnotherComputerIsPairedSavesWithoutDiscovery) {
  seed(threePairedHosts(global(false)), true);
  reread();
  freshCalls();
  page->enableEdgeSwitching->setStateShouldAnimateStateChange(1, false);
  // Hosts 0 and 1 are paired in this seed, so the switch has partners already and a plain save is
  // enough.
  page->enableEdgeSwitchingCheckboxWasClicked(page->enableEdgeSwitching);
  driver.settle(100);
  EXPECT_FALSE(page->isCurrentlyPerformingDiscovery());
  EXPECT_EQ(page->discoverySheetViewController(), nullptr);
  EXPECT_TRUE(commandsSent().empty());
  const auto writes = writtenSettings(kWriteWithContext);
  // One save and no command: the feature goes on with the hosts it has.
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(globalOf(writes[0])->getInteger("enabled"), 1);
}

TEST_F(TravexTab, ADiscoveryReportReadsNothingAndProgressReachesTheSheet) {
  seed(onlyThisHost(global(false)), true);
  reread();
  page->startDiscoveryProcess(nullptr);
  driver.settle(100);
  ASSERT_NE(page->discoverySheetViewController(), nullptr);
  freshCalls();
  // A count of 1 in a progress report changes the sheet's state while the discovery goes on.
  ASSERT_TRUE(tell(7, plist::Dictionary{{"travexDiscovery", "progress"}, {"travexDiscoveredHostsCount", 1}},
                   [&] { return page->discoverySheetViewController()->state() == DSheetViewController::kAtLeastOneComputerDiscovered; }));
  // The state comes from the report's own data, so the page does not ask the agent for the
  // settings again.
  EXPECT_TRUE(callsOf("getDeviceSettingsUnitIdForAppPathForSettingsGroup").empty());
  EXPECT_TRUE(tell(7, plist::Dictionary{{"travexDiscovery", "running"}},
                   [&] { return logged("-- discovery modal sheet is already visible."); }));
  // Found one: cancelling ends the discovery now.
  page->discoverySheetViewController()->cancelClicked();
  // The start command was cleared earlier, so the stop stands alone in the list.
  EXPECT_EQ(commandsSent(), std::vector<std::int64_t>{PMouseSharedBaseController::kStopDiscovery});
}

TEST_F(TravexTab, RestoringKeepsTheCrossComputerStateExceptOnItsOwnTab) {
  // Tab 0: the defaults written for every group carry none of the cross-computer keys.
  plist::Dictionary defaults{{"trackingSpeed", 9}, {"travexSettings", threePairedHosts(global(false))},
                             {"travexHasBeenSetup", false}, {"pairedHostIndex", 1}, {"travexCommand", 3}};
  // Changes the dictionary in place. Of the five keys given, the four of the cross-computer
  // feature go and "trackingSpeed" stays.
  page->prepareDefaultSettings(defaults);
  EXPECT_EQ(defaults.keys(), std::vector<std::string>{"trackingSpeed"});

  // The same call on tab 2 keeps the configuration, as the restore there is meant for it.
  page->currentTabIndex = 2;
  plist::Dictionary onTravexTab{{"travexSettings", plist::Dictionary{}}};
  page->prepareDefaultSettings(onTravexTab);
  EXPECT_TRUE(onTravexTab.contains("travexSettings"));

  page->restoreDefaultSettings();
  const auto writes = writtenSettings(kWriteForGroup);
  ASSERT_EQ(writes.size(), 1u);
  // Restoring on this tab must leave other groups alone, so any key outside these three fails the
  // test.
  for (const std::string& key : writes[0].keys())
    EXPECT_TRUE(key == "travexHasBeenSetup" || key == "travexSettings" || key == "travexCommand") << key;
  // The restore also tells the agent to disconnect the hosts, in the same write as the new
  // settings.
  EXPECT_EQ(writes[0].getInteger("travexCommand"), PMouseSharedBaseController::kDisconnectAllHosts);
  EXPECT_TRUE(writtenSettings("setDeviceSettingsUnitIdSettingsForAppPathForSettingsGroup").size() == 1);
  EXPECT_TRUE(logged("analytics: travex_restore_defaults"));
}

// Removing a host asks first; only the confirmation unconfigures it and drops the bridges
// to and from it, with the host's revision raised.
TEST_F(TravexTab, RemovingAHostAsksFirst) {
  // Both answers take the same path up to the button, so they differ only in what is written after
  // it.
  struct Case {
    const char* what;
    bool confirm;
  } const cases[] = {{"confirmed", true}, {"cancelled", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    seed(threePairedHosts(global(true)), true);
    reread();
    freshCalls();
    page->onDeleteHostClicked(*page->currentTravexConfiguration()->hosts().at(0));
    GenericModalNotificationViewController* notice = nullptr;
    // The question goes through the pane's queue of modal sheets and comes up by animation. The
    // click has to wait until it has begun.
    ASSERT_TRUE(turnUntil([&] {
      driver.advanceBy(10);
      const auto& sheets = pane->modalQueue().arrayModalViewControllers();
      notice = sheets.empty() ? nullptr : dynamic_cast<GenericModalNotificationViewController*>(sheets.front().get());
      return notice && notice->isSheetBegun();
    }));
    QTest::mouseClick(c.confirm ? notice->OkButtonOutlet() : notice->cancelButtonOutlet(), Qt::LeftButton);
    driver.settle(60);
    // The closing is logged for both answers, while the cancel entry below belongs to one of them.
    EXPECT_TRUE(logged("analytics: remove_travex_host_modal_closed"));
    const auto writes = writtenSettings(kWriteForGroup);
    if (!c.confirm) {
      EXPECT_TRUE(writes.empty());
      EXPECT_TRUE(logged("analytics: remove_travex_host_cancel"));
      continue;
    }
    ASSERT_EQ(writes.size(), 1u);
    // Points into the first written dictionary, which "writes" keeps alive through the checks.
    const plist::Array* hosts = writes[0].getDict("travexSettings")->getArray("hostsinfos");
    ASSERT_TRUE(hosts && hosts->size() == 3u);
    const plist::Dictionary* removed = hosts->at(0).asDict();
    EXPECT_FALSE(removed->getBool("configured"));
    EXPECT_TRUE(removed->getArray("bridges")->empty());
    // Up from the seeded 7. Host 2 below had no bridge to host 0 and stays at 7, so only changed
    // entries get a new revision.
    EXPECT_EQ(removed->getInteger("revision"), 8);
    EXPECT_EQ(hosts->at(1).asDict()->getArray("bridges")->size(), 1u) << "host 1's bridge goes to host 2";
    EXPECT_EQ(hosts->at(2).asDict()->getInteger("revision"), 7) << "an unchanged host keeps its revision";
  }
}

TEST_F(TravexTab, TheTravexTabButtonFollowsTheGeneralSettings) {
  struct Case {
    const char* what;
    // No value means that no file is written, which is different from a file without the keys.
    std::optional<plist::Dictionary> file;
    // The button is hidden only in silent mode without the feature explicitly on; with no file it
    // is shown.
    bool shown;
  } const cases[] = {
      {"no file", std::nullopt, true},
      {"silent mode", plist::Dictionary{{"silent_mode_enabled", true}}, false},
      {"silent mode with the feature on", plist::Dictionary{{"silent_mode_enabled", true}, {"travex_enabled", true}},
       true},
      {"not silent", plist::Dictionary{{"silent_mode_enabled", false}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto file = generalRoot / "etc/corvane/com.corvane.manager.generalsettings.plist";
    // Removes the file of the case before, which the "no file" case and the ones after it must not
    // see.
    std::filesystem::remove_all(generalRoot);
    if (c.file) {
      ASSERT_TRUE(plist::writePropertyListFile(file, plist::Value(*c.file), plist::Format::Xml));
    }
    // The page reads the general settings when it comes on screen, so a changed file takes effect
    // here.
    page->viewDidSlideOnScreen();
    // Visibility is asked relative to the button row. The result then does not depend on the page
    // or window being shown.
    EXPECT_EQ(page->buttonRowViewOutlet->tabs()[2]->isVisibleTo(page->buttonRowViewOutlet), c.shown);
    EXPECT_EQ(page->dividerBeforeTravexButton->isVisibleTo(page->buttonRowViewOutlet), c.shown);
  }
}

// The tab is offered only while the agent keeps a cross-computer configuration for the
// mouse: without one (the agent has no cross-computer control of it) its button hides, and
// the page leaves the tab if it showed; once the agent reports one, the button is back.
TEST_F(TravexTab, TheTabIsOfferedOnlyWhileTheAgentKeepsAConfiguration) {
  const auto shown = [&] { return page->buttonRowViewOutlet->tabs()[2]->isVisibleTo(page->buttonRowViewOutlet); };
  page->viewDidSlideOnScreen();
  ASSERT_TRUE(shown());
  // Opens the tab first, since the page has to leave it when the configuration goes.
  page->clickOnButtonRow(PMouseSharedBaseController::kTravexTabIndex);
  driver.settle(400);
  ASSERT_EQ(page->currentTabIndex, PMouseSharedBaseController::kTravexTabIndex);

  agent->onLoop([&] { live->settings = plist::Dictionary{{"trackingSpeed", 3}}; });
  reread();
  // The settings were read before; coming on screen lets the page bring the row up to date, and
  // the driver then finishes the move to tab 0.
  page->viewDidSlideOnScreen();
  driver.settle(400);
  EXPECT_FALSE(shown());
  EXPECT_FALSE(page->dividerBeforeTravexButton->isVisibleTo(page->buttonRowViewOutlet));
  EXPECT_EQ(page->currentTabIndex, 0) << "the page left the tab";

  seed(onlyThisHost(global(false)), true);
  // Reading the settings is enough to bring the button back, without another slide on screen.
  reread();
  EXPECT_TRUE(shown()) << "the agent's configuration brings it back";
}

TEST_F(TravexTab, GrabOfTheTravexTab) {
  // Switches the tab view directly and not through the button row, so the grab does not catch a
  // slide halfway.
  page->tabViewOutlet->setCurrentIndex(2);
  driver.settle(100);
  EXPECT_GT(savePageGrab(page->view(), "travex-tab"), 2u);
}

}  // namespace
}  // namespace prefpane::testing

namespace prefpane::testing {
namespace {

// An onboarding sheet as the tab holds it: its closes counted, its close told as the
// window's presentation tells it.
struct RecordedOnboardingSheet : OnboardingSheet {
  // Points to a counter of the test and may stay null, in which case closing is not counted.
  int* closes = nullptr;
  OnboardingSheetWillClose willClose;
  bool completed = false;
  void close() override {
    // Counts first and tells after, passing on whether the presentation was gone through to its
    // end. The tab's reaction in the tests depends on that flag.
    if (closes) ++*closes;
    if (willClose) willClose(completed);
  }
};

class TravexTabCable : public TravexTab {
 protected:
  void onCable(bool cable) {
    // On the fake device, bus 3 makes the agent report a cable and 2 makes it report none. The
    // page learns of it only when it asks.
    agent->onLoop([&] { live->bus = cable ? 3 : 2; });
    // Waits until the agent has taken the change, so that the page's next question gets the new
    // answer.
    syncWithAgent();
  }
  PViewController& tab() { return *page->travexController(); }
  static QColor captionColour(QLabel* label) { return label->palette().color(QPalette::WindowText); }
};

TEST_F(TravexTabCable, TheCableOverlayDisablesTheSettingsAndShowsTheCordedView) {
  struct Case {
    bool attached;
    bool keyboardLinkSupported;
  };
  for (const Case& c : {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}}) {
    SCOPED_TRACE(std::string(c.attached ? "attached" : "not attached") + (c.keyboardLinkSupported ? ", link" : ""));
    PViewController& t = tab();
    t.setKeyboardLinkSupported(c.keyboardLinkSupported);
    // The popup's state before the overlay, needed for the case where linking is not supported.
    const bool linkBefore = t.linkToKeyboardOutlet->isEnabled();
    t.enableDisableTravexSettingsOnUSBAttach(c.attached);
    // The controls have different classes, so they are cast to QWidget to go through one loop.
    for (QWidget* control : {static_cast<QWidget*>(t.enableEdgeSwitching.data()), static_cast<QWidget*>(t.ctrlKeyEnabledOutlet.data()),
                             static_cast<QWidget*>(t.hotCornersOutlet.data()), static_cast<QWidget*>(t.clipboardSyncOutlet.data()),
                             static_cast<QWidget*>(t.showTravexInMenuBarOutlet.data())})
      EXPECT_EQ(control->isEnabled(), !c.attached) << control->objectName().toStdString();
    // Without support for linking the overlay leaves this popup alone; it may not come on merely
    // because the cable is out.
    EXPECT_EQ(t.linkToKeyboardOutlet->isEnabled(), c.keyboardLinkSupported ? !c.attached : linkBefore);
    const QColor caption = c.attached ? QColor(88, 90, 91) : QColor(Qt::white);
    for (QLabel* label : {t.toggleSwitchLabel.data(), t.switchBtwComputersLabel.data(), t.screenCornersLabel.data(),
                          t.cplabel.data(), t.linkKeyBoardLabel.data()})
      EXPECT_EQ(captionColour(label), caption);
    // The arrangement view and the corded view take turns: exactly one of them is hidden, whether
    // or not the cable is attached.
    EXPECT_EQ(t.monitorConfigurationView->isHidden(), c.attached);
    EXPECT_EQ(t.cordedView->isHidden(), !c.attached);
    EXPECT_EQ(t.darkConfigurationViewBackgroundOutlet->colorOverride(),
              c.attached ? QColor(27, 28, 29) : QColor(Qt::black));
  }
}

TEST_F(TravexTabCable, EnablingOnACableOpensTheNotOnCablePresentationAndStartsNoDiscovery) {
  // Neither paired nor set up, so the tab offers its enable button.
  seed(onlyThisHost(global(false)), false);
  reread();
  std::vector<std::int32_t> opened;
  // Replaces the opening of a real presentation, noting which feature was asked for and handing
  // the tab a sheet to hold.
  tab().setOnboardingOpener([&](std::int32_t feature, std::uint32_t model, std::uint32_t, QWidget*,
                                OnboardingSheetWillClose) {
    EXPECT_EQ(model, kMousePid);
    opened.push_back(feature);
    return std::make_shared<RecordedOnboardingSheet>();
  });
  onCable(true);
  freshCalls();
  QTest::mouseClick(tab().enableTravexButton(), Qt::LeftButton);
  driver.settle(100);
  EXPECT_EQ(opened, std::vector<std::int32_t>{PViewController::kOnboardingFeatureNotOnCable});
  EXPECT_TRUE(tab().cableConnected());
  // The cable stops the action before the page is called, so not even a command to the agent goes
  // out.
  EXPECT_TRUE(commandsSent().empty());
  EXPECT_FALSE(page->isCurrentlyPerformingDiscovery());
  // The tab asks the agent about the cable at the click, once, so a cable plugged in since the
  // last report is noticed.
  EXPECT_EQ(callsOf("isUSBCableAttachedForDeviceWithUnitId").size(), 1u);

  // Unplugged: the click starts discovery, on the next turn.
  onCable(false);
  QTest::mouseClick(tab().enableTravexButton(), Qt::LeftButton);
  EXPECT_FALSE(page->isCurrentlyPerformingDiscovery()) << "not yet: the page is called on the next turn";
  driver.settle(100);
  EXPECT_TRUE(page->isCurrentlyPerformingDiscovery());
  const auto writes = writtenSettings(kWriteForGroup);
  ASSERT_FALSE(writes.empty());
  EXPECT_EQ(writes.back().getInteger("travexCommand"), PMouseSharedBaseController::kStartDiscovery);
  // Starting from the enable button asks for a forced discovery, in the parameters next to the
  // command.
  EXPECT_TRUE(writes.back().getDict("travexCommandParameters")->getBool("travexCommandParameterForce"));
  // Still the one from the first click: without a cable no presentation comes up.
  EXPECT_EQ(opened.size(), 1u);
}

// A tab without an opener of its own opens its presentations through the window that shows
// its page, over that window.
TEST_F(TravexTabCable, WithoutItsOwnOpenerTheTabOpensThroughItsWindow) {
  seed(onlyThisHost(global(false)), false);
  reread();
  struct Opened {
    std::int32_t feature;
    std::uint32_t model;
    QWidget* window;
  };
  std::vector<Opened> opened;
  // Assigned after the pane was built. The opener given to the pane in SetUp has to reach this
  // function when it is called.
  featureTours = [&](std::int32_t feature, std::uint32_t model, std::uint32_t, QWidget* window,
                     OnboardingSheetWillClose) {
    opened.push_back({feature, model, window});
    return std::make_shared<RecordedOnboardingSheet>();
  };
  onCable(true);
  QTest::mouseClick(tab().enableTravexButton(), Qt::LeftButton);
  driver.settle(100);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].feature, PViewController::kOnboardingFeatureNotOnCable);
  EXPECT_EQ(opened[0].model, kMousePid);
  // The presentation belongs over the window that shows the page, not over the page's view itself.
  EXPECT_EQ(opened[0].window, page->view()->window());
  EXPECT_NE(tab().onboarder(), nullptr) << "the tab holds the sheet the window opened";
}

// The sheet the tab opened closes: a presentation gone through to its end leaves the enable
// button emphasised, one left early the how-to button; the tab closes its sheet as it goes.
TEST_F(TravexTabCable, TheOnboardingSheetsCloseEmphasisesTheNextStepAndTheTabClosesItsSheet) {
  int closes = 0;
  std::vector<std::shared_ptr<RecordedOnboardingSheet>> sheets;
  tab().setOnboardingOpener([&](std::int32_t, std::uint32_t, std::uint32_t, QWidget*, OnboardingSheetWillClose told) {
    auto sheet = std::make_shared<RecordedOnboardingSheet>();
    sheet->closes = &closes;
    // Keeps the tab's callback in the fake sheet, so the test decides when the closing is told and
    // with which result.
    sheet->willClose = std::move(told);
    sheets.push_back(sheet);
    return sheet;
  });
  const auto main = QBStyleSheet::styleSheetForKey("mainButtonStyleSheet");
  const auto secondary = QBStyleSheet::styleSheetForKey("secondaryButtonStyleSheet");
  // The two styles must exist and differ; otherwise the comparisons below would pass whichever
  // button was emphasised.
  ASSERT_TRUE(main && secondary && main != secondary);
  for (const bool completed : {false, true}) {
    SCOPED_TRACE(completed ? "completed" : "left early");
    QTest::mouseClick(tab().howToEnableTravexButton, Qt::LeftButton);
    ASSERT_FALSE(sheets.empty());
    EXPECT_EQ(tab().onboarder(), sheets.back().get());
    // Set before close(), which hands the flag to the tab.
    sheets.back()->completed = completed;
    sheets.back()->close();
    // Exactly one of the two buttons has the main style: the enable button after a complete
    // presentation, the how-to button after one left early.
    EXPECT_EQ(tab().enableTravexButton()->styleSheet(), completed ? main : secondary);
    EXPECT_EQ(tab().howToEnableTravexButton->styleSheet(), completed ? secondary : main);
  }
  ASSERT_EQ(sheets.size(), 2u);

  // The tab goes with its last sheet open: the sheet is closed and tells nobody.
  QTest::mouseClick(tab().howToEnableTravexButton, Qt::LeftButton);
  ASSERT_EQ(sheets.size(), 3u);
  const int before = closes;
  // A weak pointer watches the sheet without keeping it alive. Once the vector is cleared the tab
  // is its last owner, so its expiry shows that the tab released it.
  std::weak_ptr<RecordedOnboardingSheet> last = sheets.back();
  sheets.clear();
  // Deletes the tab's view out of the page. The count goes up by one only, for the open sheet; the
  // two closed earlier are not closed again.
  delete page->PViewOutlet.data();
  EXPECT_EQ(closes, before + 1);
  EXPECT_TRUE(last.expired()) << "the tab let it go";
}

// The set-up page's "Learn more", and the page's LEARN MORE while the cross-computer tab is
// open, present the feature (onboarding feature 1) for the mouse.
TEST_F(TravexTabCable, TheSetUpPagesLearnMoreAndThePagesOnTheTabPresentTheFeature) {
  std::vector<std::int32_t> opened;
  tab().setOnboardingOpener([&](std::int32_t feature, std::uint32_t model, std::uint32_t, QWidget*,
                                OnboardingSheetWillClose) {
    EXPECT_EQ(model, kMousePid);
    opened.push_back(feature);
    return std::make_shared<RecordedOnboardingSheet>();
  });
  ASSERT_NE(tab().learnMoreButton(), nullptr);
  QTest::mouseClick(tab().learnMoreButton(), Qt::LeftButton);
  // The button on the set-up page opens the feature's presentation directly, without a question
  // about the cable changing it.
  EXPECT_EQ(opened, std::vector<std::int32_t>{PViewController::kOnboardingFeatureTravex});
  page->clickOnButtonRow(PMouseSharedBaseController::kTravexTabIndex);
  // The page's own button presents the feature only while this tab is the current one, so the
  // slide has to finish before the click.
  driver.settle(1000);
  ASSERT_EQ(page->currentTabIndex, PMouseSharedBaseController::kTravexTabIndex);
  ASSERT_NE(page->learnMoreButton, nullptr);
  QTest::mouseClick(page->learnMoreButton, Qt::LeftButton);
  EXPECT_EQ(opened, (std::vector<std::int32_t>{PViewController::kOnboardingFeatureTravex,
                                               PViewController::kOnboardingFeatureTravex}));
}

TEST_F(TravexTabCable, ADeviceNotificationTakesTheOverlayOffOnceTheCableIsOut) {
  onCable(true);
  // The report itself says nothing of a cable; it makes the tab ask the agent, and the overlay
  // follows from the answer.
  ASSERT_TRUE(tell(1, plist::Dictionary{}, [&] { return tab().cableConnected(); }));
  EXPECT_TRUE(tab().monitorConfigurationView->isHidden());
  EXPECT_FALSE(tab().cordedView->isHidden());
  onCable(false);
  // A report of another type has the same effect, so the tab does not wait for one particular
  // kind.
  ASSERT_TRUE(tell(2, plist::Dictionary{}, [&] { return !tab().cableConnected(); }));
  EXPECT_FALSE(tab().monitorConfigurationView->isHidden());
  EXPECT_TRUE(tab().cordedView->isHidden());
}

TEST_F(TravexTabCable, TheRestoreButtonOnTheTravexTabNeedsSetUpAndNoCable) {
  page->currentTabIndex = 2;
  struct Case {
    bool setUp, cable;
    std::uint64_t tab;
    // On tab 2 the button shows only when the feature is set up and no cable is in. On tab 0 the
    // tab leaves it as it was, so both starting states are tried.
    bool visibleBefore, visible;
  };
  for (const Case& c : {Case{true, false, 2, false, true}, Case{false, false, 2, true, false},
                        Case{true, true, 2, true, false}, Case{false, true, 0, true, true}, Case{false, true, 0, false, false}}) {
    page->dictPreferences.set("travexHasBeenSetup", c.setUp);
    onCable(c.cable);
    // Handed to the tab directly, so that it asks for the cable's state again before the buttons
    // are worked out.
    tab().dataFromDaemonViaVC(plist::Dictionary{{"notificationType", 2}});
    // On tab 2 the button starts in the opposite state of the one expected, so a call that did
    // nothing would fail.
    page->restoreDefaultsButtonOutlet->setVisible(c.visibleBefore);
    tab().updateButtonsVisibility(c.tab);
    EXPECT_EQ(page->restoreDefaultsButtonOutlet->isVisibleTo(page->view()), c.visible)
        << c.setUp << c.cable << c.tab << c.visibleBefore;
  }
}

TEST_F(TravexTabCable, ThePointerTravelsBetweenTheLaptopsAndBack) {
  PViewController& t = tab();
  t.setTabIndex(PViewController::kLandingPageTab);
  ASSERT_TRUE(t.pointerAnimationRunning());
  const QPoint start = t.travexLandingPageAnimatedMousePointer->pos();
  // Gives the animation its first tick at time zero, so that the next step counts as a full 3000.
  driver.advanceBy(0);
  driver.advanceBy(3000);  // one way: at the right laptop
  const QPoint there = t.travexLandingPageAnimatedMousePointer->pos();
  EXPECT_GT(there.x(), start.x() + 200);
  EXPECT_EQ(there.y(), t.travexLandingPageRightLaptop->geometry().center().y());
  // After 6000 in all the pointer has to stand on the very point it left, not just near it.
  driver.advanceBy(3000);  // and back
  EXPECT_EQ(t.travexLandingPageAnimatedMousePointer->pos(), start);
}

}  // namespace
}  // namespace prefpane::testing

namespace prefpane::testing {
namespace {

// Notes which delegate method was called and with which object, as a bare address, so the sender
// can be compared without knowing its class.
struct RecordingTabDelegate : PViewControllerDelegate {
  std::vector<std::pair<std::string, const void*>> calls;
  void startDiscoveryProcess(QObject* sender) override { calls.emplace_back("start", sender); }
  void showTravexIconOnMenuBarChanged(PViewController* tab) override { calls.emplace_back("menu bar", tab); }
};

TEST_F(TravexTab, TheTabsChoicesReachItsDelegateOnTheNextTurn) {
  PViewController& tab = *page->travexController();
  RecordingTabDelegate recorder;
  tab.setDelegate(&recorder);
  tab.showTravexInMenuBarOutlet->click();  // the tab is not on screen: a click as the button takes it
  EXPECT_TRUE(recorder.calls.empty()) << "not while the checkbox updates itself";
  // Runs the queued call. The tab puts it off so the delegate does not act while the checkbox is
  // still changing.
  QCoreApplication::processEvents();
  ASSERT_EQ(recorder.calls.size(), 1u);
  EXPECT_EQ(recorder.calls[0], (std::pair<std::string, const void*>{"menu bar", &tab}));
  // Gives the tab its page back. The recorder lives on the stack while the tab lasts beyond this
  // test body, and the next check needs the real page.
  tab.setDelegate(page);
  // Through the page: the menu-bar setting is written to the agent's global settings.
  freshCalls();
  tab.showTravexInMenuBarOutlet->click();  // the tab is not on screen: a click as the button takes it
  driver.settle(100);
  // This write names no application or group, unlike the other saves in these tests, because the
  // setting is one for the whole agent.
  EXPECT_EQ(callsOf("setDeviceSettingsUnitIdSettings").size(), 1u);
}

}  // namespace
}  // namespace prefpane::testing
