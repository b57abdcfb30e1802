// The keyboards' own More Settings pages over the fake agent: the deferred writes of both
// contexts, the agent's settings-changed notification, the backlight and battery-saving
// rule, the microphone notice, and the family's members table.

#include <QTest>

#include <stdexcept>

#include "Mac/PreferencePane/MoreSettings/MoreSettingsKeyboardFamily.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsKeys.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsPageFactory.h"
#include "Mac/PreferencePane/MoreSettings/tests/MoreSettingsOnFakeAgent.h"

namespace prefpane::testing {
namespace {

using namespace std::chrono_literals;
using Family = MoreSettingsKeyboardFamilyViewController;

// Most tests pass this id both as the device's product id and as the context its settings are
// stored under. Product settings are stored with unit 0, while the settings shared by all devices
// use 0xFFFF for both context and unit.
constexpr std::uint32_t kKeyboard = 0x2B365;
// What one write of the 0x2B365 page carries for its product context. "lowBatteryOsd" is left out
// because that box is written to the 0xFFFF context, so the page's eight boxes split into seven
// keys here and one there. The list is not sorted; sort a copy before comparing it with
// sortedKeys().
const std::vector<std::string> kSevenProductKeys = {
    "alwaysStayInMacKeyboardLayout", "enableBacklight",    "enableBacklightOsd", "enableCapsLockMenuBarIcon",
    "enableCapsLockOsd",             "enableMuteMicrophoneOsd", "allowedBatterySavingMode"};

// Sorting makes the comparison independent of the order in which the dictionary gives its keys.
std::vector<std::string> sortedKeys(const plist::Dictionary& d) {
  std::vector<std::string> keys = d.keys();
  std::sort(keys.begin(), keys.end());
  return keys;
}

class KeyboardFamily : public MoreSettingsOnFakeAgent {
 protected:
  // Opens the page as the window would, with its device page already on screen. The device must be
  // set before showPageFor(), which hands it to the page it builds. The boxes take the agent's
  // values while the page opens, so a test that needs a given starting state calls store() first.
  std::shared_ptr<Family> makePage(const char* pageClass = "XX_2B365Controller", std::uint32_t pid = kKeyboard) {
    const ControllerClass* keyboard = keyboardpages::keyboardPageClassNamed(pageClass);
    EXPECT_NE(keyboard, nullptr);
    device = deviceModel(pid, "4A7F21C09B3E");
    showPageFor(pid);
    auto page = std::dynamic_pointer_cast<Family>(
        makeMoreSettingsPage(moreSettingsClassOf(*keyboard), *keyboard, services()));
    EXPECT_NE(page, nullptr);
    page->view();
    return page;
  }
  // Sends a real mouse click and then settles, so the box's action has run on return. The fake
  // clock does not move, which leaves the 0.1 s write pending until the test advances the loop.
  void click(Family& page, Family::Box box) {
    QTest::mouseClick(page.box(box), Qt::LeftButton);
    settle();
  }
  bool on(Family& page, Family::Box box) { return page.box(box)->state() == CorvaneCheckboxView::On; }
};

// The product context is the id the window's registry holds the page class under; a page
// handed no registry is refused rather than reading an empty one.
TEST_F(KeyboardFamily, ReadsItsProductContextFromTheRegistryItIsHandedAndNeedsOne) {
  const ControllerClass* keyboard = keyboardpages::keyboardPageClassNamed("XX_2B365Controller");
  ASSERT_NE(keyboard, nullptr);
  ControllerClassesFactory own;
  // Registered under an id other than the keyboard's own 0x2B365, so finding 0x2B366 in the
  // contexts proves that the page looked in this registry.
  own.registerViewControllerForPid(*keyboard, 0x2B366);
  MoreSettingsServices handed = services();
  handed.registry = &own;
  auto page = std::dynamic_pointer_cast<Family>(makeMoreSettingsPage(moreSettingsClassOf(*keyboard), *keyboard, handed));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->moreSettingsContexts(), (std::vector<std::uint32_t>{0xFFFF, 0x2B366}));

