// What each behaviour of the mouse pages reads into its controls from the agent's stored
// settings and writes back, against dictionaries written out by hand: the basic pages'
// whole working copy with the swap box combining the device's and the system's swap, the
// application-button pages' own swap, the legacy-path page's action codes, and the newer
// pages' key tables; filling the controls, a page before its first read and a page whose
// packed layout is missing send nothing.

#include <QSlider>

#include <limits>
#include <map>

#include "Mac/CorvUIControls/CorvaneCheckboxView.h"
#include "Mac/PreferencePane/MousePages/ButtonActionMousePage.h"
#include "Mac/PreferencePane/MousePages/MousePageClasses.h"
#include "Mac/PreferencePane/MousePages/tests/MousePageOnFakeAgent.h"

namespace prefpane::mousepages::testing {
namespace {

using plist::Dictionary;
using plist::Value;

// A stored "secondaryClickValue" (or none) with the system's swap: the box and what is sent.
struct SwapCase {
  // An empty optional means the key is left out of the dictionary, which is a different case from
  // a stored value that is neither 4 nor 5.
  std::optional<std::int64_t> stored;
  bool systemSwapped;
  bool boxOn;
  // 4 stands for swapped and 5 for not swapped. It can differ from what the box suggests, because
  // a page may show the box relative to the system's swap.
  std::int64_t sent;
};

// Each helper works on the page that is open at the moment, so a test can refill one page several
// times or replace it halfway. Refilling keeps whatever state the page holds on to between reads,
// and some tests depend on that.
class MousePageSettings : public MousePageOnFakeAgent {
 protected:
  // Sets the system's swap and hands the page `settings` as the agent's answer, the way
  // the framework's read does; the page must write nothing while it fills.
  void refill(const Dictionary& settings, bool systemSwapped = false) {
    // The system's swap has to be in place and synced before the fill, since a page may combine it
    // with the stored value when it sets its box. The recorded calls are cleared after that, so
    // the check below counts only writes that come from the fill itself.
    swap->set(systemSwapped);
    syncWithAgent();
    agent->clearCalls();
    page->refreshDeviceSettings(settings);
    // Advancing by zero gives work that is already due a chance to run, so that a write put off by
    // the fill is seen by the check below.
    driver.advanceBy(0);
    EXPECT_TRUE(writes().empty()) << "filling sends nothing";
  }
  // What the page sends for its controls as they stand.
  Dictionary sent() {
    agent->clearCalls();
    page->sendCurrentUISettingsToDaemon();
    const auto all = writes();
    // EXPECT is used because an ASSERT macro returns without a value and cannot stand in a
    // function that returns a Dictionary. The test goes on after a failure, so the emptiness and
    // size checks below guard the accesses to back() and to argument 5.
    EXPECT_EQ(all.size(), 1u);
    if (!all.empty()) {
      EXPECT_EQ(all.back().arguments.size(), 6u);
      if (all.back().arguments.size() == 6) {
        EXPECT_EQ(all.back().arguments[5], Value(2)) << "refresh context 2";
      }
    }
    return lastWrite();
  }
  // A fresh window on the mouse `pid` given `stored`: what its page sends unchanged.
  Dictionary sentByFreshPage(std::uint32_t pid, std::int32_t type, const Dictionary& stored) {
    // Running the fixture's own teardown and setup inside a test gives each table row a new page
    // and agent, so nothing kept from the previous row can reach this one. Pointers taken from the
    // earlier page must not be used afterwards.
    TearDown();
    SetUp();
    if (!open(pid, type, stored)) {
      // ADD_FAILURE records the problem and lets the function return an empty dictionary, which
      // the caller's comparison then reports as well.
      ADD_FAILURE() << "no page";
      return {};
    }
    refill(stored);
    return sent();
  }
  bool boxOn() const { return checkboxOn(mousePage()->swapButtonsOutlet); }
  // Item 1 is natural and item 0 is standard, so the index follows the stored boolean.
  std::int64_t scrollItem() const { return mousePage()->scrollDirectionIndexOutlet->selectedIndex(); }
  // The order is the reverse of the scroll direction popup: item 0 is on and item 1 is off.
  std::int64_t smoothItem() const { return mousePage()->smoothScrollingPopupOutlet->selectedIndex(); }
  int tracking() const { return mousePage()->trackingSpeedOutlet->value(); }
  int scrolling() const { return mousePage()->scrollingSpeedOutlet->value(); }
  static Dictionary assignments() {
    return Dictionary{{"0x52", Value::dict({{"currentAssignment", 58}})},
                      {"0x56", Value::dict({{"currentAssignment", 61}})}};
  }
};

// The foreign key in the stored dictionary is the telling part: this page has no control for it
// and still has to return it. The newer pages are expected to drop the same key.
TEST_F(MousePageSettings, TheBasicPageSendsItsWholeWorkingCopyWithItsFourKeys) {
  const Dictionary stored = {{"scrollDirectionNatural", true}, {"trackingSpeed", 7},  {"scrollingSpeed", 3},
                             {"secondaryClickValue", 4},       {"controlIDPreferences", Value(assignments())},
                             {"someoneElsesKey", "kept"}};
  ASSERT_TRUE(open(0x44051, 3, stored));
  refill(stored);
  EXPECT_EQ(scrollItem(), 1);
  EXPECT_EQ(tracking(), 7);
  EXPECT_EQ(scrolling(), 3);
  // Stored 4 with the system not swapped gives a ticked box.
  EXPECT_TRUE(boxOn());
  const Dictionary expected = {{"scrollDirectionNatural", true}, {"trackingSpeed", 7},  {"scrollingSpeed", 3},
                               {"secondaryClickValue", 4},       {"controlIDPreferences", Value(assignments())},
                               {"someoneElsesKey", "kept"}};
  EXPECT_EQ(sent(), expected) << Value(lastWrite()).describe();

  // A user's change: the scroll direction back to standard through its popup's action,
  // which writes that key alone.
  mousePage()->scrollDirectionIndexOutlet->selectItemAtIndex(0);
  // Clearing after the selection and before the action means that the single write counted below
  // can come only from scrollDirectionChanged, not from moving the popup.
  agent->clearCalls();
  mousePage()->scrollDirectionChanged(mousePage()->scrollDirectionIndexOutlet);
  EXPECT_EQ(lastWrite(), (Dictionary{{"scrollDirectionNatural", false}}));
  EXPECT_EQ(writes().size(), 1u);
}

// The box is on when exactly one of the two swaps is set, and sending undoes the combination with
// the same rule. Stored 4 with the system swapped shows the box off, yet 4 is sent again, so
// opening and sending a page does not flip the device's setting.
TEST_F(MousePageSettings, TheBasicPagesSwapBoxCombinesTheDevicesAndTheSystemsSwap) {
  ASSERT_TRUE(open(0x44052, 3));
  // Each row gives stored, system, box and sent. A missing value and the unknown 7 both count as
  // 5: with the system swapped the box is then on and 5 is sent.
  const SwapCase cases[] = {
      {5, false, false, 5}, {4, false, true, 4}, {5, true, true, 5}, {4, true, false, 4},
      {std::nullopt, true, true, 5}, {7, false, false, 5}, {7, true, true, 5},
  };
  for (const SwapCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "stored " << c.stored.value_or(-1) << " system " << c.systemSwapped);
    Dictionary stored = {{"trackingSpeed", 20}};
    // Without a stored value the key is not set at all; the -1 in the trace above is only for the
    // message.
    if (c.stored) stored.set("secondaryClickValue", *c.stored);
    // One page serves all the rows, so a value left over from the previous row would show up as a
    // wrong box or a wrong number.
    refill(stored, c.systemSwapped);
    EXPECT_EQ(boxOn(), c.boxOn);
    EXPECT_EQ(sent().getInteger("secondaryClickValue"), c.sent);
  }
}

TEST_F(MousePageSettings, TheSmoothScrollingBasicPageMapsItsPopup) {
  ASSERT_TRUE(open(0x4406D, 3));
  refill({{"smoothScrolling", 1}, {"trackingSpeed", 9}});
  EXPECT_EQ(smoothItem(), 0);
  // The stored integer 1 comes back as a boolean. The fallback is false, so a key that was not
  // sent fails the check too.
  EXPECT_EQ(sent().getBool("smoothScrolling", false), true);
  // The same page showed smooth scrolling on a moment ago; a read without the key has to turn it
  // off and not leave the earlier item selected.
  refill({{"trackingSpeed", 9}});
  EXPECT_EQ(smoothItem(), 1) << "missing: off";
  // Keys missing from the read are still sent, with the values their controls fall back to:
  // scrolling speed 0, standard direction, 5 for no swap, and smooth scrolling off.
  const Dictionary expected = {{"trackingSpeed", 9},          {"scrollingSpeed", 0},  {"scrollDirectionNatural", false},
                               {"secondaryClickValue", 5},    {"smoothScrolling", false}};
  EXPECT_EQ(sent(), expected);
}

// Here the box follows the stored value alone: 4 is on and anything else is off. Stored 4 with the
// system swapped therefore shows the box on, where the basic pages show it off.
TEST_F(MousePageSettings, TheApplicationButtonPagesShowTheDevicesOwnSwapAndLeaveTheScrollingSpeed) {
  ASSERT_TRUE(open(0x8C069, 3));
  const SwapCase cases[] = {
      {4, false, true, 4}, {4, true, true, 4}, {5, true, false, 5}, {7, false, false, 5}, {std::nullopt, true, false, 5},
  };
  for (const SwapCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "stored " << c.stored.value_or(-1) << " system " << c.systemSwapped);
    Dictionary stored = {{"trackingSpeed", 12}, {"scrollingSpeed", 33}};
    if (c.stored) stored.set("secondaryClickValue", *c.stored);
    refill(stored, c.systemSwapped);
    EXPECT_EQ(boxOn(), c.boxOn);
    EXPECT_EQ(mousePage()->scrollingSpeedOutlet, nullptr) << "not read: no slider for it";
    EXPECT_EQ(sent().getInteger("secondaryClickValue"), c.sent);
  }
  // The page still stands as the last row left it, with no stored swap, so the 5 expected here was
  // filled in by the page and not read.
  const Dictionary expected = {{"trackingSpeed", 12},
                               {"scrollingSpeed", 33},
                               {"scrollDirectionNatural", false},
                               {"secondaryClickValue", 5}};
  EXPECT_EQ(sent(), expected) << "the scrolling speed travels as stored";
}


