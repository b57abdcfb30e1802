// The wheel controls of the newest mouse pages over the fake agent: the sentence on
// whether the fixed wheel mode applies (automatic switching, a button with the manual
// shift, a locked application profile's own value), the handlers that store their key and
// send it with their event, the warning before virtual horizontal scrolling, pointer
// speeds from outside the slider in a locked profile, and the Pivex pages' hotspot borders.

#include "Mac/CorvUIControls/CorvaneRoundHotspotView.h"
#include "Mac/PreferencePane/MousePages/KeyTableMousePage.h"
#include "Mac/PreferencePane/MousePages/PivexSupportPage.h"
#include "Platform/desktop/Launcher.h"
#include "Mac/PreferencePane/MousePages/tests/MousePageOnFakeAgent.h"
#include "Mac/PreferencePane/Sheets/GenericModalNotificationWithTitleViewController.h"

namespace prefpane::mousepages::testing {
namespace {

using plist::Dictionary;
using plist::Value;

// Both sentences are lookup keys: the test sends them through XlocalizedStringForKey of the page's
// own resources before comparing, so the label is checked against the localized text. A key edited
// on one side only fails the comparison.
const std::string kActive = "Fixed mode is active.";
const std::string kInactive =
    "Fixed mode is inactive. (Disable Pivex and confirm mode shift isn\u2019t assigned to any button.)";

// Builds the value of controlIDPreferences with a single control in it: controlOn("0x56", 157)
// gives {"0x56": {"currentAssignment": 157}}. In the cases below, 157 is the task that makes a
// button the manual shift.
Value controlOn(const char* control, std::int64_t task) {
  return Value::dict({{control, Value::dict({{"currentAssignment", task}})}});
}

class MousePageWheel : public MousePageOnFakeAgent {
 protected:
  // The newest pages are templates over their base controller, so the cast succeeds only when Page
  // names the base of the page that is open; otherwise it gives null, and callers assert on that
  // before use.
  template <class Page = KeyTableMousePage<PMouseSharedBaseController>>
  Page* keyTablePage() const {
    return dynamic_cast<Page*>(page);
  }
  // Needs an open page built over PMouseSharedBaseController, because the result of the cast is
  // dereferenced at once. Tests that open 0x6B023, which sits on the Colvet base, make their own
  // cast instead.
  const MousePageOutlets& o() const { return dynamic_cast<MousePage<PMouseSharedBaseController>*>(page)->outlets; }
  // A page without the explanation label yields "(none)", so a comparison fails with readable text
  // instead of dereferencing a null outlet.
  std::string explanation(const MousePageOutlets& outlets) const {
    return outlets.defaultWheelModeExplanation ? outlets.defaultWheelModeExplanation->text().toStdString() : "(none)";
  }
  // Matches a substring in any line kept so far, so a line from an earlier step of the same test
  // also counts.
  bool logged(const std::string& text) const {
    for (const auto& line : log.lines)
      if (line.text.find(text) != std::string::npos) return true;
    return false;
  }
  // Settles the window before counting, so that a notice just requested is up, and one just closed
  // is gone, by the time the array is read.
  std::size_t noticesUp() {
    settleWindow(driver, loop);
    return window->modalQueue().arrayModalViewControllers().size();
  }
};

// Each case feeds one settings dictionary to the page and reads the sentence back. Two of them
// mark the limits: 157 on control 0x5b leaves the mode active, as that control is not among those
// looked at, and in a locked profile the pivex value inside lockedSettings (true) wins over the
// outer one (false).
TEST_F(MousePageWheel, TheFixedModeAppliesOnlyWithoutPivexAndWithoutAManualShiftButton) {
  struct Case {
    const char* what;
    Dictionary settings;
    const char* profile;
    const std::string& text;
  } const cases[] = {
      {"Pivex off, free spin", {{"pivex", false}, {"pivexWheelMode", 1}}, "", kActive},
      {"Pivex on", {{"pivex", true}}, "", kInactive},
      {"the forward button shifts", {{"controlIDPreferences", controlOn("0x56", 157)}}, "", kInactive},
      {"the wheel-mode button shifts", {{"controlIDPreferences", controlOn("0xc4", 157)}}, "", kInactive},
      {"a button outside the list shifts", {{"controlIDPreferences", controlOn("0x5b", 157)}}, "", kActive},
      {"locked, the profile's own Pivex on",
       {{"pivex", false}, {"pointAndScrollLockedState", true}, {"lockedSettings", Value::dict({{"pivex", true}})}},
       "/usr/bin/corvane-test-editor", kInactive},
      {"locked with nothing put aside",
       {{"pivex", false}, {"pointAndScrollLockedState", true}, {"lockedSettings", Value::dict({})}},
       "/usr/bin/corvane-test-editor", kActive},
  };
  // One page for each of the two base controllers. The framework has already run SetUp once for
  // the test, so each round tears that window down before building a fresh one for its own pid.
  for (std::uint32_t pid : {0x6B025u, 0x6B023u}) {
    TearDown();
    SetUp();
    ASSERT_TRUE(open(pid, 3));
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << std::hex << pid << " " << c.what);
      // Set before the refresh, since the locked cases depend on which profile is chosen. The
      // cases for all applications assign an empty path, which also clears whatever the case
      // before left.
      page->currentConfiguredProfilePath = c.profile;
      page->refreshDeviceSettings(c.settings);
      const MousePageOutlets& outlets = pid == 0x6B025 ? o() : dynamic_cast<MousePage<PMouseSharedBaseControllerWithColvet>*>(page)->outlets;
      EXPECT_EQ(explanation(outlets), page->editorServices().resources.XlocalizedStringForKey(c.text));
    }
  }
}

