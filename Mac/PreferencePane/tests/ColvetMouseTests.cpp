// The linked-pair mouse base over the fake agent: the group buttons only with a linked
// keyboard in the window, the Fn group entered by its button (the information once, the
// first click recorded in the global settings), the cluster's fades with the tabs, and the
// background controls while the mouse is on a USB cable.

#include <gtest/gtest.h>

#include <QTest>

#include "Mac/CorvUIControls/QBStyleSheet.h"
#include "Mac/PreferencePane/Pages/PMouseSharedBaseControllerWithColvet.h"
#include "Mac/PreferencePane/Pages/PageFades.h"
#include "Mac/PreferencePane/tests/PaneOnFakeAgent.h"
#include "Mac/PreferencePane/tests/SteppedAnimationDriver.h"
#include "Mac/PreferencePane/tests/TestPageViews.h"

namespace prefpane::testing {
namespace {

// Runs a test page, built on the linked-pair base class, inside the window and against an agent on
// its own loop. The fixture's open call puts the mouse and, if asked, the keyboard on the agent,
// makes the window and waits until the page is current; the tests then click or call the page.
// Results are read from the page's widgets, from the agent's stored settings and from a recorder
// that takes the place of the real presentation. Because agent and window work apart, tests wait
// for a condition instead of expecting it at once.
constexpr std::uint32_t kColvetMouse = 0x6B015;
constexpr std::uint32_t kColvetKeyboard = 0x6B33B;
constexpr std::int32_t kUsbBus = 3;

class TestColvetMousePage final : public PMouseSharedBaseControllerWithColvet {
 public:
  using PMouseSharedBaseControllerWithColvet::PMouseSharedBaseControllerWithColvet;
  // Counts the reads of settings, which is how a test sees that a group was really switched. The
  // settings are stored in the page before the base class handles them.
  void setAllPreferencesForProfilePath(const plist::Dictionary& settings, const std::string& path) override {
    ++reads;
    dictPreferences = settings;
    PMouseSharedBaseControllerWithColvet::setAllPreferencesForProfilePath(settings, path);
  }
  int reads = 0;