  MoreSettingsServices none = services();
  none.registry = nullptr;
  // The refusal comes from the factory call itself, before there is a page to open.
  EXPECT_THROW(makeMoreSettingsPage(moreSettingsClassOf(*keyboard), *keyboard, none), std::invalid_argument);
}

TEST_F(KeyboardFamily, ATickWritesBothContextsATenthOfASecondLaterThenTheDevicePageReloadsAndBackupsFollow) {
  store(kKeyboard, 0, {{"enableCapsLockOsd", false}, {"enableBacklight", true}});
  auto page = makePage();
  EXPECT_EQ(page->moreSettingsContexts(), (std::vector<std::uint32_t>{0xFFFF, kKeyboard}));
  // Forgets the calls made while the page opened, so writes() holds only what the click causes.
  agent->clearCalls();

  click(*page, Family::showCapsLockNotificationOnScreen);
  // An empty list proves nothing while a call may still be on its way. Calls of one connection are
  // served in order, so once this one is answered any earlier write has been recorded.
  syncWithAgent();
  EXPECT_TRUE(writes().empty()) << "nothing is written before 0.1 s";
  // Stops just short of the delay: at 99 ms nothing may be sent, and the 1 ms step below reaches
  // exactly 100 ms.
  loop.advance(99ms);
  syncWithAgent();
  EXPECT_TRUE(writes().empty());
  loop.advance(1ms);
  syncWithAgent();

  const std::vector<Write> sent = writes();
  // Has to be an ASSERT, since the lines below index both entries. The order is part of the check:
  // the shared context goes first, the product context second.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].context, 0xFFFFu);
  EXPECT_EQ(sent[0].unit, 0xFFFFu);
  EXPECT_EQ(sortedKeys(sent[0].settings), (std::vector<std::string>{"lowBatteryOsd"}));
  EXPECT_EQ(sent[1].context, kKeyboard);
  EXPECT_EQ(sent[1].unit, 0u);
  std::vector<std::string> seven = kSevenProductKeys;
  std::sort(seven.begin(), seven.end());
  EXPECT_EQ(sortedKeys(sent[1].settings), seven);
  EXPECT_TRUE(sent[1].settings.getBool("enableCapsLockOsd"));
  EXPECT_TRUE(stored(kKeyboard, 0).getBool("enableCapsLockOsd")) << "the agent keeps what was written";
  // Two contexts are written but only one reload follows; a count of 2 would mean the shared
  // context triggers one as well.
  EXPECT_EQ(shownPage->reloads, 1) << "the device page reloads after the product context only";
  EXPECT_EQ(accountReports, 2) << "each context's write is reported for the backup";
  EXPECT_EQ(analytics.events, (std::vector<std::string>{"show_caps_lock_notification"}));
}

TEST_F(KeyboardFamily, TwoClicksWithinATenthGiveTwoCompleteWritesEachWithTheStatesWhenItRuns) {
  auto page = makePage();
  agent->clearCalls();
  click(*page, Family::showCapsLockStatusInMenuBar);
  // The first write is due at 100 ms and the second, clicked at 50 ms, at 150 ms. Advancing by
  // another 100 ms reaches 150 ms and runs both. The first already runs after the second click, so
  // both writes must carry the final state of both boxes.
  loop.advance(50ms);
  click(*page, Family::alwaysKeepKeyboardInMacLayout);
  const bool menuBar = on(*page, Family::showCapsLockStatusInMenuBar);
  const bool macLayout = on(*page, Family::alwaysKeepKeyboardInMacLayout);
  loop.advance(100ms);
  syncWithAgent();
  std::vector<Write> product;
  // Each click also writes the shared context, so only the product's entries are kept for the
  // count.
  for (const Write& w : writes())
    if (w.context == kKeyboard) product.push_back(w);
  ASSERT_EQ(product.size(), 2u) << "neither cancelled nor merged";
  for (const Write& w : product) {
    EXPECT_EQ(w.settings.getBool("enableCapsLockMenuBarIcon"), menuBar);
    EXPECT_EQ(w.settings.getBool("alwaysStayInMacKeyboardLayout"), macLayout);
    EXPECT_EQ(w.settings.size(), kSevenProductKeys.size());
  }
}

// The agent's settings-changed notification for the keyboard arriving between a tick and its
// write (the agent posts it while it sets the keyboard up) reads the contexts only after
// the write went out: the tick is written, and shown, not the value from before it.
TEST_F(KeyboardFamily, ASettingsChangeBetweenATickAndItsWriteDoesNotUndoTheTick) {
  store(kKeyboard, 0, {{"enableCapsLockOsd", false}});
  auto page = makePage();
  ASSERT_FALSE(on(*page, Family::showCapsLockNotificationOnScreen));
  agent->clearCalls();
  click(*page, Family::showCapsLockNotificationOnScreen);
  ASSERT_TRUE(on(*page, Family::showCapsLockNotificationOnScreen));
  int markers = 0;
  // The marker is posted after the settings change on the same bus, so its arrival shows that the
  // change was delivered too. Without it, an unchanged box could just mean that the notification
  // had not come yet.
  const ipc::ObserverId marker =
      notifications->addObserver("com.corvane.test.marker", loop, [&](const ipc::Notification&) { ++markers; });
  agent->postDeviceNotification({{"notificationType", 7}, {"productId", static_cast<std::int64_t>(kKeyboard)}});
  agent->postNotification("com.corvane.test.marker", {});
  ASSERT_TRUE(turnUntil([&] { return markers == 1; }));
  EXPECT_TRUE(on(*page, Family::showCapsLockNotificationOnScreen)) << "the read waits for the write";
  loop.advance(100ms);
  syncWithAgent();
  std::vector<Write> product;
  for (const Write& w : writes())
    if (w.context == kKeyboard) product.push_back(w);
  ASSERT_EQ(product.size(), 1u);
  EXPECT_TRUE(product[0].settings.getBool("enableCapsLockOsd"));
  settle();
  EXPECT_TRUE(on(*page, Family::showCapsLockNotificationOnScreen)) << "read again after the write";
  // The observer's lambda refers to the local counter, so it must be removed before the test
  // returns.
  notifications->removeObserver(marker);
}

TEST_F(KeyboardFamily, APendingWriteKeepsItsPageAliveUntilItHasRun) {
  auto page = makePage();
  agent->clearCalls();
  click(*page, Family::showCapsLockNotificationOnScreen);
  std::weak_ptr<Family> weak = page;
  // Drops the test's own reference, so from here only the pending write can keep the page alive.
  page.reset();
  EXPECT_FALSE(weak.expired()) << "the deferred write holds the page";
  loop.advance(100ms);
  syncWithAgent();
  EXPECT_EQ(writes().size(), 2u);
  EXPECT_TRUE(weak.expired()) << "once written it goes";
}

TEST_F(KeyboardFamily, TheAgentsSettingsChangedForTheKeyboardReReadsBothContextsOthersChangeNothing) {
  store(kKeyboard, 0, {{"enableCapsLockMenuBarIcon", false}});
  store(0xFFFF, 0xFFFF, {{"lowBatteryOsd", false}});
  auto page = makePage();
  ASSERT_FALSE(on(*page, Family::showCapsLockStatusInMenuBar));
  ASSERT_FALSE(on(*page, Family::deviceBatteryLowOutlet));
  // Changes the agent's values behind the page's back; the boxes can only learn of them by reading
  // again.
  store(kKeyboard, 0, {{"enableCapsLockMenuBarIcon", true}});
  store(0xFFFF, 0xFFFF, {{"lowBatteryOsd", true}});

  // Another type, and the global settings' own change, leave the boxes as they are; a
  // marker notification after them shows they have been delivered.
  int markers = 0;
  const ipc::ObserverId marker =
      notifications->addObserver("com.corvane.test.marker", loop, [&](const ipc::Notification&) { ++markers; });
  // Each of these misses one half of the condition: the first has the right product but type 6,
  // the second has type 7 but the shared id 0xFFFF. Only type 7 with the keyboard's own id causes
  // a new read.
  agent->postDeviceNotification({{"notificationType", 6}, {"productId", static_cast<std::int64_t>(kKeyboard)}});
  agent->postDeviceNotification({{"notificationType", 7}, {"productId", 0xFFFF}});
  agent->postNotification("com.corvane.test.marker", {});
  ASSERT_TRUE(turnUntil([&] { return markers == 1; }));
  EXPECT_FALSE(on(*page, Family::showCapsLockStatusInMenuBar));
  EXPECT_FALSE(on(*page, Family::deviceBatteryLowOutlet));

  agent->postDeviceNotification({{"notificationType", 7}, {"productId", static_cast<std::int64_t>(kKeyboard)}});
  ASSERT_TRUE(turnUntil([&] { return on(*page, Family::showCapsLockStatusInMenuBar); }));
  EXPECT_TRUE(on(*page, Family::deviceBatteryLowOutlet)) << "both contexts are read again";
  notifications->removeObserver(marker);
}

TEST_F(KeyboardFamily, BacklightOffIsTheInverseOfItsKeyAndHoldsTheBatterySavingBoxAndHotspot) {
  store(kKeyboard, 0, {{"allowedBatterySavingMode", true}});  // no "enableBacklight"
  auto page = makePage();
  EXPECT_TRUE(on(*page, Family::disableBacklightOutlet)) << "a missing key reads 0: backlight off";
  EXPECT_FALSE(page->box(Family::automicallyEnableBatterySavingMode)->isEnabled());
  EXPECT_FALSE(page->toolTip()->hoverable());

  click(*page, Family::disableBacklightOutlet);  // backlight on again
  EXPECT_TRUE(page->box(Family::automicallyEnableBatterySavingMode)->isEnabled()) << "at once, before the write";
  EXPECT_TRUE(page->toolTip()->isEnabled());
  EXPECT_TRUE(page->toolTip()->hoverable());
  click(*page, Family::disableBacklightOutlet);  // off
  EXPECT_FALSE(page->box(Family::automicallyEnableBatterySavingMode)->isEnabled());
  agent->clearCalls();
  // Both clicks happened at the same fake time, so both writes fall due here, and each sends the
  // final state, backlight off.
  loop.advance(100ms);
  syncWithAgent();
  // The default is true so that a missing key fails the check; only a stored false passes.
  EXPECT_FALSE(stored(kKeyboard, 0).getBool("enableBacklight", true));
  EXPECT_EQ(analytics.events, (std::vector<std::string>{"backlight_enabled", "backlight_disabled"}));

  // The tip follows the hotspot.
  EXPECT_FALSE(page->toolTipText()->isVisibleTo(page->view()));
  page->hotspotEntered(page->toolTip());
  EXPECT_TRUE(page->toolTipText()->isVisibleTo(page->view()));
  page->hotspotExited(page->toolTip());
  EXPECT_FALSE(page->toolTipText()->isVisibleTo(page->view()));
}

TEST_F(KeyboardFamily, TheMicrophoneBoxTellsTheAgentAtOnceAndWritesItsKeyWithTheOthers) {
  store(kKeyboard, 0, {{"enableMuteMicrophoneOsd", true}});
  auto page = makePage();
  ASSERT_TRUE(on(*page, Family::showMuteMicrophoneNotificationOnScreen));
  agent->clearCalls();
  click(*page, Family::showMuteMicrophoneNotificationOnScreen);
  syncWithAgent();
  const auto toggles = agent->recordedCalls("toggleMuteMicrophoneNotification");
  ASSERT_EQ(toggles.size(), 1u) << "before the write";
  // The argument is the box's new state: it was on, and the click turned it off.
  EXPECT_EQ(toggles[0].arguments, (std::vector<plist::Value>{false}));
  EXPECT_TRUE(writes().empty());
  loop.advance(100ms);
  syncWithAgent();
  EXPECT_FALSE(stored(kKeyboard, 0).getBool("enableMuteMicrophoneOsd", true));
}

TEST_F(KeyboardFamily, WithoutAnAgentReadingKeepsTheBoxesAndWritingOnlyLogs) {
  // Makes the services hand out a null agent, both when the page opens and when its write falls
  // due.
  connected = false;
  auto page = makePage();
  agent->clearCalls();
  click(*page, Family::showMuteMicrophoneNotificationOnScreen);
  loop.advance(100ms);
  // Comes back only after the 100 ms have passed, so the write has already run without an agent.
  // The checks below show that nothing is sent late and that a write that never went out is not
  // reported for the backup.
  connected = true;
  syncWithAgent();
  EXPECT_TRUE(agent->recordedCalls("toggleMuteMicrophoneNotification").empty());
  EXPECT_TRUE(writes().empty());
  EXPECT_EQ(accountReports, 0);
}

TEST_F(KeyboardFamily, EachMemberHasItsBoxesSerialLineAndRule) {
  const struct {
    const char* pageClass;
    std::uint32_t pid;
    const char* member;
    size_t boxes;
    bool serial;
    bool rule;
  } cases[] = {
      {"XX_2B365Controller", 0x2B365, "X_2B365_MoreSettingsViewController", 8, true, true},
      {"XX_2B363Controller", 0x2B363, "X_2b363_MoreSettingsViewController", 8, true, true},
      {"XX_6b35bCTRL", 0x6B35B, "X_6b35b_MoreSettingsViewController", 7, true, true},
      {"XX_6b361CTRL", 0x6B361, "X_6b361_MoreSettingsViewController", 7, false, true},
      {"XX_6b350CTRL", 0x6B350, "MoreSettingsKeyboardNewViewController", 5, false, false},
      {"XX_6b33bCTRL", 0x6B33B, "MoreSettingsMultihostKeyboardViewController", 4, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.member);
    auto page = makePage(c.pageClass, c.pid);
    ASSERT_NE(page, nullptr);
    EXPECT_STREQ(page->member().className, c.member);
    size_t boxes = 0;
    // box() gives null for a box the page lacks, so each comparison adds 1 or 0 and the sum is the
    // number of boxes present.
    for (size_t b = 0; b < Family::kBoxCount; ++b) boxes += page->box(static_cast<Family::Box>(b)) != nullptr;
    EXPECT_EQ(boxes, c.boxes);
    EXPECT_EQ(page->information().copyTextButton != nullptr, c.serial);
    EXPECT_EQ(page->toolTip() != nullptr, c.rule);
    EXPECT_EQ(page->moreSettingsContexts(), (std::vector<std::uint32_t>{0xFFFF, c.pid}));
    EXPECT_EQ(page->settingsItemName(), "This device");
  }
  // The microphone variant of the multi-host page adds its box.
  const Family::Member* v2 = Family::memberNamed("MoreSettingsMultihostKeyboardViewControllerv2");
  ASSERT_NE(v2, nullptr);
  EXPECT_EQ(v2->boxes.count(), 5u);
  EXPECT_TRUE(v2->boxes.test(Family::showMuteMicrophoneNotificationOnScreen));
}

TEST_F(KeyboardFamily, TheKeyboardWithoutItsOwnRuleTakesTheBacklightKeyWithoutTouchingOtherBoxes) {
  store(0x6B350, 0, {{"enableBacklight", true}});
  auto page = makePage("XX_6b350CTRL", 0x6B350);
  EXPECT_FALSE(on(*page, Family::disableBacklightOutlet));
  click(*page, Family::disableBacklightOutlet);
  loop.advance(100ms);
  syncWithAgent();
  const plist::Dictionary product = stored(0x6B350, 0);
  EXPECT_FALSE(product.getBool("enableBacklight", true));
  // The stored dictionary started without this key, so finding it would mean the page wrote a
  // value for a box it does not show.
  EXPECT_FALSE(product.contains("allowedBatterySavingMode")) << "no key of a box the page does not have";
}

}  // namespace
}  // namespace prefpane::testing