// The handlers are called directly after their control is set, then checked in three places: the
// last write the agent received, the page's working copy and the analytics line. The starting
// values differ from the chosen ones (mode 2 becomes 1, pivex false becomes true), so a handler
// that did nothing would be noticed.
TEST_F(MousePageWheel, EachWheelHandlerStoresItsKeySendsAndRecordsItsEvent) {
  ASSERT_TRUE(open(0x6B025, 3, {{"pivex", false}, {"pivexWheelMode", 2}, {"controlIDPreferences", controlOn("0x56", 157)}}));
  page->refreshDeviceSettings();
  auto* p = keyTablePage();
  ASSERT_NE(p, nullptr);
  // Forgets the calls made while opening and refreshing, so the count at the end covers the four
  // handlers alone.
  agent->clearCalls();

  // Index 1 of this popup is stored as mode 1. The event nevertheless carries 0 and "ineffectual",
  // because the forward button holds task 157 and the fixed mode is not in force.
  o().defaultWheelModeOutlet->selectItemAtIndex(1);
  p->defaultWheelModeChanged(o().defaultWheelModeOutlet);
  EXPECT_EQ(lastWrite().getInteger("pivexWheelMode"), 1);
  EXPECT_EQ(p->dictPreferences.getInteger("pivexWheelMode"), 1) << "stored in the working copy";
  EXPECT_TRUE(logged("analytics: pivex_wheel_mode_changed 0 ineffectual product 0x6b025"))
      << "the forward button shifts: the fixed mode does not apply";

  // Here index 1 stands for on; the virtual horizontal scrolling popup in the next test is the
  // other way round, with on at index 0.
  o().pivexIndexOutlet->selectItemAtIndex(1);
  p->pivexChanged(o().pivexIndexOutlet);
  EXPECT_TRUE(lastWrite().getBool("pivex", false));
  EXPECT_TRUE(p->dictPreferences.getBool("pivex", false));
  EXPECT_TRUE(logged("analytics: pivex_enabled 1 product 0x6b025"));

  // Setting the slider must not itself send anything: if it also triggered the handler, the total
  // of writes at the end would exceed four.
  o().scrollForceSliderOutlet->setValue(70);
  p->scrollForceValueChanged(o().scrollForceSliderOutlet);
  EXPECT_EQ(lastWrite().getInteger("currentTunableTorque"), 70);
  EXPECT_EQ(p->dictPreferences.getInteger("currentTunableTorque"), 70);
  EXPECT_TRUE(logged("analytics: scroll_force_changed 70 product 0x6b025"));

  o().pivexThresholdOutlet->setValue(33);
  p->pivexThresholdChanged(o().pivexThresholdOutlet);
  EXPECT_EQ(lastWrite().getInteger("pivexAutoDisengage"), 33);
  EXPECT_TRUE(logged("analytics: pivex_sensitivity_changed 33 product 0x6b025"));
  EXPECT_EQ(writes().size(), 4u) << "one write per change";
}