TEST_F(MousePageSettings, TheLegacyPathPageSendsActionCodes) {
  ASSERT_TRUE(open(0xB011, 3));
  // The cast gives access to dictPreferences, the page's own store of tasks, which is where the
  // codes received from the agent end up.
  auto* b011 = dynamic_cast<ButtonActionMousePage*>(page);
  ASSERT_NE(b011, nullptr);
  // The lambda captures b011 by reference and looks the entry up on each call, so it follows the
  // pointer when the test assigns it a new page further down. It gives -1 when the control, or its
  // assignment, is missing.
  const auto task = [&](const char* control) {
    const Dictionary* controls = b011->dictPreferences.getDict("controlIDPreferences");
    const Dictionary* entry = controls ? controls->getDict(control) : nullptr;
    return entry && entry->contains("currentAssignment") ? entry->getInteger("currentAssignment") : -1;
  };
  // The dictionary is returned by value because getDict points into the parameter, which is gone
  // when the lambda returns. A missing table gives an empty one.
  const auto codes = [](Dictionary d) { return d.getDict("buttonActionValues") ? *d.getDict("buttonActionValues") : Dictionary{}; };

  refill({{"trackingSpeed", 40}, {"secondaryClickValue", 5}}, true);
  EXPECT_FALSE(boxOn()) << "5 is off whatever the system's swap";
  // No action codes were received, so the four sent here are derived from the tasks the page holds
  // by itself.
  const Dictionary defaults = {
      {"scrollDirectionNatural", false},
      {"secondaryClickValue", 5},
      {"trackingSpeed", 40},
      {"buttonActionValues", Value::dict({{"3", 1}, {"4", 100}, {"5", 101}, {"6", 2}})},
  };
  EXPECT_EQ(sent(), defaults) << "these four keys and nothing else";

  // Code "3" belongs to control 0x02, "6" to 0x01, and "4" and "5" together to 0x03. So 203
  // becomes task 58, 7 becomes 160, and the pair 104 and 105 becomes the single task 405. Sending
  // turns the tasks back into the same codes.
  refill({{"buttonActionValues", Value::dict({{"3", 203}, {"4", 104}, {"5", 105}, {"6", 7}})}});
  EXPECT_EQ(task("0x02"), 58);
  EXPECT_EQ(task("0x03"), 405);
  EXPECT_EQ(task("0x01"), 160);
  EXPECT_EQ(codes(sent()), (Dictionary{{"3", 203}, {"4", 104}, {"5", 105}, {"6", 7}}));

  // Codes are not stored as received but worked out again from the task. The pair 103 and 100 is
  // read as task 301, and 301 is sent as 102 and 103, so the pair changes on its way through.
  refill({{"buttonActionValues", Value::dict({{"3", 203}, {"4", 103}, {"5", 100}, {"6", 7}})}});
  EXPECT_EQ(task("0x03"), 301);
  EXPECT_EQ(codes(sent()), (Dictionary{{"3", 203}, {"4", 102}, {"5", 103}, {"6", 7}}));

  // This step builds on the one before it: 0x03 still has task 301 from there. Code 4 is unknown
  // for "3", so its task goes and "3" is absent from what is sent, while 999 without a "5" leaves
  // 301 alone and 102 and 103 are sent again.
  refill({{"buttonActionValues", Value::dict({{"3", 4}, {"4", 999}, {"6", 7}})}});
  EXPECT_EQ(task("0x02"), -1) << "a code the table lacks removes the task";
  EXPECT_EQ(task("0x03"), 301) << "the tilt's stays";
  EXPECT_EQ(codes(sent()), (Dictionary{{"4", 102}, {"5", 103}, {"6", 7}}));

  // A read without buttonActionValues leaves the tasks from the previous reads in place, unlike a
  // read that holds an unknown code.
  refill({{"trackingSpeed", 3}, {"scrollDirectionNatural", 2}});
  EXPECT_EQ(task("0x01"), 160) << "no codes: the tasks stay";
  EXPECT_EQ(scrollItem(), 0) << "2 is not 1";
  EXPECT_FALSE(b011->dictPreferences.contains("trackingSpeed")) << "the received dictionary is not kept";

  // Restoring on a mouse the agent holds no codes for (and no defaults of its own): the
  // page's own tasks come back. The agent took the writes above, so a fresh one.
  TearDown();
  SetUp();
  ASSERT_TRUE(open(0xB011, 3));
  // The pointer has to be fetched again because the earlier page belonged to the fixture that was
  // just torn down.
  b011 = dynamic_cast<ButtonActionMousePage*>(page);
  ASSERT_NE(b011, nullptr);
  // These codes first move both controls away from the page's own tasks. Otherwise the change from
  // 160 to 150 and from 301 to 308 below would not prove that restoring did anything.
  refill({{"buttonActionValues", Value::dict({{"3", 203}, {"4", 103}, {"5", 100}, {"6", 7}})}});
  ASSERT_EQ(task("0x01"), 160);
  ASSERT_EQ(task("0x03"), 301);
  b011->restoreDefaultSettings();
  EXPECT_EQ(task("0x01"), 150);
  EXPECT_EQ(task("0x03"), 308);
}