 protected:
  // Builds in code the widgets the base class works with. The nesting matters: both group buttons
  // sit in defaultFnButtons, so hiding that hides the pair, while the information button is beside
  // it in the cluster and the arrows are on the page itself, outside the cluster's fades.
  QWidget* loadPageNib() override {
    QWidget* view = makeTabbedPageView(*this, "TestColvetMousePage", 3);
    PViewOutlet = new PView(agentLink(), editorServices().resources, tabViewOutlet->widget(2));
    colvetButtonCluster = new QWidget(view);
    defaultFnButtons = new RMSkinnedView(colvetButtonCluster);
    defaultGroupButtonOutlet = new CorvaneRoundedButtonView(kOtherStyleSheet, defaultFnButtons);
    fnGroupButtonOutlet = new CorvaneRoundedButtonView(kOtherStyleSheet, defaultFnButtons);
    infoButtonOutlet = new CorvaneRoundedButtonView(kOtherStyleSheet, colvetButtonCluster);
    upArrowButtonOutlet = new CorvaneImageHotspotView(std::nullopt, view);
    downArrowButtonOutlet = new CorvaneImageHotspotView(std::nullopt, view);
    leftArrowButtonOutlet = new CorvaneImageHotspotView(std::nullopt, view);
    rightArrowButtonOutlet = new CorvaneImageHotspotView(std::nullopt, view);
    return view;
  }
};

FixedPageClass colvetMouseClass{{"TestColvetMousePage", {kColvetMouse}, {3}, 1, {},
                                 [](const std::string& nib, std::uint32_t id, std::shared_ptr<PrefDeviceModel> model,
                                    const ControllerClass& c, const EditorServices& services) -> std::unique_ptr<DeviceViewController> {
                                   // Makes the test's own page type for this id, which is what
                                   // lets the fixture cast the current page to it.
                                   return std::make_unique<TestColvetMousePage>(nib, id, std::move(model), c, services);
                                 }}};

FixedPageClass keyboardClass{{"KeyboardPage", {kColvetKeyboard}, {}, 1, {}, {}}};

class ColvetMouse : public PaneOnFakeAgent {
 protected:
  // Brings the window to the mouse's page with the default group selected. The page classes are
  // registered and the devices added before the window is made. The default bus of 2 differs from
  // kUsbBus, so a test has to ask for the cable.
  void open(bool keyboardPresent, std::int32_t mouseBus = 2) {
    pages.registerViewControllerForPid(colvetMouseClass, kColvetMouse);
    pages.registerViewControllerForPid(keyboardClass, kColvetKeyboard);
    startAgent();
    live = std::make_shared<agent::testing::FakeDeviceObject>(fakeMouse(kColvetMouse, "Pair Mouse"));
    live->bus = mouseBus;
    live->mergesWrites = true;
    // The agent's devices are changed on its own loop, not from the test's thread of work.
    agent->onLoop([&] {
      agent->rig().devices.servedModelIds.insert(kColvetMouse);
      agent->rig().api->addDevice(*live);
      agent->rig().devices.liveDevices.push_back(live);
    });
    if (keyboardPresent) {
      keyboard = fakeMouse(kColvetKeyboard, "Pair Keys");
      keyboard.identity = agent::testing::FakeDeviceObject::TypeAndName{0, "Pair Keys"};
      addDevice(keyboard);
    }
    makePane();
    openMadePaneAndGrow();
    // Waits for the keyboard as well when there is one; going on with the mouse alone would test
    // the page without its pair.
    ASSERT_TRUE(turnUntil([&] { return pane->devices().size() == (keyboardPresent ? 2u : 1u); }));
    pane->setActiveDevice(pane->findDeviceByPid(kColvetMouse));
    pane->changeViewController(kColvetMouse);
    ASSERT_TRUE(turnUntil([&] { return pane->currentPageId() == kColvetMouse; }));
    page = static_cast<TestColvetMousePage*>(pane->currentViewController());
    page->view()->resize(kTestPageWidth, kTestPageHeight);
    page->view()->show();
    page->selectDefaultGroup();
    driver.settle(60);
  }
  void SetUp() override {
    PaneOnFakeAgent::SetUp();
    // Replaces the opener of presentations with one that records its arguments and returns an
    // empty presentation. This is set before open makes the window.
    featureTours = [this](std::int32_t feature, std::uint32_t model, std::uint32_t extended, QWidget* window,
                          OnboardingSheetWillClose) {
      opened.push_back({feature, model, extended, window});
      return std::make_shared<Presentation>();
    };
  }
  void TearDown() override {
    // The page belongs to the window, so the plain pointer is dropped before the base takes the
    // window down.
    page = nullptr;
    PaneOnFakeAgent::TearDown();
  }
  // Reads the agent's global settings, kept under 0xFFFF for both ids. It syncs first so that
  // writes already sent are included, and fills the result on the agent's loop.
  plist::Dictionary global() {
    syncWithAgent();
    plist::Dictionary out;
    agent->onLoop([&] { out = agent->rig().api->getDeviceSettingsUnitId(0xFFFF, 0xFFFF); });
    return out;
  }
  static QString sheetOf(QWidget* button) { return button->property(QBStyleSheet::kStyleSheetKeyProperty).toString(); }
  // The linked pair's presentations opened (feature 2 of the page's device) through the
  // window's opener, over the page's window.
  std::size_t onboardings() const { return opened.size(); }
  struct Opened {
    std::int32_t feature;
    std::uint32_t model, extended;
    QWidget* window;
  };
  struct Presentation final : OnboardingSheet {
    void close() override {}
  };
  std::vector<Opened> opened;