TEST_F(MousePageWheel, TurningVirtualHorizontalScrollingOnWarnsOnThePivexPagesOnly) {
  // onBoardingHasRun keeps the guided tour from being queued on slide-on; a tour would be counted
  // by noticesUp() along with the warning.
  ASSERT_TRUE(open(0x6B025, 3, {{"virtualHorizontalScroll", false}, {"onBoardingHasRun", true}}));
  page->refreshDeviceSettings();
  auto* p = keyTablePage();
  ASSERT_NE(p, nullptr);
  agent->clearCalls();
  o().virtualHorizontalScrollPopupButtonOutlet->selectItemAtIndex(0);
  p->virtualHorizontalScrollChanged(o().virtualHorizontalScrollPopupButtonOutlet);
  // The write goes out before the warning is answered, and unlike the handlers in the test above
  // this one leaves dictPreferences at the false it was opened with.
  EXPECT_TRUE(lastWrite().getBool("virtualHorizontalScroll", false)) << "sent at once";
  EXPECT_FALSE(p->dictPreferences.getBool("virtualHorizontalScroll", true)) << "the working copy keeps what it read";
  ASSERT_EQ(noticesUp(), 1u);
  auto* notice = dynamic_cast<GenericModalNotificationWithTitleViewController*>(
      window->modalQueue().arrayModalViewControllers().front().get());
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->titleText().toStdString(),
            windowResources->XlocalizedStringForKey("Virtual Horizontal Scrolling Warning Title"));
  // Pressing OK takes the notice down and runs its completion block with code 0, which the log
  // line confirms.
  notice->OkButtonOutlet()->click();
  EXPECT_EQ(noticesUp(), 0u);
  EXPECT_TRUE(logged("completion block is executed, return code 0"));

  o().virtualHorizontalScrollPopupButtonOutlet->selectItemAtIndex(1);
  p->virtualHorizontalScrollChanged(o().virtualHorizontalScrollPopupButtonOutlet);
  EXPECT_FALSE(lastWrite().getBool("virtualHorizontalScroll", true));
  EXPECT_EQ(noticesUp(), 0u) << "turning it off warns of nothing";
  EXPECT_TRUE(logged("analytics: virtual_horizontal_enabled 0 product 0x6b025"));

  // The window is rebuilt for a page on the other base controller, so p and notice from the first
  // half must not be used after this point.
  TearDown();
  SetUp();
  ASSERT_TRUE(open(0x6B023, 3, {{"trackingSpeed", 10}, {"onBoardingHasRun", true}}));
  page->refreshDeviceSettings();
  auto* flagship = keyTablePage<KeyTableMousePage<PMouseSharedBaseControllerWithColvet>>();
  ASSERT_NE(flagship, nullptr);
  EXPECT_EQ(flagship->outlets.virtualHorizontalScrollPopupButtonOutlet, nullptr)
      << "the thumb-wheel pages do not write virtual horizontal scrolling: no popup for it";
  // There is no popup to pass, so the handler gets null and has to cope with it without raising a
  // notice.
  flagship->virtualHorizontalScrollChanged(nullptr);
  EXPECT_EQ(noticesUp(), 0u) << "no warning on the thumb-wheel pages";
}