// The pages send a fixed choice of keys, not the dictionary they received. One stored dictionary
// holding more than any of them sends is used for all the rows, so both a lost key and an extra
// one break the exact comparison.
TEST_F(MousePageSettings, TheNewerPagesSendTheirKeyTablesAndTheKeysTheyCarry) {
  const Dictionary stored = {{"scrollDirectionNatural", true},
                             {"secondaryClickValue", 4},
                             {"trackingSpeed", 61},
                             {"scrollingSpeed", 17},
                             {"smoothScrolling", true},
                             {"controlIDPreferences", Value(assignments())},
                             {"DPISwitchToggle", 1},
                             {"DPISwitchPrecisionMode", true},
                             {"DPILastSwitchDirection", "up"},
                             {"someoneElsesKey", "not sent"}};
  // These keys come back from each page in the table although none of its listed controls stands
  // for them; dropping one would lose it from the agent's settings.
  const Dictionary carried = {{"controlIDPreferences", Value(assignments())},
                              {"DPISwitchToggle", 1},
                              {"DPILastSwitchDirection", "up"}};
  struct Case {
    std::uint32_t pid;
    std::int32_t type;
    Dictionary expected;
  };
  // Starts from the keys of the page's controls, adds the carried ones and then the row's extras;
  // a later entry replaces an earlier one with the same key.
  const auto with = [&](Dictionary own, std::initializer_list<plist::Entry> more = {}) {
    for (const auto& [key, value] : carried) own.set(key, value);
    for (const auto& [key, value] : more) own.set(key, value);
    return own;
  };
  // The rows differ in what they leave out: 0x6B027 sends neither scroll direction nor scrolling
  // speed, and only the two type 5 pages return DPISwitchPrecisionMode. The onboardingOpened value
  // is sent although the stored dictionary has none: false for 0xEB020 and true for the type 5
  // pages.
  const Case cases[] = {
      {0x6B01A, 3,
       with({{"scrollDirectionNatural", true}, {"secondaryClickValue", 4}, {"trackingSpeed", 61}, {"scrollingSpeed", 17},
             {"smoothScrolling", true}})},
      // The corded mouse carries whether its tour has been offered, as it read it.
      {0xEB020, 3,
       with({{"scrollDirectionNatural", true}, {"secondaryClickValue", 4}, {"trackingSpeed", 61}, {"scrollingSpeed", 17}},
            {{"onboardingOpened", false}})},
      {0x2B02F, 5,
       with({{"scrollDirectionNatural", true}, {"secondaryClickValue", 4}, {"trackingSpeed", 61}, {"scrollingSpeed", 17}},
            {{"DPISwitchPrecisionMode", true}, {"onboardingOpened", true}})},
      {0x6B027, 5,
       with({{"secondaryClickValue", 4}, {"trackingSpeed", 61}},
            {{"DPISwitchPrecisionMode", true}, {"onboardingOpened", true}})},
      {0x8C093, 3,
       with({{"scrollDirectionNatural", true}, {"secondaryClickValue", 4}, {"trackingSpeed", 61}, {"scrollingSpeed", 17},
             {"smoothScrolling", true}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.pid);
    const Dictionary got = sentByFreshPage(c.pid, c.type, stored);
    // The page opened by sentByFreshPage is still the current one, so its controls can be read
    // after the send.
    EXPECT_TRUE(boxOn());
    EXPECT_EQ(tracking(), 61);
    EXPECT_TRUE(got == c.expected) << Value(got).describe();
  }
}

TEST_F(MousePageSettings, TheWheelPagesSendTheirWheelControls) {
  // The lock keys are stored here as well but appear in no expected result, because these pages
  // edit the profile for all applications.
  const Dictionary stored = {{"scrollDirectionNatural", false},
                             {"horizontalDirectionNatural", true},
                             {"secondaryClickValue", 5},
                             {"trackingSpeed", 44},
                             {"scrollingSpeed", 55},
                             {"smoothScrolling", 0},
                             {"thumbwheelSensitivity", 66},
                             {"pivex", true},
                             {"pivexAutoDisengage", 12},
                             {"pivexWheelMode", 1},
                             {"virtualHorizontalScroll", true},
                             {"currentTunableTorque", 30},
                             {"onboardingOpened", true},
                             {"controlIDPreferences", Value(assignments())},
                             {"pointAndScrollLockedState", true},
                             {"lockedSettings", Value::dict({{"trackingSpeed", 1}})},
                             {"someoneElsesKey", "not sent"}};
  // The part shared by all the rows. For 0x2B030 it is the whole result, so that page must drop
  // every wheel key it is given.
  const Dictionary pointer = {{"scrollDirectionNatural", false}, {"secondaryClickValue", 5}, {"trackingSpeed", 44},
                              {"scrollingSpeed", 55}, {"controlIDPreferences", Value(assignments())}};
  const auto with = [&](std::initializer_list<plist::Entry> more) {
    Dictionary all = pointer;
    for (const auto& [key, value] : more) all.set(key, value);
    return all;
  };
  struct Case {
    std::uint32_t pid;
    std::int32_t type;
    Dictionary expected;
  } const cases[] = {
      {0x6B012, 3,
       with({{"horizontalDirectionNatural", true}, {"smoothScrolling", false}, {"thumbwheelSensitivity", 66},
             {"pivex", true}, {"pivexAutoDisengage", 12}, {"pivexWheelMode", 1}})},
      {0x6B023, 3,
       with({{"horizontalDirectionNatural", true}, {"smoothScrolling", false}, {"thumbwheelSensitivity", 66},
             {"pivex", true}, {"pivexAutoDisengage", 12}, {"pivexWheelMode", 1}})},
      {0x6B025, 3,
       with({{"smoothScrolling", false}, {"pivex", true}, {"pivexAutoDisengage", 12}, {"pivexWheelMode", 1},
             {"virtualHorizontalScroll", true}, {"currentTunableTorque", 30}})},
      {0x2B030, 3, pointer},
      {0x6B01D, 5, with({{"onboardingOpened", true}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.pid);
    const Dictionary got = sentByFreshPage(c.pid, c.type, stored);
    EXPECT_TRUE(got == c.expected) << Value(got).describe();
  }
}

TEST_F(MousePageSettings, TheFixedWheelModeIsRatchetUnlessStoredAsFreeSpin) {
  ASSERT_TRUE(open(0x6B025, 3));
  // Only 1 is returned as 1; 0, 2 and the unknown 7 all become 2. The row with 1 comes last on
  // purpose of the next step: the read without the key must then give 2 and not the 1 the page
  // held.
  for (auto [stored, sentBack] : {std::pair{0, 2}, std::pair{2, 2}, std::pair{7, 2}, std::pair{1, 1}}) {
    SCOPED_TRACE(stored);
    refill({{"pivexWheelMode", stored}});
    EXPECT_EQ(sent().getInteger("pivexWheelMode"), sentBack);
  }
  refill({{"trackingSpeed", 1}});
  const Dictionary got = sent();
  EXPECT_EQ(got.getInteger("pivexWheelMode"), 2) << "missing: ratchet";
  // The fallback true makes a missing key fail, so these lines check that the page sends an
  // explicit false.
  EXPECT_FALSE(got.getBool("smoothScrolling", true));
  EXPECT_FALSE(got.getBool("virtualHorizontalScroll", true));
  EXPECT_EQ(got.getInteger("secondaryClickValue"), 5);
}

TEST_F(MousePageSettings, ApplicationProfilesCarryThePointAndScrollKeysAndAllApplicationsNever) {
  const Dictionary stored = {{"trackingSpeed", 20},
                             {"pointAndScrollLockedState", true},
                             {"pointAndScrollAppSpecificPreviouslyActivated", true},
                             {"lockedSettings", Value::dict({{"trackingSpeed", 1}})}};
  ASSERT_TRUE(open(0x6B023, 3, stored));
  refill(stored);
  // No profile path has been set yet, so this is the send for all applications, and the three keys
  // it received must not be in it.
  Dictionary all = sent();
  for (const char* key : {"pointAndScrollLockedState", "lockedSettings", "pointAndScrollAppSpecificPreviouslyActivated"})
    EXPECT_FALSE(all.contains(key)) << key;
  // The path is set before the refill so that the read as well as the send is done for the
  // application's profile.
  page->currentConfiguredProfilePath = "/usr/bin/corvane-test-editor";
  refill(stored);
  const Dictionary application = sent();
  EXPECT_TRUE(application.getBool("pointAndScrollAppSpecificPreviouslyActivated", false)) << "carried";
  EXPECT_TRUE(application.getBool("pointAndScrollLockedState", false)) << "received locked, sent locked";
  ASSERT_NE(application.getDict("lockedSettings"), nullptr);
  EXPECT_EQ(*application.getDict("lockedSettings"), (Dictionary{{"trackingSpeed", 1}})) << "the put-aside values unchanged";
  // The stored speed is 20 and the one in lockedSettings is 1. While the profile is locked the
  // slider shows the 1.
  EXPECT_EQ(mousePage()->trackingSpeedOutlet->value(), 1) << "the disabled control shows the profile's own value";

  Dictionary unlocked = stored;
  unlocked.set("pointAndScrollLockedState", false);
  refill(unlocked);
  // This local name hides the fixture's open() for the rest of the test.
  const Dictionary open = sent();
  EXPECT_FALSE(open.getBool("pointAndScrollLockedState", true));
  ASSERT_NE(open.getDict("lockedSettings"), nullptr);
  // The read still contained a lockedSettings entry with speed 1; with the lock off it has to be
  // sent empty, and the ordinary speed 20 counts again.
  EXPECT_TRUE(open.getDict("lockedSettings")->empty()) << "unlocked: empty whatever the cache holds";
  EXPECT_EQ(open.getInteger("trackingSpeed"), 20);
  const auto calls = writes();
  ASSERT_FALSE(calls.empty());
  // Argument 3 of the write is the profile path, which decides whose settings the agent is asked
  // to change.
  EXPECT_EQ(calls.back().arguments[3], Value("/usr/bin/corvane-test-editor")) << "for the edited profile";
}

TEST_F(MousePageSettings, ATrackballsDPIChangeControlGivenAnotherTaskGoesBackToTheMasterSpeed) {
  const Dictionary stored = {{"trackingSpeed", 30}, {"DPISwitchToggle", 1}, {"DPISwitchPrecisionMode", true}};
  // The toggle falls to 0 only for control 0xED with task 58 on the two type 5 mice. Tasks 196 and
  // 601 keep it at 1, as does another control, 0x52. The precision flag is sent as false in every
  // row that sends it, even where the toggle stays. 0x8C093 keeps its toggle and sends no flag.
  struct Case {
    std::uint32_t pid;
    std::int32_t type;
    std::int32_t control;
    std::int64_t task;
    std::int64_t toggleSent;
    bool precisionSent;  // else absent
  } const cases[] = {
      {0x2B02F, 5, 0xED, 58, 0, true},   {0x2B02F, 5, 0xED, 196, 1, true}, {0x2B02F, 5, 0xED, 601, 1, true},
      {0x2B02F, 5, 0x52, 58, 1, true},   {0x6B027, 5, 0xED, 58, 0, true},  {0x8C093, 3, 0xED, 58, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.pid << " control " << c.control << std::dec << " task " << c.task);
    TearDown();
    SetUp();
    ASSERT_TRUE(open(c.pid, c.type, stored));
    refill(stored);
    // A cast to a reference throws when the page is not such a delegate, so the test fails here
    // and does not go on with a null pointer.
    auto& delegate = dynamic_cast<AssignmentPopupDelegate&>(*page);
    // The change is announced first and sent only with settingsUpdated, so the new toggle and the
    // other settings travel in one write.
    delegate.settingsWillChangeForControlIdAndTaskId(c.control, c.task);
    EXPECT_TRUE(writes().empty()) << "nothing sent before the popup stores the task";
    delegate.settingsUpdated();
    const auto all = writes();
    ASSERT_EQ(all.size(), 1u);
    const Dictionary got = lastWrite();
    // The fallback -1 tells a missing toggle from one sent as 0.
    EXPECT_EQ(got.getInteger("DPISwitchToggle", -1), c.toggleSent);
    if (c.precisionSent) {
      EXPECT_TRUE(got.contains("DPISwitchPrecisionMode"));
      EXPECT_FALSE(got.getBool("DPISwitchPrecisionMode", true)) << "cleared";
    } else {
      EXPECT_FALSE(got.contains("DPISwitchPrecisionMode"));
    }
  }
}

TEST_F(MousePageSettings, EveryClassTakesMalformedSettingsAndKeepsItsControlsInRange) {
  // The first dictionary has values of the wrong type, the second has numbers far out of range and
  // a NaN, and the third has the 64-bit limits and wrong types inside the nested tables.
  // Converting such numbers to a slider's int without a range check would go wrong.
  const Dictionary odd[] = {
      {{"trackingSpeed", "fast"}, {"scrollingSpeed", Value::array({1, 2})}, {"secondaryClickValue", Value::dict({})},
       {"controlIDPreferences", "none"}, {"buttonActionValues", Value::array({})}, {"lockedSettings", 3}},
      {{"trackingSpeed", 1e300}, {"scrollingSpeed", -7}, {"pivexWheelMode", true}, {"smoothScrolling", "yes"},
       {"thumbwheelSensitivity", std::numeric_limits<double>::quiet_NaN()}, {"DPISwitchToggle", Value::array({})}},
      {{"trackingSpeed", std::numeric_limits<std::int64_t>::max()}, {"scrollingSpeed", std::numeric_limits<std::int64_t>::min()},
       {"buttonActionValues", Value::dict({{"3", "x"}, {"4", -1}, {"6", 1e12}})},
       {"controlIDPreferences", Value::dict({{"0x01", 5}, {"0x02", Value::dict({{"currentAssignment", "x"}})}})}},
  };
  for (const auto& pageClass : mousePageClasses()) {
    SCOPED_TRACE(pageClass->name());
    auto made = pageClass->initWithNibNameModelIdModel(pageClass->page().creation.nib, pageClass->page().registered.front(),
                                                       std::make_shared<PrefDeviceModel>(), editorServices());
    // Asking for the view builds the controls, so it comes before the first read and before any
    // outlet is used.
    made->view();
    auto& mouse = dynamic_cast<MouseWithHotspotsBaseController&>(*made);
    // The three dictionaries go to the same page in turn, so each is also read on top of what the
    // previous one left behind.
    for (const Dictionary& settings : odd) {
      made->refreshDeviceSettings(settings);
      ASSERT_NE(mouse.trackingSpeedOutlet, nullptr);
      for (QSlider* slider : {mouse.trackingSpeedOutlet.data(), mouse.scrollingSpeedOutlet.data()}) {
        if (!slider) continue;  // a page that does not write the scrolling speed has no slider for it
        EXPECT_GE(slider->value(), slider->minimum());
        EXPECT_LE(slider->value(), slider->maximum());
      }
      const auto collected = made->getCurrentUISettingsForProfilePath("");
      ASSERT_TRUE(collected.has_value()) << "read once: the page has something to send";
      EXPECT_TRUE(collected->contains("trackingSpeed"));
    }
  }
}

// Every slider of the point-and-scroll tab of every class: its caption on its row left of
// it, the setting it stores sent with its value; the tab's controls apart from each other,
// from the side picture's place on that tab and from the page's buttons under the tab.
TEST_F(MousePageSettings, EverySliderOfEveryClassHasItsCaptionAndSendsItsSetting) {
  // Object names and setting keys are not always the same: pivexThreshold stores
  // pivexAutoDisengage and scrollForce stores currentTunableTorque. A new slider needs an entry
  // here, or the lookup below stops the test.
  const std::map<QString, const char*> keyOfSlider = {{"trackingSpeed", "trackingSpeed"},
                                                      {"scrollingSpeed", "scrollingSpeed"},
                                                      {"pivexThreshold", "pivexAutoDisengage"},
                                                      {"thumbwheelSensitivity", "thumbwheelSensitivity"},
                                                      {"scrollForce", "currentTunableTorque"}};
  std::size_t sliders = 0;
  for (const auto& pageClass : mousePageClasses()) {
    SCOPED_TRACE(pageClass->name());
    auto made = pageClass->initWithNibNameModelIdModel(pageClass->page().creation.nib, pageClass->page().registered.front(),
                                                       std::make_shared<PrefDeviceModel>(), editorServices());
    QWidget* view = made->view();
    // Even an empty read counts as a read; without one the page would have nothing to collect
    // further down.
    made->refreshDeviceSettings(Dictionary{});
    auto& mouse = dynamic_cast<MouseWithHotspotsBaseController&>(*made);
    ASSERT_NE(mouse.tabViewOutlet, nullptr);
    QWidget* tab = mouse.tabViewOutlet->widget(1);
    ASSERT_NE(tab, nullptr);
    // Both positions are mapped to the page's view and then subtracted, because mapTo needs an
    // ancestor and the buttons are not inside the tab. The result is in the tab's coordinates, so
    // it can be compared with the geometry of the tab's children.
    const auto inTab = [&](const QWidget* w) { return QRect(w->mapTo(view, QPoint(0, 0)) - tab->mapTo(view, QPoint(0, 0)), w->size()); };
    // isHidden is the right question here: the page is never shown, so isVisible would be false
    // for all of its widgets.
    std::vector<const QWidget*> parts;
    for (const QWidget* w : tab->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (!w->isHidden()) parts.push_back(w);
    for (std::size_t i = 0; i < parts.size(); ++i) {
      EXPECT_TRUE(QRect(QPoint(0, 0), mouse.tabViewOutlet->size()).contains(parts[i]->geometry()))
          << parts[i]->objectName().toStdString() << " outside its tab";
      // Starting at i + 1 compares each pair once and never a widget with itself.
      for (std::size_t j = i + 1; j < parts.size(); ++j)
        EXPECT_FALSE(parts[i]->geometry().intersects(parts[j]->geometry()))
            << parts[i]->objectName().toStdString() << " overlaps " << parts[j]->objectName().toStdString();
    }
    const QRect sidePicture(static_cast<int>(mouse.imageLeadingSpaceForTabIndex(1)),
                            MousePageView::kPictureTop, MousePageView::kSidePictureSize.width(),
                            MousePageView::kSidePictureSize.height());
    std::vector<QRect> below;
    for (const char* name : {"restoreDefaults", "moreSettings", "learnMore"})
      if (const QWidget* button = view->findChild<QWidget*>(name)) below.push_back(inTab(button));
    for (const QWidget* w : parts) {
      // Pages without a side picture may use that space, so the overlap is checked only where
      // there is a picture.
      if (mouse.sideDeviceImage) {
        EXPECT_FALSE(w->geometry().intersects(sidePicture)) << w->objectName().toStdString() << " under the side picture";
      }
      for (const QRect& button : below) {
        EXPECT_FALSE(w->geometry().intersects(button)) << w->objectName().toStdString() << " over the page's buttons";
      }
    }
    for (QSlider* slider : tab->findChildren<QSlider*>(Qt::FindDirectChildrenOnly)) {
      SCOPED_TRACE(slider->objectName().toStdString());
      ++sliders;
      const auto key = keyOfSlider.find(slider->objectName());
      ASSERT_NE(key, keyOfSlider.end()) << "a slider whose setting the test does not know";
      // A caption is a label that ends left of the slider and whose height spans the slider's
      // middle. For a slider centred at y 50, a label from 40 to 60 matches and one from 60 to 80
      // does not.
      const QLabel* caption = nullptr;
      for (const QLabel* label : tab->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (label->geometry().right() < slider->x() && label->geometry().top() <= slider->geometry().center().y() &&
            label->geometry().bottom() >= slider->geometry().center().y())
          caption = label;
      ASSERT_NE(caption, nullptr) << "no caption on its row";
      EXPECT_FALSE(caption->text().trimmed().isEmpty());
      // The value has to lie within each slider's range, since QSlider clamps what it is given and
      // the comparison with 37 would then fail.
      slider->setValue(37);
      const auto collected = made->getCurrentUISettingsForProfilePath("");
      ASSERT_TRUE(collected.has_value());
      EXPECT_EQ(collected->getInteger(key->second, -1), 37) << key->second << " is not sent with the slider's value";
    }
  }
  // One slider for each class would only equal the count, so this also requires at least one page
  // with more than one, and it fails if the loops found no sliders.
  EXPECT_GT(sliders, mousePageClasses().size()) << "every page has a pointer speed, some more";
}

TEST_F(MousePageSettings, APageBeforeItsFirstReadSendsNothing) {
  // The window makes its pages once its link is made.
  ASSERT_NE(prefpane::testing::linkedProxyOf(loop, *link), nullptr);
  const MousePageClass* pageClass = mousePageClassNamed("XX_B011Controller");
  // This page is made directly and gets neither a view nor a read, so it holds nothing that came
  // from the agent.
  auto unread = pageClass->initWithNibNameModelIdModel("XX_B011", 0xB011, std::make_shared<PrefDeviceModel>(), editorServices());
  ASSERT_NE(unread, nullptr);
  unread->sendCurrentUISettingsToDaemon();
  // Both ways of sending are tried, the direct call and the one a changed control takes, here with
  // no sender.
  dynamic_cast<MouseWithHotspotsBaseController&>(*unread).valueChanged(nullptr);
  EXPECT_TRUE(writes().empty()) << "no dictionary stored over a legacy-path device's settings";
  EXPECT_TRUE(log.has(3, "nothing read: nothing to send"));
}

// A page that builds its view from a packed layout builds it where the layouts it is made with
// carry it; where they lack it, it shows an error in its place and sends nothing.
TEST_F(MousePageSettings, APageWithoutItsPackedLayoutShowsAnErrorAndSendsNothing) {
  const MousePageClass* pageClass = mousePageClassNamed("XX_44094Controller");
  ASSERT_NE(pageClass, nullptr);
  ASSERT_TRUE(pageClass->page().packedNib);
  // The round with the layout has to come first: erasing it is not undone, and an error logged by
  // the other round would still be in the log when its absence is checked.
  for (const bool carried : {true, false}) {
    SCOPED_TRACE(carried ? "the layout carried" : "the layout missing");
    if (!carried) {
      // The erase has to find one entry; a misspelt or absent name would leave the second round
      // testing nothing.
      ASSERT_EQ(packedLayouts.erase("XX_44094"), 1u);
    }
    auto made = pageClass->initWithNibNameModelIdModel("XX_44094", 0x44094, std::make_shared<PrefDeviceModel>(),
                                                       editorServices());
    made->view();
    EXPECT_EQ(made->view()->findChild<QLabel*>("nibErrorLabel") != nullptr, !carried);
    EXPECT_EQ(log.has(0, "ERROR: [XX_44094Controller prepareViewProgrammatically]"), !carried);
    // The page is given a read in both rounds, so an empty result in the second comes from the
    // missing layout and not from settings that were never received.
    made->refreshDeviceSettings(Dictionary{{"trackingSpeed", 5}});
    const auto collected = made->getCurrentUISettingsForProfilePath("");
    ASSERT_EQ(collected.has_value(), carried);
    if (carried) {
      EXPECT_EQ(collected->getInteger("trackingSpeed", -1), 5);
      continue;
    }
    agent->clearCalls();
    made->sendCurrentUISettingsToDaemon();
    dynamic_cast<MouseWithHotspotsBaseController&>(*made).valueChanged(nullptr);
    // Waiting for the agent before looking makes sure that a write still on its way would be
    // counted.
    syncWithAgent();
    EXPECT_TRUE(writes().empty());
  }
}

}  // namespace
}  // namespace prefpane::mousepages::testing