  std::shared_ptr<agent::testing::FakeDeviceObject> live;
  agent::testing::FakeDeviceObject keyboard;
  SteppedAnimationDriver driver;
  TestColvetMousePage* page = nullptr;
};

TEST_F(ColvetMouse, WithoutALinkedKeyboardTheGroupButtonsStayHidden) {
  open(false);
  EXPECT_TRUE(page->defaultFnButtons->isHidden());
  EXPECT_EQ(page->settingsGroupBeingConfigured, kDaemonKeySettingsGroupDefault);
}

TEST_F(ColvetMouse, TheFnButtonSwitchesGroupsAndInformsOnce) {
  open(true);
  EXPECT_FALSE(page->defaultFnButtons->isHidden());
  EXPECT_EQ(sheetOf(page->defaultGroupButtonOutlet), PMouseSharedBaseControllerWithColvet::kHighlightedStyleSheet);
  EXPECT_TRUE(page->leftArrowButtonOutlet->isHidden()) << "the Fn view's arrows";

  // Remembered to compare against: a click on the group already being edited must leave the count
  // as it is, and the Fn click must raise it.
  const int reads = page->reads;
  QTest::mouseClick(page->defaultGroupButtonOutlet, Qt::LeftButton);
  EXPECT_EQ(page->reads, reads) << "the default group is edited already";

  QTest::mouseClick(page->fnGroupButtonOutlet, Qt::LeftButton);
  EXPECT_EQ(page->settingsGroupBeingConfigured, kDaemonKeySettingsGroupFn);
  EXPECT_GT(page->reads, reads) << "the page reads the Fn group";
  EXPECT_EQ(sheetOf(page->fnGroupButtonOutlet), PMouseSharedBaseControllerWithColvet::kHighlightedStyleSheet);
  EXPECT_FALSE(page->leftArrowButtonOutlet->isHidden());
  ASSERT_EQ(onboardings(), 1u);
  EXPECT_EQ(opened[0].feature, 2);
  EXPECT_EQ(opened[0].model, kColvetMouse);
  EXPECT_EQ(opened[0].extended, 0x1u);
  EXPECT_EQ(opened[0].window, page->view()->window());
  EXPECT_NE(pane->colvetOnboarder(), nullptr) << "the window holds the presentation";
  // Its presence records the click; the value stored is false.
  plist::Dictionary stored;
  // The write reaches the agent some time after the click, so the settings are fetched again until
  // the key appears.
  ASSERT_TRUE(turnUntil([&] {
    stored = global();
    return stored.contains(kDaemonGlobalKeyColvetFirstTimeClickedOnFn);
  }));
  // The fallback is true, so a false here can come from the stored value alone and not from a
  // missing one.
  EXPECT_FALSE(stored.getBool(kDaemonGlobalKeyColvetFirstTimeClickedOnFn, true));

  // Leaves the Fn group and enters it again, which must not open a second presentation.
  QTest::mouseClick(page->defaultGroupButtonOutlet, Qt::LeftButton);
  EXPECT_EQ(page->settingsGroupBeingConfigured, kDaemonKeySettingsGroupDefault);
  QTest::mouseClick(page->fnGroupButtonOutlet, Qt::LeftButton);
  EXPECT_EQ(onboardings(), 1u) << "the information comes once";
}

// Each case sets up the page as if tab "from" were showing, then announces the change to tab "to".
// In the first, the cluster starts hidden on tab 1 and must be shown at full opacity on tab 0.
// Coming from a keyboard's page, the default button must end without the highlight. A change from
// 1 to 1 must leave the cluster hidden.
TEST_F(ColvetMouse, TheClusterFadesWithTheTabs) {
  open(true);
  struct Case {
    const char* what;
    std::int32_t from, to;
    bool fromKeyboard;
    bool shown;
    const char* defaultSheet;  // nullptr: the highlight is left as it was
  } const cases[] = {
      {"to the Mouse tab", 1, 0, false, true, PMouseSharedBaseControllerWithColvet::kHighlightedStyleSheet},
      {"to the Mouse tab from a keyboard's page", 1, 0, true, true, PMouseSharedBaseControllerWithColvet::kOtherStyleSheet},
      {"to tab 1", 0, 1, false, false, nullptr},
      {"to tab 2", 0, 2, false, false, nullptr},
      {"to the tab shown", 1, 1, false, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    page->colvetButtonCluster->setHidden(c.from != 0);  // as the last change left it
    page->currentTabIndex = c.from;
    page->didComeFromKeyboard = c.fromKeyboard;
    // Puts the highlight in a known state, since the cases share one page and the last one would
    // otherwise carry over.
    page->highlightDefaultOrFnButton(c.fromKeyboard);
    page->tabTransitionWillBegin(c.to);
    // Steps the fade to its end; hidden state and opacity are compared after it, not midway.
    driver.settle(400);
    EXPECT_EQ(!page->colvetButtonCluster->isHidden(), c.shown);
    if (c.shown) {
      EXPECT_DOUBLE_EQ(PageFades::opacity(page->colvetButtonCluster), 1.0);
    }
    if (c.defaultSheet) {
      EXPECT_EQ(sheetOf(page->defaultGroupButtonOutlet), c.defaultSheet);
    }
  }
}

// Disabling the background disables the group and information buttons always, the base's
// controls only while the mouse is not on a USB cable.
TEST_F(ColvetMouse, OnTheReceiverTheBackgroundIsDisabled) {
  // The mouse is on the default bus here, so the base's controls are disabled along with the group
  // buttons.
  open(true);
  page->setBackgroundUIElementsEnabled(false);
  EXPECT_TRUE(page->uiIsDisabled());
  EXPECT_FALSE(page->fnGroupButtonOutlet->isEnabled());
}

// On the cable the page does not count as disabled, yet the group and information buttons still go
// off. Enabling the background again must bring the Fn button back.
TEST_F(ColvetMouse, OnAUsbCableTheBackgroundKeepsItsStateButTheGroupButtonsFollow) {
  open(true, kUsbBus);
  page->setBackgroundUIElementsEnabled(false);
  EXPECT_FALSE(page->uiIsDisabled());
  for (QWidget* button : {static_cast<QWidget*>(page->defaultGroupButtonOutlet.data()),
                          static_cast<QWidget*>(page->fnGroupButtonOutlet.data()),
                          static_cast<QWidget*>(page->infoButtonOutlet.data())})
    EXPECT_FALSE(button->isEnabled());
  page->setBackgroundUIElementsEnabled(true);
  EXPECT_TRUE(page->fnGroupButtonOutlet->isEnabled());
}

}  // namespace
}  // namespace prefpane::testing
