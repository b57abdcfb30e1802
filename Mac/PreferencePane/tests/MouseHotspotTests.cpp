// The mouse page base with hotspots, with a test page over the fake agent: the hotspots'
// fade-in order, hover labels, the assignment popup (open, choose, Escape, outside click,
// a hotspot click while it is open or closing), speed switches made with a device button,
// the pointer-speed slider ending the alternate speed, whole writes carrying the change,
// and settings-changed notifications read again.

#include <gtest/gtest.h>

#include <QTest>

#include <functional>

#include "Mac/CorvUIControls/tests/PointerEvents.h"
#include "Mac/PreferencePane/Assignment/Popup/AssignmentPopupViewController.h"
#include "Mac/PreferencePane/tests/AssignmentPopupRows.h"
#include "Mac/PreferencePane/Pages/AgentValues.h"
#include "Mac/PreferencePane/Pages/PageFades.h"
#include "Mac/PreferencePane/Pages/QBGestureSync2.h"
#include "Mac/PreferencePane/tests/PageGrabs.h"
#include "Mac/PreferencePane/tests/PaneOnFakeAgent.h"
#include "Mac/PreferencePane/tests/SteppedAnimationDriver.h"
#include "Mac/PreferencePane/tests/TestMousePage.h"
#include "Mac/PreferencePane/tests/NoAgentLink.h"
#include "Platform/desktop/LeftHandedSetting.h"