TEST_F(MousePageWheel, ALockedProfileIgnoresPointerSpeedsFromOutsideTheSlider) {
  ASSERT_TRUE(open(0x6B025, 3));
  struct Case {
    const char* what;
    Dictionary settings;
    const char* profile;
    bool follows;
  } const cases[] = {
      {"all applications", {{"trackingSpeed", 20}}, "", true},
      {"an application's own settings", {{"trackingSpeed", 20}}, "/usr/bin/corvane-test-editor", true},
      {"locked with values put aside",
       {{"trackingSpeed", 20}, {"pointAndScrollLockedState", true}, {"lockedSettings", Value::dict({{"trackingSpeed", 20}})}},
       "/usr/bin/corvane-test-editor", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    page->currentConfiguredProfilePath = c.profile;
    // Brings the slider back to 20 for each case; without it the locked case would start from the
    // 61 that the previous one left.
    page->refreshDeviceSettings(c.settings);
    // Two routes bring in a speed from outside: this notification, with the model id in it, and
    // the direct call below. They use different numbers, 77 and 61, so the second check cannot
    // pass on the first one's result.
    mousePage()->masterTrackingSpeedChangeNotification(
        {{"TrackingSpeed", 77}, {"DevicePid", static_cast<std::int64_t>(0x6B025)}});
    EXPECT_EQ(mousePage()->trackingSpeedOutlet->value(), c.follows ? 77 : 20);
    mousePage()->updateMasterTrackingSpeed(61);
    EXPECT_EQ(mousePage()->trackingSpeedOutlet->value(), c.follows ? 61 : 20);
  }
}

TEST_F(MousePageWheel, ThePivexPagesColourTheirHotspotBordersByVariant) {
  ASSERT_TRUE(open(0x6B025, 3));
  page->updateHotspotColor();
  // The expected colour is text from the page's creation properties. Both sides go through
  // QColor::name(), so two spellings of the same colour compare equal.
  const std::string variant0 = row().creation.borderColours.at(0);
  for (std::int64_t tag : row().hotspotOrder) {
    auto* spot = dynamic_cast<CorvaneRoundHotspotView*>(hotspot(tag));
    ASSERT_NE(spot, nullptr);
    ASSERT_TRUE(spot->borderColor().has_value()) << tag;
    EXPECT_EQ(spot->borderColor()->name().toStdString(), QColor(QString::fromStdString(variant0)).name().toStdString());
  }
}

TEST_F(MousePageWheel, LearnMoreOpensTheSupportPageOfTheUsersRegionWhenItsSettingsAreSet) {
  // The launcher under the opener the window is made with.
  desktop::RecordingLauncher* launcher = &recordedLinks.launcher;
  launcher->launches.clear();
  // The order of the cases matters: "unset" must run first, because the settings written by the
  // later cases stay in hostDefaults. The address opened is made from a domain setting and the
  // page path, and a Japanese locale takes the Japan domain.
  struct Case {
    const char* what;
    QLocale locale;
    bool setsAddresses;
    const char* opened;  // null: nothing
  } const cases[] = {
      {"unset", QLocale(QLocale::English, QLocale::UnitedStates), false, nullptr},
      {"elsewhere", QLocale(QLocale::English, QLocale::UnitedStates), true, "https://support.corvane.example/pivex-mouse"},
      {"in Japan", QLocale(QLocale::Japanese, QLocale::Japan), true, "https://support.corvane-jp.example/pivex-mouse"},
  };
  ASSERT_TRUE(open(0x6B025, 3, {{"onBoardingHasRun", true}}));
  auto* p = keyTablePage();
  ASSERT_NE(p, nullptr);
  ASSERT_NE(o().learnMoreAboutPivexButton, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    launcher->launches.clear();
    QLocale::setDefault(c.locale);
    if (c.setsAddresses) {
      hostDefaults.set(PivexSupportPage::kDomainSetting, Value("support.corvane.example"));
      hostDefaults.set(PivexSupportPage::kJapanDomainSetting, Value("support.corvane-jp.example"));
      hostDefaults.set(PivexSupportPage::kPagePathSetting, Value("/pivex-mouse"));
    }
    o().learnMoreAboutPivexButton->click();
    EXPECT_TRUE(logged("analytics: pivex_learn_more_button_clicked"));
    // With no addresses set, the click is still recorded as an event, but nothing may reach the
    // launcher.
    if (!c.opened) {
      EXPECT_TRUE(launcher->launches.empty());
      continue;
    }
    ASSERT_EQ(launcher->launches.size(), 1u);
    // The address is the last argument of the recorded launch.
    EXPECT_EQ(launcher->launches.front().back(), c.opened);
    EXPECT_TRUE(logged(std::string("analytics: external_link_opened ") + c.opened + " product 0x6b025"));
  }
  // The default locale belongs to the whole process, so it is put back for the tests that run
  // afterwards.
  QLocale::setDefault(QLocale::c());
}

}  // namespace
}  // namespace prefpane::mousepages::testing