namespace prefpane::testing {
namespace {

using Call = agent::testing::ServedAgent::RecordedCall;
// These strings have to equal the method names the fake agent records. A misspelt one would make
// callsOf return an empty list, and the checks that expect no write would then pass for the wrong
// reason.
constexpr const char* kWriteWithContext = "setDeviceSettingsUnitIdSettingsForAppPathForSettingsGroupRefreshContext";
constexpr const char* kWriteMerged = "setDeviceSettingsUnitIdSettings";
constexpr const char* kReadForProfile = "getDeviceSettingsUnitIdForAppPathForSettingsGroup";

FixedPageClass testMouseClass{{"TestMousePage", {0x4082, 0xB010}, {3}, 1, {}, testMousePages()}};

// What each hotspot and the swap checkbox showed first, in order, while the chain ran.
std::vector<std::string> appearanceOrder(TestMousePage& page, SteppedAnimationDriver& driver) {
  std::vector<std::string> order;
  // Notes a name the first time its widget is seen, so one that stays visible is listed once.
  // isVisibleTo the parent asks about the widget itself, whatever the state of the windows above
  // it. A null widget is passed over.
  auto note = [&](const std::string& name, const QWidget* w) {
    if (w && w->isVisibleTo(w->parentWidget()) && std::find(order.begin(), order.end(), name) == order.end())
      order.push_back(name);
  };
  // 200 samples 10 ms apart cover 2 seconds of driver time. Four hotspots at 115 ms take 460 ms,
  // so the whole chain fits, and fades starting 115 ms apart fall into different samples. Two
  // widgets appearing within one sample would be listed in tag order, with the swap checkbox last.
  for (int step = 0; step < 200; ++step) {
    for (std::int64_t tag : page.hotspotTags()) note("hotspot " + std::to_string(tag), page.hotspot(tag));
    note("swap", page.swapButtonsOutlet);
    driver.advanceBy(10);
  }
  return order;
}

// The chain is checked with the checkbox wanted, with it not wanted, and with no hotspots at all.
// In the last case the checkbox stays hidden although swapShown is true, because it comes in only
// at the end of a chain of hotspots.
TEST(MouseHotspotsFadeIn, HotspotsAppearInTheirOrderAndTheSwapCheckboxLast) {
  NoAgentLink noAgent;
  struct Case {
    int hotspots;
    bool swapShown;
    std::vector<std::string> order;
  } cases[] = {
      {4, true, {"hotspot 1", "hotspot 2", "hotspot 3", "hotspot 4", "swap"}},
      {3, false, {"hotspot 1", "hotspot 2", "hotspot 3"}},
      {0, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hotspots);
    // Declared before the page, so the page is destroyed first and its animations do not outlive
    // the driver that steps them.
    SteppedAnimationDriver driver;
    TestMousePage page("TestMousePage", 0x4082, std::make_shared<PrefDeviceModel>(), testMouseClass, noAgent.services, c.hotspots);
    // Set before view() is called, so the page is built and slid in with the case's choice already
    // made.
    page.swapCheckboxShown = c.swapShown;
    QWidget* view = page.view();
    // Showing a parent also shows the children that were not explicitly hidden. Checking after
    // show() therefore proves that the page hid its hotspots and checkbox itself.
    view->show();
    for (std::int64_t tag : page.hotspotTags()) EXPECT_TRUE(page.hotspot(tag)->isHidden()) << "hidden from the start";
    EXPECT_TRUE(page.swapButtonsOutlet->isHidden());
    page.viewDidSlideOnScreen();
    EXPECT_EQ(appearanceOrder(page, driver), c.order);
    for (std::int64_t tag : page.hotspotTags()) EXPECT_DOUBLE_EQ(PageFades::opacity(page.hotspot(tag)), 1.0);

    // Nothing is advanced between this call and the checks, so leaving has to hide the widgets at
    // once and not by a fade.
    page.viewDidSlideOffScreen();
    for (std::int64_t tag : page.hotspotTags()) EXPECT_TRUE(page.hotspot(tag)->isHidden());
    EXPECT_TRUE(page.swapButtonsOutlet->isHidden());
  }
}

TEST(MouseHotspotsFadeIn, EachHotspotTakes115Milliseconds) {
  NoAgentLink noAgent;
  SteppedAnimationDriver driver;
  TestMousePage page("TestMousePage", 0x4082, std::make_shared<PrefDeviceModel>(), testMouseClass, noAgent.services, 2);
  page.view()->show();
  page.viewDidSlideOnScreen();
  // The zero step lets the first fade begin before time is counted. After 114 ms hotspot 1 is
  // still short of full opacity and hotspot 2 is hidden; the 115th millisecond ends the first fade
  // and starts the second.
  driver.advanceBy(0);
  driver.advanceBy(114);
  EXPECT_LT(PageFades::opacity(page.hotspot(1)), 1.0);
  EXPECT_TRUE(page.hotspot(2)->isHidden());
  driver.advanceBy(1);
  EXPECT_DOUBLE_EQ(PageFades::opacity(page.hotspot(1)), 1.0);
  EXPECT_FALSE(page.hotspot(2)->isHidden()) << "the next one starts as the first ends";
}

TEST(MouseHotspotsFadeIn, APageGoneDuringTheChainEndsIt) {
  NoAgentLink noAgent;
  SteppedAnimationDriver driver;
  // Held by pointer so that the test can destroy the page while the driver lives on.
  auto page = std::make_unique<TestMousePage>("TestMousePage", 0x4082, std::make_shared<PrefDeviceModel>(),
                                              testMouseClass, noAgent.services, 4);
  page->view()->show();
  page->viewDidSlideOnScreen();
  driver.advanceBy(50);
  // 50 ms is inside the first hotspot's 115 ms fade, so three more hotspots are still to come.
  // Settling the driver afterwards would run any step still bound to the deleted page; the test
  // passes by getting through that without a crash.
  page.reset();
  driver.settle();
  SUCCEED() << "no step ran on the page that is gone";
}

TEST(MouseHotspotsPicture, TheLargePictureIsHiddenWhereItLiesOnTheSidePicture) {
  NoAgentLink noAgent;
  // Puts the large picture on the side picture's rectangle while the view is being loaded, so the
  // page meets the overlap as if its layout had been made that way. The plain TestMousePage below,
  // with its own layout, is the opposite case.
  class OnePicture final : public TestMousePage {
   public:
    using TestMousePage::TestMousePage;

   protected:
    QWidget* loadNib() override {
      QWidget* view = TestMousePage::loadNib();
      deviceImage->setParent(view);
      deviceImage->setGeometry(sideDeviceImage->geometry());
      return view;
    }
  };
  OnePicture one("TestMousePage", 0x4082, std::make_shared<PrefDeviceModel>(), testMouseClass, noAgent.services);
  one.view();
  EXPECT_TRUE(one.deviceImage->isHidden());
  TestMousePage two("TestMousePage", 0x4082, std::make_shared<PrefDeviceModel>(), testMouseClass, noAgent.services);
  two.view();
  EXPECT_FALSE(two.deviceImage->isHidden());
}

// Fixture with a pane window open on a fake mouse, 0x4082, served by the fake agent. Tests act on
// the page as a user would, or hand the pane a notification, then compare the page's state with
// the calls the agent recorded.
class MousePage : public PaneOnFakeAgent {
 protected:
  void SetUp() override {
    PaneOnFakeAgent::SetUp();
    // A skip in the base SetUp returns from that function alone, so it has to be asked for here;
    // otherwise the rest would run without the agent.
    if (IsSkipped()) return;
    // The page class, the clock and the swap setting are handed over before openWindow, so they
    // are in place when the window and its page are made.
    pages.registerViewControllerForPid(testMouseClass, 0x4082);
    windowClock = clock;
    buttonSwap = swap;
    startAgent();
    agent::testing::FakeDeviceObject device = mouse;
    addDevice(device);
    // Tests rely on these values: control 0x50 has task 58, 0x51 has task 10 with three tasks to
    // choose from, 0x52 has task 500, and the speed is 40. Changing one changes expected results
    // further down.
    seed(plist::Dictionary{
        {"controlIDPreferences",
         plist::Value::dict({{"0x50", plist::Value::dict({{"currentAssignment", 58}})},
                             {"0x51", plist::Value::dict({{"currentAssignment", 10}, {"assignments", offeredTasks()}})},
                             {"0x52", plist::Value::dict({{"currentAssignment", 500}})}})},
        {"trackingSpeed", 40}});
    openWindow();
    // The pane waits this long before its first agent call, so loop time is moved past the delay
    // and the loop is then turned until the mouse's page is current. If that fails, the assertion
    // ends SetUp and the test body is not run.
    loop.advance(PrefsPane::kFirstAgentCallDelay);
    ASSERT_TRUE(turnUntil([&] { return pane->currentPageId() == 0x4082; }));
    // The cast holds because testMouseClass, registered above for 0x4082, makes TestMousePage
    // objects. The pane owns the page; this pointer is borrowed.
    page = static_cast<TestMousePage*>(pane->currentViewController());
    page->view()->resize(kTestPageWidth, kTestPageHeight);
    page->view()->show();
    page->refreshDeviceSettings();
    // Finishes the fade-in, so tests start with the hotspots fully shown. The recorded calls are
    // cleared last, which leaves the opening traffic out of every test's counts.
    driver.settle();
    agent->clearCalls();
  }
  void TearDown() override {
    // Dropped before the base class takes down the pane that owns the page, so no dangling pointer
    // is left.
    page = nullptr;
    PaneOnFakeAgent::TearDown();
  }
  void seed(const plist::Dictionary& settings) {
    // Writes straight into the agent's store, on the agent's own loop. The page is not told by
    // this function, so tests that need it to have the values follow up with refreshDeviceSettings
    // or a notice.
    agent->onLoop([&] { agent->rig().api->setDeviceSettingsUnitIdSettings(0x4082, mouse.unit, settings); });
  }
  std::vector<Call> callsOf(const char* method) {
    // Waits for the agent to catch up first, so that calls already sent are in the record. Without
    // this, a check that nothing was written could pass too early.
    syncWithAgent();
    return agent->recordedCalls(method);
  }
  // The last whole dictionary the page wrote.
  plist::Dictionary lastWrite() {
    const auto writes = callsOf(kWriteWithContext);
    // The dictionary is the third argument, after product and unit. With no write, or one of
    // another shape, an empty dictionary is returned, so a later lookup gives its default and the
    // expectation fails instead of crashing.
    if (writes.empty() || writes.back().arguments.size() < 3) return {};
    const plist::Dictionary* d = writes.back().arguments[2].asDict();
    return d ? *d : plist::Dictionary();
  }
  // Returns -1 when the control list, the control or its assignment is missing, which keeps "not
  // there" apart from any task number used here.
  static std::int64_t assignmentIn(const plist::Dictionary& settings, const char* control) {
    const plist::Dictionary* controls = settings.getDict("controlIDPreferences");
    const plist::Dictionary* entry = controls ? controls->getDict(control) : nullptr;
    return entry ? entry->getInteger("currentAssignment", -1) : -1;
  }
  // A click as the user makes it, a second after the last (hotspots and popups guard
  // against clicks in quick succession).
  void click(QWidget* widget, QPoint at) {
    clock->advance(std::chrono::seconds(1));
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    // Lets animations started by the click take their first step without any time passing, so
    // tests can count milliseconds from here.
    driver.advanceBy(0);
  }
  void clickHotspot(std::int64_t tag) {
    click(page->hotspot(tag), QPoint(TestMousePage::kHotspotSize / 2, TestMousePage::kHotspotSize / 2));
  }
  assignment::AssignmentPopupViewController* popup() const {
    // Null when no popup is set, and also when the controller is of another type. Tests take null
    // to mean that the popup is closed and gone.
    return dynamic_cast<assignment::AssignmentPopupViewController*>(page->assignmentPopupViewController());
  }
  // What control 0x51 offers: Calculator as its default, then the middle button and Forward.
  static plist::Value offeredTasks() {
    // The keys are task numbers in hex: 0x0a is 10, 0x3a is 58 and 0x3d is 61. The default comes
    // first and the others follow by recommendedPriority, so the popup is expected to list 10, 58,
    // 61.
    return plist::Value::dict({{"0x0a", plist::Value::dict({{"default", true}})},
                               {"0x3a", plist::Value::dict({{"recommendedPriority", 1}})},
                               {"0x3d", plist::Value::dict({{"recommendedPriority", 2}})}});
  }
  void tell(const plist::Dictionary& info) {
    // Hands the notification directly to the pane, not by way of the agent, so its effect can be
    // checked as soon as this returns.
    pane->dataFromDaemon(info);
    driver.advanceBy(0);
  }
  // Builds a notification addressed to this fixture's mouse. Tests send type 6 for a speed switch
  // and type 7 for changed settings; to address another device they overwrite a field afterwards.
  plist::Dictionary notice(std::int64_t type, plist::Dictionary data) const {
    return plist::Dictionary{{"notificationType", type}, {"productId", plist::Value(0x4082u)},
                             {"unitId", plist::Value(mouse.unit)}, {"extendedModelId", plist::Value(1u)},
                             {"data", plist::Value(std::move(data))}};
  }

  agent::testing::FakeDeviceObject mouse = fakeMouse(0x4082, "Test Mouse");
  // Shared with the window, so advancing it in click() also moves the time by which hotspots and
  // popups judge quick clicks.
  std::shared_ptr<corv::ui::ManualUIClock> clock = std::make_shared<corv::ui::ManualUIClock>();
  // Shared in the same way, so a test can change the desktop's setting while the page is open.
  std::shared_ptr<FixedLeftHandedSetting> swap = std::make_shared<FixedLeftHandedSetting>();
  SteppedAnimationDriver driver;
  TestMousePage* page = nullptr;
};

TEST_F(MousePage, TheWindowShowingThePageFadesItsHotspotsInAndLeavingItHidesThem) {
  for (std::int64_t tag : page->hotspotTags()) EXPECT_FALSE(page->hotspot(tag)->isHidden()) << tag;
  EXPECT_FALSE(page->swapButtonsOutlet->isHidden());
  // Hiding is checked with no driver step in between, while coming back needs the driver to
  // settle. The same page pointer is used throughout, so the pane has to keep the page object
  // while another page is shown.
  pane->changeViewController(kNoDevicesConnectedViewPid);
  for (std::int64_t tag : page->hotspotTags()) EXPECT_TRUE(page->hotspot(tag)->isHidden()) << tag;
  EXPECT_TRUE(page->swapButtonsOutlet->isHidden());
  pane->changeViewController(0x4082);
  driver.settle();
  for (std::int64_t tag : page->hotspotTags()) EXPECT_FALSE(page->hotspot(tag)->isHidden()) << tag;
}

TEST_F(MousePage, PointingAtAHotspotShowsTheControlsAssignment) {
  // Hotspot 2 stands for control 0x51, whose seeded task is 10. The label's text is found by going
  // from tag to control to current assignment.
  sendEnter(page->hotspot(2), {18, 18});
  driver.advanceBy(0);
  QLabel* label = page->labelTextFieldForHotspotTag(2);
  EXPECT_TRUE(label->isVisibleTo(label->parentWidget()));
  EXPECT_EQ(label->text().toStdString(), "Calculator") << "control 0x51, task 10, named by its key";
  EXPECT_EQ(page->currentlyHoveredHotspot, page->hotspot(2));
  sendLeave(page->hotspot(2));
  driver.advanceBy(0);
  EXPECT_FALSE(label->isVisibleTo(label->parentWidget()));
  EXPECT_EQ(page->currentlyHoveredHotspot, nullptr);
}

TEST_F(MousePage, AClickOpensThePopupWhoseChoiceTheAgentStores) {
  clickHotspot(2);
  ASSERT_NE(popup(), nullptr);
  EXPECT_EQ(popup()->controlId(), assignment::AssignmentPopupViewController::ControlId(0x51));
  EXPECT_EQ(popup()->nibName(), "AssignmentPopupView");
  CorvaneRectangularPopupView* view = popup()->view();
  EXPECT_EQ(view->parentWidget(), page->firstTabView());
  // The popup starts at the label's x unless it would then come too near the right edge. For
  // example, on a page 600 wide a popup 200 wide may start at 389 at most, since 600 - 200 - 11 =
  // 389.
  const int keptInside = page->firstTabView()->width() - popup()->preferredViewSize().width() - 11;
  EXPECT_EQ(view->pos(), QPoint(std::min(page->labelTextFieldForHotspotTag(2)->x(), keptInside), 16))
      << "at the label, 11 points inside the page's right edge";
  EXPECT_TRUE(view->isVisibleTo(page->firstTabView()));
  EXPECT_TRUE(page->uiIsDisabled());
  for (std::int64_t tag : page->hotspotTags()) EXPECT_FALSE(page->hotspot(tag)->hoverable()) << tag;
  EXPECT_FALSE(page->swapButtonsOutlet->isEnabled());
  EXPECT_EQ(page->currentlySelectedHotspot, page->hotspot(2));

  // The pointer enters another hotspot while the popup is open. Hotspots are not hoverable then,
  // so no label may come up beside the popup.
  sendEnter(page->hotspot(3), {18, 18});
  driver.advanceBy(0);
  EXPECT_FALSE(page->labelTextFieldForHotspotTag(3)->isVisibleTo(page->firstTabView())) << "no labels while open";

  // Lets the popup finish opening before its rows are looked up and clicked.
  driver.settle();
  EXPECT_EQ(listedTasks(popup()), (std::vector<std::int64_t>{10, 58, 61}));
  EXPECT_EQ(popup()->currentAssignmentText()->text().toStdString(), "Calculator");
  QWidget* forward = rowOfTask(popup(), 61);
  ASSERT_NE(forward, nullptr);
  click(forward, QPoint(6, forward->height() / 2));
  // Choosing task 61 for 0x51 has to leave 0x50 and the speed in the same write, because the page
  // sends its whole dictionary and not just the changed entry.
  const plist::Dictionary written = lastWrite();
  EXPECT_EQ(assignmentIn(written, "0x51"), 61) << plist::Value(written).describe();
  EXPECT_EQ(assignmentIn(written, "0x50"), 58) << "the whole dictionary";
  EXPECT_EQ(written.getInteger("trackingSpeed"), 40);
  plist::Dictionary stored;
  // Reads the settings back from the agent's store, which shows that the choice was kept there and
  // not merely sent.
  agent->onLoop([&] {
    stored = agent->rig().api->getDeviceSettingsUnitIdForAppPathForSettingsGroup(0x4082, mouse.unit, "", "");
  });
  EXPECT_EQ(assignmentIn(stored, "0x51"), 61);
}

TEST_F(MousePage, EscapeClosesThePopupWithAFadeAndLeavesNothingSelected) {
  clickHotspot(1);
  ASSERT_NE(popup(), nullptr);
  // A QPointer turns null when its widget is deleted, so the test can later prove that the view
  // was destroyed and not just hidden.
  QPointer<CorvaneRectangularPopupView> view = popup()->view();
  QTest::keyClick(view, Qt::Key_Escape);
  driver.advanceBy(0);
  // The selection goes as soon as Escape is handled, but the popup stays set and the page stays
  // disabled until the fade ends. At 249 ms both still hold; one more millisecond makes 250, and
  // the page is usable again.
  EXPECT_EQ(page->currentlySelectedHotspot, nullptr);
  EXPECT_FALSE(page->hotspot(1)->selected());
  ASSERT_NE(popup(), nullptr) << "set during its 0.25 s fade";
  driver.advanceBy(249);
  EXPECT_NE(popup(), nullptr);
  EXPECT_TRUE(page->uiIsDisabled());
  driver.advanceBy(1);
  EXPECT_EQ(popup(), nullptr);
  EXPECT_TRUE(view.isNull()) << "its view is gone";
  EXPECT_FALSE(page->uiIsDisabled());
  for (std::int64_t tag : page->hotspotTags()) EXPECT_TRUE(page->hotspot(tag)->hoverable()) << tag;
  EXPECT_TRUE(page->swapButtonsOutlet->isEnabled());
  EXPECT_TRUE(callsOf(kWriteWithContext).empty()) << "closing writes nothing";
}

TEST_F(MousePage, AClickOutsideClosesThePopupLikeEscape) {
  clickHotspot(1);
  ASSERT_NE(popup(), nullptr);
  // The click lands on the page's own view and not on the popup. The popup then fades as it does
  // after Escape, and settling for 300 outlasts the 250 ms fade.
  click(page->view(), QPoint(10, 500));
  driver.settle(300);
  EXPECT_EQ(popup(), nullptr);
  EXPECT_FALSE(page->uiIsDisabled());
  EXPECT_EQ(page->currentlySelectedHotspot, nullptr);
}

// Both passes expect the same result: the click on hotspot 3 removes the popup without a fade,
// selects hotspot 3 and shows its label, but opens nothing. It takes a further click to open the
// next popup.
TEST_F(MousePage, AHotspotClickWhileThePopupIsOpenOrClosingDropsItAtOnce) {
  for (bool closing : {false, true}) {
    SCOPED_TRACE(closing ? "closing" : "open");
    clickHotspot(1);
    ASSERT_NE(popup(), nullptr);
    QPointer<CorvaneRectangularPopupView> view = popup()->view();
    if (closing) {
      QTest::keyClick(view, Qt::Key_Escape);
      // Stops 100 ms into the 250 ms fade, so the popup is still set although it is already
      // closing.
      driver.advanceBy(100);
    }
    sendEnter(page->hotspot(3), {18, 18});
    clickHotspot(3);
    EXPECT_EQ(popup(), nullptr) << "gone at once";
    EXPECT_TRUE(view.isNull());
    EXPECT_EQ(page->currentlySelectedHotspot, page->hotspot(3));
    EXPECT_TRUE(page->labelTextFieldForHotspotTag(3)->isVisibleTo(page->firstTabView()));
    EXPECT_FALSE(page->uiIsDisabled());
    // Runs past the time the interrupted fade would have ended, so a late end-of-fade step would
    // show up as a popup or a disabled page.
    driver.settle(400);
    EXPECT_EQ(popup(), nullptr) << "no popup opens from that click";
    EXPECT_FALSE(page->uiIsDisabled());
    // Takes the pointer away and clears the selection, so the second pass starts from the same
    // state as the first.
    sendLeave(page->hotspot(3));
    page->clearSelectedHotspot();
  }
  clickHotspot(2);
  EXPECT_NE(popup(), nullptr) << "the next click opens one";
}

// Each case reports speed 75 while the page has 40. For the page's own profile and group, toggle 0
// puts 75 into trackingSpeed, and toggle 1 keeps 40 and stores 75 as the custom speed of the
// control's task. With another application, another group or task 500, neither speed changes.
TEST_F(MousePage, ADeviceButtonsSpeedSwitchUpdatesTheSpeedOrTheControlsCustomSpeed) {
  struct Case {
    const char* name;
    std::int64_t toggle;
    std::int64_t control;
    const char* application;
    const char* group;
    std::int64_t trackingSpeed;        // afterwards in the page's settings
    std::optional<std::int64_t> custom;  // the control's custom speed for its task
  } cases[] = {
      {"back to the master speed", 0, 0x51, "", "", 75, std::nullopt},
      {"a custom speed", 1, 0x51, "", "", 40, 75},
      {"another application", 1, 0x51, "/usr/bin/gimp", "", 40, std::nullopt},
      {"another application, master", 0, 0x51, "/usr/bin/gimp", "", 40, std::nullopt},
      {"another group", 1, 0x51, "", "Fn", 40, std::nullopt},
      {"through the gesture button (task 500)", 1, 0x52, "", "", 40, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reads the agent's values again, which drops what the previous case changed in the page's
    // copy. The slider is put back to 40 as well, so a 75 seen later comes from the current case.
    page->refreshDeviceSettings();
    page->trackingSpeedOutlet->setValue(40);
    tell(notice(6, plist::Dictionary{{"controlID", c.control},
                                     {"DPISwitchToggle", c.toggle},
                                     {"trackingSpeed", 75},
                                     {"currentActiveApplicationPath", c.application},
                                     {"currentSettingsGroup", c.group}}));
    const plist::Dictionary& prefs = page->dictPreferences;
    // Which control switched last, and to which state, is noted in all cases, even when the speed
    // itself belongs to another application or group.
    EXPECT_EQ(prefs.getInteger("DPISwitchToggle", -1), c.toggle);
    EXPECT_EQ(prefs.getInteger("DPILastSwitchControlID"), c.control);
    EXPECT_EQ(prefs.getString("DPILastSwitchDirection"), "none");
    EXPECT_EQ(prefs.getInteger("trackingSpeed"), c.trackingSpeed);
    EXPECT_EQ(page->trackingSpeedOutlet->value(), c.trackingSpeed);
    const plist::Dictionary* entry = page->controlEntry(c.control);
    ASSERT_NE(entry, nullptr);
    const plist::Dictionary* data = entry->getDict("assignmentData");
    const std::int64_t task = entry->getInteger("currentAssignment");
    // Custom speeds lie under the control's assignmentData, keyed by task. For 0x51 with task 10
    // the lookup ends at the entry for that task, whose "custom" is 75 in the second case.
    const plist::Dictionary* taskData = data ? data->getDict(agentvalues::controlKey(task)) : nullptr;
    if (c.custom) {
      ASSERT_NE(taskData, nullptr);
      EXPECT_EQ(taskData->getInteger("custom"), *c.custom);
    } else {
      EXPECT_TRUE(!taskData || !taskData->contains("custom"));
    }
  }
}

// Covers empty data, a control ID given as text, a toggle given as text and a missing speed, then
// a notification whose data is not a dictionary. Comparing whole dictionaries also catches a
// half-applied switch, such as a toggle stored without its speed.
TEST_F(MousePage, MalformedSpeedSwitchesChangeNothing) {
  const plist::Dictionary before = page->dictPreferences;
  const plist::Dictionary cases[] = {
      {},
      {{"controlID", "0x51"}, {"DPISwitchToggle", 1}, {"trackingSpeed", 75}},
      {{"controlID", 0x51}, {"DPISwitchToggle", "1"}, {"trackingSpeed", 75}},
      {{"controlID", 0x51}, {"DPISwitchToggle", 0}},
  };
  for (const plist::Dictionary& data : cases) tell(notice(6, data));
  tell(plist::Dictionary{{"notificationType", 6}, {"productId", plist::Value(0x4082u)}, {"data", "text"}});
  EXPECT_EQ(page->dictPreferences, before);
}

TEST_F(MousePage, MovingTheSpeedSliderEndsTheAlternateSpeedAndWritesTheNewSpeed) {
  for (bool alternate : {true, false}) {
    SCOPED_TRACE(alternate);
    // Sets just this key in the agent, leaving the other seeded settings alone. The refresh then
    // brings it into the page, and the calls are cleared so that what is counted comes from the
    // slider.
    seed(plist::Dictionary{{"DPISwitchToggle", alternate ? 1 : 0}});
    page->refreshDeviceSettings();
    agent->clearCalls();
    QTest::keyClick(page->trackingSpeedOutlet, Qt::Key_Right);
    driver.advanceBy(0);
    // The expected speed is read from the slider, so the test does not depend on how far one key
    // press moves it.
    const int speed = page->trackingSpeedOutlet->value();
    const plist::Dictionary written = lastWrite();
    EXPECT_EQ(written.getInteger("trackingSpeed"), speed) << "the whole write carries the new speed";
    EXPECT_EQ(written.getInteger("DPISwitchToggle", -1), 0);
    // The separate reset is sent only if the alternate speed was on. The whole write has the
    // toggle at 0 in both passes, so without this check a needless reset would go unnoticed.
    const auto resets = callsOf(kWriteMerged);
    if (alternate) {
      ASSERT_EQ(resets.size(), 1u);
      EXPECT_EQ(resets[0].arguments,
                (std::vector<plist::Value>{plist::Value(0x4082u), plist::Value(0u),
                                           plist::Value(plist::Dictionary{{"DPISwitchToggle", 0}})}))
          << "one key, unit 0: the agent keeps it per product";
    } else {
      EXPECT_TRUE(resets.empty());
    }
    EXPECT_EQ(callsOf("convertedSpeedForModelIdUnitId").size(), 1u);
    const auto checks = callsOf("checkAccessibility");
    ASSERT_FALSE(checks.empty());
    EXPECT_EQ(checks.back().arguments, (std::vector<plist::Value>{plist::Value(4)})) << "after the settings went";
  }
}

TEST_F(MousePage, AWheelChangeIsInTheWriteItCauses) {
  QTest::keyClick(page->scrollingSpeedOutlet, Qt::Key_Right);
  driver.advanceBy(0);
  ASSERT_GT(page->scrollingSpeedOutlet->value(), 0);
  // The default of -1 cannot equal a slider value above 0, so a write without the new wheel speed
  // fails here.
  EXPECT_EQ(lastWrite().getInteger("scrollingSpeed", -1), page->scrollingSpeedOutlet->value());
}

TEST_F(MousePage, TheSwapCheckboxAgainstTheDesktopsSetting) {
  auto* box = static_cast<CorvaneCheckboxView*>(page->swapButtonsOutlet.data());
  struct Case {
    bool checked;
    bool desktopSwaps;
    std::int64_t value;
  } cases[] = {{false, false, 5}, {true, true, 5}, {true, false, 4}, {false, true, 4}};
  for (const Case& c : cases) {
    box->setState(c.checked ? CorvaneCheckboxView::On : CorvaneCheckboxView::Off);
    swap->set(c.desktopSwaps);
    EXPECT_EQ(page->secondaryClickValue(), c.value) << c.checked << c.desktopSwaps;
    page->swapButtonsCheckboxToggled(box);
    // The swapped picture follows the checkbox alone. With both settings on the value is 5, as
    // when both are off, yet the picture is shown.
    EXPECT_EQ(page->buttonSwappedImage->isVisibleTo(page->firstTabView()), c.checked);
    EXPECT_EQ(lastWrite().getInteger("secondaryClickValue"), c.value);
  }
}

TEST_F(MousePage, ASettingsChangeForThePageIsReadAgainAfterAnOpenPopupCloses) {
  seed(plist::Dictionary{{"specialKeyGestures", plist::Value::dict({{"a", 1}})}, {"trackingSpeed", 66}});
  const int before = page->reads;
  // The notice names only the gestures, while the agent already holds speed 66. Finding 66 in the
  // page proves that it read everything again instead of merging the keys it was told.
  tell(notice(7, plist::Dictionary{{"specialKeyGestures", plist::Value::dict({{"a", 1}})}}));
  EXPECT_EQ(page->reads, before + 1);
  EXPECT_EQ(page->dictPreferences.getInteger("trackingSpeed"), 66) << "the agent's values, not only the keys told";

  tell(notice(7, plist::Dictionary{{"travexDiscovery", "progress"}, {"travexDiscoveredHostsCount", 1}}));
  EXPECT_EQ(page->reads, before + 1) << "a discovery report reads nothing";
  plist::Dictionary otherUnit = notice(7, plist::Dictionary{{"trackingSpeed", 1}});
  otherUnit.set("unitId", plist::Value(mouse.unit + 1));
  tell(otherUnit);
  EXPECT_EQ(page->reads, before + 1) << "another unit's change";

  clickHotspot(1);
  ASSERT_NE(popup(), nullptr);
  // A read now would replace the dictionary the popup is working on, so it is put off and not
  // dropped. The count stays at before + 1 until the popup has closed, then rises by exactly one.
  tell(notice(7, plist::Dictionary{{"trackingSpeed", 66}}));
  EXPECT_EQ(page->reads, before + 1) << "not while the popup edits the dictionary";
  QTest::keyClick(popup()->view(), Qt::Key_Escape);
  driver.settle(300);
  EXPECT_EQ(popup(), nullptr);
  EXPECT_EQ(page->reads, before + 2);
}

TEST_F(MousePage, TabsAndSlidesAskTheAgentsChecks) {
  page->prepareInitialTabAtIndex(0);
  page->clickOnButtonRow(1);
  driver.settle();
  page->clickOnButtonRow(2);
  driver.settle();
  page->clickOnButtonRow(0);
  driver.settle();
  std::vector<plist::Value> occasions;
  // Collects the first argument of each check in the order sent. One preparation and three tab
  // clicks are expected to give three checks in all.
  for (const Call& call : callsOf("checkAccessibility")) occasions.push_back(call.arguments.at(0));
  EXPECT_EQ(occasions, (std::vector<plist::Value>{plist::Value(2), plist::Value(3), plist::Value(2)}));

  // Built by hand because the fixture registers the page class for 0x4082 only. It shares the pane
  // as its shell, which is where it finds the active device.
  TestMousePage b010("TestMousePage", 0xB010, std::make_shared<PrefDeviceModel>(), testMouseClass, editorServices());
  b010.setShell(pane.get());
  b010.view();
  ASSERT_NE(pane->findDeviceByPid(0x4082), nullptr);
  pane->setActiveDevice(pane->findDeviceByPid(0x4082));
  // Cleared right before the slide, so the single check expected below can come only from this
  // page.
  agent->clearCalls();
  b010.viewDidSlideOnScreen();
  const auto checks = callsOf("checkPackageUpdateForDeviceIdForExtendedModelId");
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_EQ(checks[0].arguments, (std::vector<plist::Value>{plist::Value(0xB011u), plist::Value(1u)}))
      << "0xB010 asks under 0xB011, with the active device's variant";
}

// Going from tab 1 to tab 2 must leave the picture faded out; only tab 0 brings it back. Opacity
// is compared because the picture fades.
TEST_F(MousePage, TheLargePictureFadesOutLeavingTabZeroAndInComingBack) {
  page->clickOnButtonRow(1);
  driver.settle();
  EXPECT_DOUBLE_EQ(PageFades::opacity(page->deviceImage), 0.0);
  page->clickOnButtonRow(2);
  driver.settle();
  EXPECT_DOUBLE_EQ(PageFades::opacity(page->deviceImage), 0.0);
  page->clickOnButtonRow(0);
  driver.settle();
  EXPECT_DOUBLE_EQ(PageFades::opacity(page->deviceImage), 1.0);
}

// The checkbox is enabled only when all applications are selected and no popup is open. The two
// conditions are kept apart: closing a popup does not enable it under an application's profile,
// and choosing all applications during a popup takes effect once the popup closes.
TEST_F(MousePage, TheSwapCheckboxIsForAllApplicationsOnlyAndComesBackAsItWasAfterAPopup) {
  struct Step {
    const char* what;
    std::function<void()> act;
    bool enabled;
  } steps[] = {
      {"an application's profile", [&] { page->userSelectedAllAplicationsOrSpecificProfile(false); }, false},
      {"a popup opens", [&] { page->setBackgroundUIElementsEnabled(false); }, false},
      {"the popup closes", [&] { page->setBackgroundUIElementsEnabled(true); }, false},
      {"all applications", [&] { page->userSelectedAllAplicationsOrSpecificProfile(true); }, true},
      {"a popup opens", [&] { page->setBackgroundUIElementsEnabled(false); }, false},
      {"all applications while it is open", [&] { page->userSelectedAllAplicationsOrSpecificProfile(true); }, false},
      {"the popup closes", [&] { page->setBackgroundUIElementsEnabled(true); }, true},
  };
  // The steps run on one page without a reset, so each starts from the state the one before left.
  // Reordering them changes the expected results.
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(page->swapButtonsOutlet->isEnabled(), step.enabled) << step.what;
  }
}

TEST_F(MousePage, AGrabShowsThePageWithItsPopup) {
  clickHotspot(2);
  // Ends the test if the popup did not open, since a picture of the bare page would say nothing
  // about it.
  ASSERT_NE(popup(), nullptr);
  EXPECT_GT(savePageGrab(page->view(), "mouse-page-with-popup"), 1u);
}

}  // namespace
}  // namespace prefpane::testing
