// The notices and panels the window opens, on the fake agent: the More Settings sheet (its
// pages by the general settings, the Bluetooth report stacked below the device's page, selection,
// state data, deInit once per page), restore defaults, profile deletion, the receiver
// software notice, the successor-product notice, the restart notice once per window and
// the developer-mode banner. The window's texts are the build's.

#include <QTest>

#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/CorvUIControls/tests/ManualAnimationDriver.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsDeviceViewController.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsViewController.h"
#include "Mac/PreferencePane/Notices/BrivelQuilletInstallationNotificationViewController.h"
#include "Mac/PreferencePane/Notices/ProfileDeleteConfirmationViewController.h"
#include "Mac/PreferencePane/Notices/RestoreDefaultsPanelViewController.h"
#include "Mac/PreferencePane/Notices/SystemRestartRequiredViewController.h"
#include "Mac/PreferencePane/Notices/VelmoraSupportModalNotificationViewController.h"
#include "Mac/PreferencePane/Onboarding/VantorOnboardingViewController.h"
#include "Mac/PreferencePane/Pages/SlidingTabBaseViewController.h"
#include "Mac/PreferencePane/tests/BuildWindowTexts.h"
#include "Mac/PreferencePane/tests/PaneOnFakeAgent.h"
#include "Mac/PreferencePane/tests/SteppedAnimationDriver.h"
#include "Mac/PreferencePane/tests/RecordingAppProfiles.h"
#include "Platform/plist/File.h"
#include "Mac/PreferencePane/tests/KeylessResources.h"

namespace prefpane::testing {
namespace {

// A settings page that records what the sheet tells it.
class RecordingPage : public MoreSettingsControllerProtocol {
 public:
  // takesDelegate sets what setDelegate answers. By default the page refuses the sheet and
  // delegate stays null; with true it keeps the pointer, so a test can see the sheet register
  // itself and later take itself back.
  RecordingPage(std::string name, bool takesDelegate = false) : name_(std::move(name)), takesDelegate_(takesDelegate) {}
  // view_ is a QPointer, which turns null when the widget is destroyed elsewhere, for example by a
  // parent widget. The delete therefore meets a living view or null, and a view that has been
  // taken out of the sheet is still freed with its page.
  ~RecordingPage() override { delete view_.data(); }
  std::string settingsItemName() const override { return name_; }
  // The view is made at the first request. A test that wants to know whether a page was ever shown
  // must read view_ itself, because calling view() would create the widget it is asking about.
  QWidget* view() override {
    if (!view_) view_ = new QWidget;
    return view_;
  }
  void deInit() override { ++deInits; }
  void setStateData(const plist::Value& data) override { stateData.push_back(data); }
  bool setDelegate(MoreSettingsControllerDelegateProtocol* d) override {
    if (!takesDelegate_) return false;
    delegate = d;
    return true;
  }
  std::optional<bool> isBluetoothSupported() const override { return bluetooth; }

  int deInits = 0;
  std::vector<plist::Value> stateData;
  MoreSettingsControllerDelegateProtocol* delegate = nullptr;
  // Empty unless a test sets it, so by default the page gives no answer about Bluetooth. That is a
  // third state, distinct from an explicit false.
  std::optional<bool> bluetooth;
  QPointer<QWidget> view_;

 private:
  std::string name_;
  bool takesDelegate_;
};

// A page class that says its More Settings sheet has no Bluetooth page.
class NoBluetoothPageClass final : public ControllerClass {
 public:
  const char* name() const override { return "NoBluetoothPage"; }
  // 0x4085 is the pid under which SetUp registers this class, so the two must change together.
  bool supportsPid(std::uint32_t pid) const override { return pid == 0x4085; }
  bool supportsType(std::int32_t) const override { return true; }
  // The dictionary is returned by reference, so it has to be a member and not a temporary. It
  // stays empty here.
  const plist::Dictionary& deviceControllerCreationProperties() const override { return properties; }
  std::optional<std::string> moreSettingsNibName() const override { return "NoBluetooth_MoreSettings"; }
  bool isBluetoothSupported() const override { return false; }
  std::unique_ptr<DeviceViewController> initWithNibNameModelIdModel(const std::string& nib, std::uint32_t modelId,
                                                                    std::shared_ptr<PrefDeviceModel> model,
                                                                    const EditorServices& services) const override {
    // The controller is handed a reference to this very object, so the page class must be alive
    // when it is used. As a member of the fixture it is still there when TearDown drops the
    // window.
    return std::make_unique<DeviceViewController>(nib, modelId, std::move(model), *this, services);
  }
  plist::Dictionary properties;
};

// Most tests follow one pattern: open the window with openAndSettle, ask the pane for a notice,
// call settle, then fetch the sheet with shown. What the window did is read from three places: the
// log, the agent's recorded calls and the list of opened addresses.
class Panels : public PaneOnFakeAgent {
 protected:
  void SetUp() override {
    PaneOnFakeAgent::SetUp();
    // A skip in the base SetUp returns from that function alone, and control comes back here.
    // Without this check the agent would be started for a test that is not going to run.
    if (IsSkipped()) return;
    pages.registerViewControllerForPid(noBluetoothPage, 0x4085);
    startAgent();
  }
  void TearDown() override {
    // The window goes first, because it was handed pointers to the texts and the page registry and
    // a callback that captures the fixture. All of these must still exist while it is being
    // destroyed.
    pane.reset();
    // Objects released with deleteLater wait for an event loop, and none is running at this point.
    // Sending the deferred deletes by hand destroys them before the base class takes down what
    // they may still refer to.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PaneOnFakeAgent::TearDown();
  }
  // Each call replaces the whole file, so nothing carries over from an earlier one. The receiver
  // page's address is always included; a test that needs it absent has to write the file itself.
  void writeGeneralSettings(bool silent, bool sso, bool share) {
    plist::Dictionary settings{{"silent_mode_enabled", silent}, {"sso_enabled", sso}, {"share_analytics_enabled", share}};
    settings.set("receiverSoftwarePageURL", plist::Value(std::string("https://receivers.test/software")));
    ASSERT_TRUE(plist::writePropertyListFile(folder / "etc/corvane/com.corvane.manager.generalsettings.plist",
                                             plist::Value(std::move(settings))));
  }
  // Opens the window on the no-devices page (the agent serves none) and lets it grow; the
  // window's texts are the built ones unless it is handed others.
  void openAndSettle(const PaneResources* resources = nullptr) {
    PrefsPane::Context context{&host, &loop, link.get(), &hostDefaults, permissions.get(), keyboardGrabs, &pluginTexts, &pages, {}, {},
                               folder.path()};
    // Null selects the texts of the build. The pointer refers to a member of the fixture or to an
    // object of the caller, which must outlive the window.
    context.resources = resources ? resources : &texts.resources();
    context.controlTexts = prefpane::testing::installedControlTexts();
    context.links = &prefpane::testing::unreadLinks().links;
    // The links are built from the test's folder, then openLink is replaced: it notes the address
    // in opened and answers true, as if the page had been opened. No browser starts, and a test
    // can compare the exact addresses.
    context.deviceSupportLinks = [this] {
      DeviceSupportLinks links = DeviceSupportLinks::fromSystem(loop, folder.path(), prefpane::testing::unreadLinks().links);
      links.openLink = [this](const std::string& a) {
        opened.push_back(a);
        return true;
      };
      return links;
    };
    pane = std::make_unique<PrefsPane>(context);
    openMadePaneAndGrow();
    settle();
  }
  // The window's animations are driven by hand here, so they do not advance by themselves. Call
  // this after anything that shows or closes a sheet and before looking at the result.
  void settle() { settleWindow(driver, loop); }
  // Looks at the front sheet alone and casts it. Null means either that no sheet is present or
  // that the front one has another type, so it does not prove an empty queue. A sheet can also be
  // at the front before it has begun. The pointer does not own the sheet: fetch it again after a
  // close.
  template <class T>
  T* shown() {
    const auto& sheets = pane->modalQueue().arrayModalViewControllers();
    return sheets.empty() ? nullptr : dynamic_cast<T*>(sheets.front().get());
  }
  plist::Dictionary global() {
    plist::Dictionary out;
    // The agent's api is called on the agent's own loop, not on the test's thread. The lambda
    // fills a local by reference, so this relies on onLoop returning after the call has run. The
    // pair 0xFFFF, 0xFFFF selects the global settings.
    agent->onLoop([&] { out = agent->rig().api->getDeviceSettingsUnitId(0xFFFF, 0xFFFF); });
    return out;
  }
  void storeGlobal(const plist::Dictionary& values) {
    agent->onLoop([&] { agent->rig().api->setDeviceSettingsUnitIdSettings(0xFFFF, 0xFFFF, values); });
  }
  // The global writes the agent took, each as the dictionary it was sent.
  std::vector<plist::Dictionary> globalWrites() {
    std::vector<plist::Dictionary> out;
    // Writes addressed to a single device have another first argument and are left out. The rest
    // keep the order in which they were recorded, so a test that compares the whole vector also
    // notices an extra write or a swapped one.
    for (const auto& call : agent->recordedCalls("setDeviceSettingsUnitIdSettings"))
      if (call.arguments.size() == 3 && call.arguments[0].readInteger() == 0xFFFF && call.arguments[2].asDict())
        out.push_back(*call.arguments[2].asDict());
    return out;
  }
  std::vector<std::string> pageNames(const MoreSettingsViewController& sheet) {
    std::vector<std::string> names;
    for (const auto& page : sheet.arraySettingsControllers()) names.push_back(page->settingsItemName());
    return names;
  }

  // The restart notice the window shows when asked to (null: none).
  SystemRestartRequiredViewController* showRestartNotice() {
    // The result is null when the window declines, which it does once the notice has been
    // presented before.
    pane->showRestartRequired();
    settle();
    return shown<SystemRestartRequiredViewController>();
  }
  // The restore-defaults confirmation the window shows when asked to (null: none).
  RestoreDefaultsPanelViewController* showRestoreDefaultsPanel() {
    pane->showRestoreDefaultPanel(RestoreDefaultsPanelViewController::kDefaultNibName);
    settle();
    return shown<RestoreDefaultsPanelViewController>();
  }
  // The notice's text (none without its text field).
  static QString restartNoticeText(const SystemRestartRequiredViewController& notice) {
    // The field is looked up by type and object name. If it is missing the result is an empty
    // string, so a comparison fails with a readable message instead of dereferencing null.
    auto* text = notice.sheet()->findChild<CorvaneTextFieldView*>("restartTextOutlet");
    return text ? text->stringValue() : QString();
  }

  BuildWindowTexts texts;
  NoBluetoothPageClass noBluetoothPage;
  ManualAnimationDriver driver;
  std::vector<std::string> opened;
};

TEST_F(Panels, MoreSettingsListsTheDevicePagesThenWhatTheGeneralSettingsAllow) {
  // With silent off, the other two flags have no effect: the first row has both false and still
  // lists Backups and Analytics. With silent on, Backups needs sso and Analytics needs share, so
  // {true, false, true} loses Backups alone. The extra page "Logging" stands between Software and
  // Analytics in every row.
  const struct {
    bool silent, sso, share;
    std::vector<std::string> names;
  } cases[] = {
      {false, false, false, {"This device", "Backups", "Software", "Logging", "Analytics"}},
      {true, true, true, {"This device", "Backups", "Software", "Logging", "Analytics"}},
      {true, false, true, {"This device", "Software", "Logging", "Analytics"}},
      {true, true, false, {"This device", "Backups", "Software", "Logging"}},
      {true, false, false, {"This device", "Software", "Logging"}},
  };
  openAndSettle();
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.silent << c.sso << c.share);
    // The settings change while the window is already open. The expected lists therefore also show
    // that the file's current contents count when the sheet is asked for, not those from the
    // window's start.
    writeGeneralSettings(c.silent, c.sso, c.share);
    pane->showMoreSettingsWithAdditionalSettings(std::make_shared<MoreSettingsDeviceViewController>(testMousePage, MoreSettingsServices::ofPane(*pane)),
                                                 {std::make_shared<RecordingPage>("Logging")});
    settle();
    auto* sheet = shown<MoreSettingsViewController>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(pageNames(*sheet), c.names);
    // The sheet must be gone before the next row, otherwise shown would still find this one at the
    // front and the names of the wrong case would be compared.
    sheet->closeSheet();
    settle();
  }
  // A page class without Bluetooth brings its page alone.
  writeGeneralSettings(true, false, false);
  pane->showMoreSettingsWithAdditionalSettings(std::make_shared<MoreSettingsDeviceViewController>(noBluetoothPage, MoreSettingsServices::ofPane(*pane)),
                                               {});
  settle();
  ASSERT_NE(shown<MoreSettingsViewController>(), nullptr);
  // With silent on and both other flags off, neither Backups nor Analytics is listed, and no
  // further page was passed. Two names remain.
  EXPECT_EQ(pageNames(*shown<MoreSettingsViewController>()), (std::vector<std::string>{"This device", "Software"}));
}

TEST_F(Panels, MoreSettingsShowsTheChosenPageAndTellsEveryPageOnceWhenItEnds) {
  openAndSettle();
  auto first = std::make_shared<RecordingPage>("First", true);
  auto second = std::make_shared<RecordingPage>("Second");
  auto third = std::make_shared<RecordingPage>("Third");
  first->bluetooth = false;  // alone, no Bluetooth page below it
  pane->showMoreSettingsWithAdditionalSettings(first, {second, third});
  settle();
  auto* sheet = shown<MoreSettingsViewController>();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(first->delegate, sheet) << "a page that loads asynchronously reports to the sheet";
  EXPECT_EQ(sheet->currentlySelectedController(), first.get());
  EXPECT_EQ(first->view()->parentWidget(), sheet->settingsViewContainerOutlet());
  // First, then backups and software, the further pages, analytics.
  ASSERT_EQ(sheet->buttonMatrixOutlet()->cells().size(), 6u);
  // The six rows are First at 0, Backups at 1, Software at 2, Second at 3, Third at 4 and
  // Analytics at 5. The clicks below use index 4 for that reason; a page added before Third would
  // shift it.
  EXPECT_TRUE(sheet->buttonMatrixOutlet()->cells()[0]->on());

  // A click on the row of "Third" shows it and turns only its row on.
  QTest::mouseClick(sheet->buttonMatrixOutlet()->cells()[4], Qt::LeftButton);
  settle();
  EXPECT_EQ(sheet->currentlySelectedController(), third.get());
  EXPECT_EQ(third->view()->parentWidget(), sheet->settingsViewContainerOutlet());
  EXPECT_EQ(first->view()->parentWidget(), nullptr) << "the page left is taken out of the sheet";
  for (size_t i = 0; i < sheet->buttonMatrixOutlet()->cells().size(); ++i)
    EXPECT_EQ(sheet->buttonMatrixOutlet()->cells()[i]->on(), i == 4) << i;
  // Its row again: nothing changes.
  QTest::mouseClick(sheet->buttonMatrixOutlet()->cells()[4], Qt::LeftButton);
  settle();
  EXPECT_EQ(sheet->currentlySelectedController(), third.get());

  // State data reaches the pages whether or not they have been shown: Second has had no view so
  // far and still gets it. A size of exactly 1 also rules out a second delivery to the selected
  // page.
  sheet->setStateData(plist::Value(plist::Dictionary{{"DeveloperModeOn", true}}));
  for (auto* page : {first.get(), second.get(), third.get()}) EXPECT_EQ(page->stateData.size(), 1u);

  // Despite the method's name, true leaves the button enabled. The click below depends on that,
  // since a disabled button ignores the mouse.
  sheet->GrayOutOkButton(true);
  EXPECT_TRUE(sheet->okButton()->isEnabled());
  QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
  settle();
  EXPECT_EQ(shown<MoreSettingsViewController>(), nullptr);
  // Ending the sheet calls deInit on the pages it holds, including Second, which was never
  // selected. A count of 1 also excludes a second call when the sheet object is destroyed.
  for (auto* page : {first.get(), second.get(), third.get()}) EXPECT_EQ(page->deInits, 1) << page->settingsItemName();
  EXPECT_FALSE(second->view_) << "never shown, never made";
  for (auto* page : {first.get(), third.get()}) EXPECT_TRUE(page->view_) << "the sheet leaves the pages their views";
  // The test still owns the page after the sheet has gone. A delegate left in place would point to
  // a destroyed sheet, and a page that finished loading late would call into it.
  EXPECT_EQ(first->delegate, nullptr);
  EXPECT_EQ(first.use_count(), 1) << "the sheet lets go of its pages";
}

// The sheet lives on the stack, so the end of the inner block destroys it without closeSheet or
// cancelSheet having run. Its destructor must still clear the delegate and release the page's
// view, which would otherwise be deleted as a child widget. deInit belongs to ending the sheet, so
// its count stays at 0.
TEST(MoreSettingsSheet, ASheetThatGoesUnshownLeavesItsPagesNoDelegateAndTheirViews) {
  auto page = std::make_shared<RecordingPage>("Page", true);
  {
    MoreSettingsViewController sheet(keylessResources(), installedControlTexts());
    sheet.addSettingsController(page);
    // A null page is dropped without an entry, so code that walks the list need not test for null.
    sheet.addSettingsController(nullptr);
    EXPECT_EQ(sheet.arraySettingsControllers().size(), 1u);
    sheet.preloadUI();  // the list is built and the first page laid in
    EXPECT_EQ(page->delegate, &sheet);
    EXPECT_EQ(page->view()->parentWidget(), sheet.settingsViewContainerOutlet());
  }
  EXPECT_EQ(page->delegate, nullptr);
  EXPECT_TRUE(page->view_);
  EXPECT_EQ(page->deInits, 0) << "it never ended";
}

TEST_F(Panels, RestoreDefaultsConfirmedRestoresThePageOnTheNextTurnCancelledIsCounted) {
  openAndSettle();
  auto* panel = showRestoreDefaultsPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->textField()->stringValue(), "Restore the default settings of this device?");
  // Clears what opening the window made the agent record. The list is not cleared again before the
  // check for no calls further down, so that check also covers the cancelled panel: cancelling
  // must not restore anything.
  agent->clearCalls();
  panel->cancelSheet();
  settle();
  EXPECT_TRUE(log.has(3, "analytics: restoreDefaultsCancelButtonClicked"));

  pane->showRestoreDefaultPanelWithConfirmationText("RestoreDefaultsPanel", QString("Restore the test page?"));
  settle();
  panel = shown<RestoreDefaultsPanelViewController>();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->textField()->stringValue(), "Restore the test page?");
  panel->closeSheet();
  EXPECT_TRUE(agent->calls().empty()) << "not before the next turn";
  settle();
  // Waits until the agent has caught up. Reading the recorded calls without it could miss a
  // request that was sent but not yet handled.
  syncWithAgent();
  const auto calls = agent->calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "getDefaultDeviceSettings"), calls.end());
  // The count still stands at 1 from the first panel, so confirming the second one was not taken
  // for a cancel.
  EXPECT_EQ(log.countOf("analytics: restoreDefaultsCancelButtonClicked"), 1u);
}

TEST_F(Panels, RestoreDefaultsNamesTheApplicationProfileBeingEdited) {
  FixedPageClass profilesPage{{"ProfilesPage", {0x6B350}, {3}, 1, {}, {}}};
  pages.registerViewControllerForPid(profilesPage, 0x6B350);
  auto withProfiles = fakeMouse(0x6B350, "Test Profiles Mouse");  // has application profiles
  auto without = fakeMouse(0x4082, "Test Mouse");
  addDevice(withProfiles);
  addDevice(without);
  RecordingAppProfiles profiles;
  profiles.profile = "Test Editor";
  openAndSettle();
  // Devices reach the window from the agent after it has opened. Both must be listed before
  // findDeviceByPid is used to choose the active one.
  ASSERT_TRUE(turnUntil([&] { return pane->devices().size() == 2; }));
  pane->setActiveDevice(pane->findDeviceByPid(0x6B350));
  pane->setAspc(&profiles);
  EXPECT_EQ(pane->applicationProfileDictionaryForAnalytics(), (plist::Dictionary{{"app", "Test Editor"}}));
  pane->showRestoreDefaultPanel(RestoreDefaultsPanelViewController::kDefaultNibName);
  settle();
  ASSERT_NE(shown<RestoreDefaultsPanelViewController>(), nullptr);
  EXPECT_EQ(shown<RestoreDefaultsPanelViewController>()->textField()->stringValue(),
            "Restore the default settings for Test Editor?");
  shown<RestoreDefaultsPanelViewController>()->cancelSheet();
  settle();

  // A device without application profiles keeps the panel's own text.
  pane->setActiveDevice(pane->findDeviceByPid(0x4082));
  // The same profiles object is still set and still names "Test Editor", yet there is no result.
  // The active device decides first whether a profile counts at all.
  EXPECT_EQ(pane->applicationProfileDictionaryForAnalytics(), std::nullopt);
  pane->showRestoreDefaultPanel(RestoreDefaultsPanelViewController::kDefaultNibName);
  settle();
  ASSERT_NE(shown<RestoreDefaultsPanelViewController>(), nullptr);
  EXPECT_EQ(shown<RestoreDefaultsPanelViewController>()->textField()->stringValue(),
            "Restore the default settings of this device?");
  // The profiles object is local to the test, while the window lives until TearDown. Clearing the
  // pointer keeps the window from holding the address of a destroyed object.
  pane->setAspc(nullptr);
}

TEST_F(Panels, DeletingAProfileAsksWithItsNameAndTellsThePopupTheAnswer) {
  RecordingAppProfiles profiles;
  openAndSettle();
  pane->setAspc(&profiles);
  // The second case has an empty name: the panel is still shown, with a gap where the name would
  // be. One case confirms and the other cancels, so the answers at the end have a known order.
  for (const auto& [name, text, confirm] :
       {std::tuple{"Test Editor", "Delete the settings for Test Editor?", true},
        std::tuple{"", "Delete the settings for ?", false}}) {
    pane->showDeleteConfirmationPanelForProfileWithName(QString::fromUtf8(name));
    settle();
    auto* panel = shown<ProfileDeleteConfirmationViewController>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->textField()->stringValue().toStdString(), text);
    if (confirm) panel->closeSheet();
    else panel->cancelSheet();
    settle();
  }
  EXPECT_EQ(profiles.answers, (std::vector<std::string>{"confirmed", "canceled"}));
  pane->setAspc(nullptr);
}

TEST_F(Panels, TheReceiverSoftwareNoticeHonoursItsFamilysChoiceAndOpensThePageWhenConfirmed) {
  writeGeneralSettings(false, false, false);
  storeGlobal(plist::Dictionary{{kDaemonGlobalKeyDontShowBrivelTavrinInstallationPanelAgain, true}});
  openAndSettle();
  // The argument chooses the family whose stored choice counts. False looks at Tavrin's key, which
  // was set to true above, so nothing appears. True looks at Quillet's key, which is not set, so
  // the next request does show the notice.
  pane->showBrivelQuilletInstallationNotification(false);
  settle();
  EXPECT_EQ(shown<BrivelQuilletInstallationNotificationViewController>(), nullptr) << "Tavrin's is suppressed";
  EXPECT_TRUE(log.has(3, "Quillet DontShow: NO, Tavrin DontShow: YES"));

  pane->showBrivelQuilletInstallationNotification(true);
  settle();
  auto* notice = shown<BrivelQuilletInstallationNotificationViewController>();
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->isSarnikReceiverConnected());
  EXPECT_EQ(notice->notificationText(),
            "A Kestrin receiver is connected. To pair devices with it, install the Kestrin receiver software.");
  EXPECT_FALSE(notice->logoIconViewOutlet()->pixmap().isNull()) << notice->logoName();
  // Cleared just before the click, so that globalWrites returns what the checkbox alone caused.
  // The write goes out on the click itself, while the notice is still up, and does not wait for it
  // to close.
  agent->clearCalls();
  QTest::mouseClick(notice->doNotShowAgainCheckboxOutlet(), Qt::LeftButton);
  syncWithAgent();
  EXPECT_EQ(globalWrites(),
            (std::vector<plist::Dictionary>{{{kDaemonGlobalKeyDontShowBrivelQuilletInstallationPanelAgain, true}}}))
      << "one key, the notice's family";
  // The agent merges the one key it was sent into the stored settings. The other family's choice,
  // stored at the start of the test, is still there.
  EXPECT_TRUE(global().getBool(kDaemonGlobalKeyDontShowBrivelTavrinInstallationPanelAgain)) << "kept";
  notice->closeSheet();
  settle();
  EXPECT_EQ(opened, std::vector<std::string>{"https://receivers.test/software"});
  // Requests are noted even when no notice results: the suppressed one for false is in the list as
  // well.
  EXPECT_EQ(pane->receiverNoticesRequested(), (std::vector<bool>{false, true}));

  // Without the page's address in the general settings nothing opens, and that is logged.
  ASSERT_TRUE(plist::writePropertyListFile(folder / "etc/corvane/com.corvane.manager.generalsettings.plist",
                                           plist::Value(plist::Dictionary{})));
  // The checkbox click above stored true for this key. Without setting it back, the notice would
  // be suppressed and the case of the missing address would not be reached.
  storeGlobal(plist::Dictionary{{kDaemonGlobalKeyDontShowBrivelQuilletInstallationPanelAgain, false}});
  pane->showBrivelQuilletInstallationNotification(true);
  settle();
  ASSERT_NE(shown<BrivelQuilletInstallationNotificationViewController>(), nullptr);
  shown<BrivelQuilletInstallationNotificationViewController>()->closeSheet();
  settle();
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_TRUE(log.has(0, "no address is set for the receiver software's page: nothing opened"));
}

TEST_F(Panels, TheSuccessorNoticeOffersToAddADeviceAndGoesWhenOneArrives) {
  openAndSettle();
  FixedPageClass slidingClass{{"SlidingPage", {0x4086}, {}, 1, {}, {}}};
  // This page is made by hand and has no device model. Its name comes from dictPreferences, and
  // since the request below passes an empty device name, "Test Sliding Mouse" is what the notice
  // shows.
  SlidingTabBaseViewController page("SlidingPage", 0x4086, nullptr, slidingClass, editorServices());
  page.dictPreferences.set("deviceName", plist::Value(std::string("Test Sliding Mouse")));
  std::vector<std::int64_t> endings;
  pane->showVelmoraSupportNotificationForControllerDeviceNameWithCompletion(
      &page, "", [&](QWidget*, std::int64_t code, std::optional<bool>) { endings.push_back(code); });
  settle();
  auto* notice = pane->velmoraSupportNotificationController();
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->notificationText(), "Device Test Sliding Mouse Is Not Supported In Brivel");
  EXPECT_TRUE(notice->hasCancelButton()) << "fewer than two devices are listed";
  // The agent serves no devices in this test, so zero listed equals zero served by the successor.
  // The same zero is what gives the notice its cancel button.
  EXPECT_TRUE(notice->isVelmoraNotificationTerminate()) << "as many listed as the successor serves (none)";
  // Asked again while it is up: nothing more.
  pane->showVelmoraSupportNotificationForControllerDeviceNameWithCompletion(&page, "Other", {});
  settle();
  // The second request is dropped, not queued. A queued one would bring up another notice as soon
  // as the first had ended.
  EXPECT_EQ(pane->modalQueue().queuedCount(), 0u);

  plist::Dictionary served{{"notificationType", 1}, {"velmoraSupport", true}};
  pane->dataFromDaemon(served);
  settle();
  EXPECT_EQ(pane->velmoraSupportNotificationController(), notice) << "a device the successor serves changes nothing";
  // This differs from the message before in that velmoraSupport is false, which is what ends the
  // notice. It is stopped by the window, so the completion gets kReturnStopped, exactly once, and
  // the window moves to the device selector.
  plist::Dictionary arrived{{"notificationType", 1}, {"velmoraSupport", false}, {"productId", 0x4082}};
  pane->dataFromDaemon(arrived);
  settle();
  EXPECT_EQ(pane->velmoraSupportNotificationController(), nullptr);
  EXPECT_EQ(endings, std::vector<std::int64_t>{ModalSheetViewController::kReturnStopped});
  EXPECT_EQ(pane->currentPageId(), kDeviceSelectorViewPid);

  // Not a sliding-tab page: no notice.
  pane->showVelmoraSupportNotificationForControllerDeviceNameWithCompletion(pane->currentViewController(), "X", {});
  settle();
  EXPECT_EQ(pane->velmoraSupportNotificationController(), nullptr);
}

TEST_F(Panels, TheAddDeviceButtonIsCountedWhenItOpensTheSheet) {
  openAndSettle();
  // The restart notice serves here merely as a sheet that is in the way. It has to be cancelled
  // before the button can open its own sheet.
  pane->showRestartRequired();
  settle();
  pane->addDeviceAction();  // another sheet is up: nothing opens, nothing counted
  EXPECT_FALSE(log.has(3, "analytics: add_devices"));
  shown<SystemRestartRequiredViewController>()->cancelSheet();
  settle();
  pane->addDeviceAction();
  EXPECT_EQ(log.countOf("analytics: add_devices"), 1u);
}

TEST_F(Panels, TheNoticesShowTheTextsOfTheResourcesTheWindowIsMadeWith) {
  // The built texts stay the process's; this window is made with keyless ones (each text is its key).
  openAndSettle(&keylessResources());
  auto* restart = showRestartNotice();
  ASSERT_NE(restart, nullptr);
  // The keyless resources return the key as the text. A notice that took its words from the
  // process's texts would show the sentence of the build and fail this comparison.
  EXPECT_EQ(restartNoticeText(*restart), "SystemRestartRequiredText");
  restart->cancelSheet();
  settle();
  auto* panel = showRestoreDefaultsPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->textField()->stringValue(), "RestoreDefaultsPanelText");
}

TEST_F(Panels, TheRestartNoticeIsOfferedOncePerWindowInTheWindowsOwnWords) {
  openAndSettle();
  auto* notice = showRestartNotice();
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(restartNoticeText(*notice), "Your computer must restart to finish setting up your device.");
  // There are two separate refusals with separate log lines. This one applies while the notice is
  // up. The one further down applies after it has gone: cancelling does not make the window offer
  // it again.
  pane->showRestartRequired();
  EXPECT_TRUE(log.has(3, "restart modal notification is already visible"));
  notice->cancelSheet();
  settle();
  pane->showRestartRequired();
  settle();
  EXPECT_EQ(shown<SystemRestartRequiredViewController>(), nullptr);
  EXPECT_TRUE(log.has(3, "we have already presented the modal restart notification"));
}

TEST_F(Panels, TheDeveloperModeBannerColoursTheFooterAndTellsTheAgent) {
  openAndSettle();
  agent->clearCalls();
  pane->updateDevmodeStatus(true);
  EXPECT_FALSE(log.has(3, "analytics: onUserOptedIn")) << "developer mode opts nobody in";
  // isHidden reports the widget's own flag, whereas isVisible would also depend on its parents
  // being on screen. The banner and the footer colour change within the call, so no settle is
  // needed before checking them.
  EXPECT_FALSE(pane->devModeStatusOutlet()->isHidden());
  EXPECT_EQ(pane->devModeStatusOutlet()->stringValue(), "DEVELOPER MODE ENABLED");
  EXPECT_EQ(pane->footerViewOutlet()->palette().color(QPalette::Window), CorvaneAdditions::ostrelCiano());
  pane->updateDevmodeStatus(false);
  EXPECT_TRUE(pane->devModeStatusOutlet()->isHidden());
  EXPECT_EQ(pane->footerViewOutlet()->palette().color(QPalette::Window), CorvaneAdditions::ostrelBlack());
  // The writes travel to the agent separately from the changes on screen. Both must have arrived
  // before the list is compared, first true and then false.
  syncWithAgent();
  EXPECT_EQ(globalWrites(), (std::vector<plist::Dictionary>{{{"DeveloperModeOn", true}}, {{"DeveloperModeOn", false}}}));
}

TEST_F(Panels, TheUsersDistributedNotificationsReachTheWindow) {
  openWindow();
  // A second connection to the test's own bus plays the other program. The notifications thus
  // travel the whole way over D-Bus instead of being handed to the window directly.
  ipc::DBusNotificationCenter::Options options;
  options.address = bus->address();
  ipc::DBusNotificationCenter otherProgram(options);
  const auto asked = [&] { return log.countOf("the log tool asks for the window's log tags"); };
  const auto chosen = [&] { return log.countOf("the log tool chooses the window's log tags"); };

  otherProgram.post("com.corvane.pluginRequestInstallNotification", "com.corvane.manager.daemon", {});
  ASSERT_TRUE(turnUntil([&] { return log.has(3, "Prefpane received the pluginInstallNotification notification"); }));

  // The log tool's requests: tags asked for (also without a command), tags chosen, and
  // another command that does nothing.
  otherProgram.post("com.corvane.xlog.request", "corvlog", plist::Dictionary{{"Command", "RequestTags"}});
  otherProgram.post("com.corvane.xlog.request", "corvlog", {});
  otherProgram.post("com.corvane.xlog.request", "corvlog", plist::Dictionary{{"Command", "Other"}});
  otherProgram.post("com.corvane.xlog.request", "corvlog",
                    plist::Dictionary{{"Command", "IncludeTags"},
                                      {"RequestTagsList", plist::Dictionary{{"tag0", plist::Dictionary{
                                                                                 {"ApplicationName", "prefpane"},
                                                                                 {"TagName", "PrefsPane"}}}}}});
  // D-Bus keeps the order of messages from one sender, so once the last post has been handled, the
  // earlier ones have been too. The count of 2 is then final: one for RequestTags and one for the
  // request without a command. "Other" adds to neither count.
  ASSERT_TRUE(turnUntil([&] { return chosen() == 1; }));
  EXPECT_EQ(asked(), 2u);
}

TEST_F(Panels, APlugInTourAskedForEarlyStartsOnceTheFirstPageIsShown) {
  FixedPageClass dialPage{{"DialKeyboardPage", {PrefsPane::kMirelleKeyboardPid}, {}, 1, {}, {}}};
  pages.registerViewControllerForPid(dialPage, PrefsPane::kMirelleKeyboardPid);
  auto keyboard = fakeMouse(PrefsPane::kMirelleKeyboardPid, "Test Dial Keyboard");
  auto mouse = fakeMouse(0x4082, "Test Mouse");
  addDevice(mouse);
  addDevice(keyboard);
  makePane();
  // The window is made but not yet opened, so no tour can start. The request is remembered in
  // pluginOnboardingRequested and taken up after the window has opened and its animation has
  // ended.
  pane->pluginInstallNotification();
  EXPECT_TRUE(pane->pluginOnboardingRequested);
  EXPECT_TRUE(log.has(3, "-- UI loading in progress. Waiting for animation to complete..."));
  openMadePaneAndGrow();
  settle();
  auto* tour = shown<VantorOnboardingViewController>();
  ASSERT_NE(tour, nullptr);
  EXPECT_EQ(tour->modelId(), PrefsPane::kMirelleKeyboardPid);
  EXPECT_EQ(tour->onboardingState(), VantorOnboardingViewController::kStateStarted);
  EXPECT_EQ(pane->currentPageId(), PrefsPane::kMirelleKeyboardPid) << "the window shows the keyboard's page";

  // Asked again while the tour waits at its start: it goes on at the application scan and
  // a new tour waits behind it.
  pane->pluginInstallNotification();
  settle();
  EXPECT_EQ(shown<VantorOnboardingViewController>(), tour);
  EXPECT_EQ(tour->onboardingState(), VantorOnboardingViewController::kStateAppScan);
  // The first tour keeps its place at the front and only moves on a step, while the second request
  // waits in the queue. Closing the first brings up the queued one, and closing that leaves no
  // request open.
  EXPECT_EQ(pane->modalQueue().queuedCount(), 1u);
  tour->closeSheet();
  settle();
  ASSERT_NE(shown<VantorOnboardingViewController>(), nullptr);
  EXPECT_NE(shown<VantorOnboardingViewController>(), tour);
  shown<VantorOnboardingViewController>()->closeSheet();
  settle();
  EXPECT_FALSE(pane->pluginOnboardingRequested);

  // Another sheet up: it makes way for the tour.
  pane->showRestoreDefaultPanel(RestoreDefaultsPanelViewController::kDefaultNibName);
  settle();
  ASSERT_NE(shown<RestoreDefaultsPanelViewController>(), nullptr);
  // A sheet of another kind is treated differently from a running tour: it is dismissed, and the
  // tour takes its place without waiting for the user to close it.
  pane->pluginInstallNotification();
  settle();
  EXPECT_TRUE(log.has(3, "===> Another modal sheet(s) is(are) currently being shown. Dismissing it(them)..."));
  EXPECT_NE(shown<VantorOnboardingViewController>(), nullptr);
}

// The agent asks for the plug-in tour while the keyboard's first tour is still fading in
// (its shade not yet up): the first one makes way before it is shown, and the tour asked for
// comes in its turn, the queue free again once it ends.
TEST_F(Panels, APlugInTourAskedForWhileAnotherFadesInIsShownInItsTurn) {
  FixedPageClass dialPage{{"DialKeyboardPage", {PrefsPane::kMirelleKeyboardPid}, {}, 1, {}, {}}};
  pages.registerViewControllerForPid(dialPage, PrefsPane::kMirelleKeyboardPid);
  auto mouse = fakeMouse(0x4082, "Test Mouse");
  auto keyboard = fakeMouse(PrefsPane::kMirelleKeyboardPid, "Test Dial Keyboard");
  addDevice(mouse);
  addDevice(keyboard);
  makePane();
  openMadePaneAndGrow();
  // Here the window is fully open before the first request, so the tour starts at once instead of
  // being remembered for later.
  settle();
  pane->pluginInstallNotification();
  ASSERT_FALSE(pane->modalQueue().arrayModalViewControllers().empty());
  // Holding a shared pointer keeps the first tour alive after the queue has let it go. Its state
  // can then still be read, and the new tour cannot be given the same address, which makes the
  // pointer comparison below meaningful.
  const std::shared_ptr<ModalSheetViewController> first = pane->modalQueue().arrayModalViewControllers().front();
  ASSERT_NE(dynamic_cast<VantorOnboardingViewController*>(first.get()), nullptr) << "the first tour is on its way in";
  // No settle has run since the request, so the tour is already in the queue's list but its sheet
  // has not begun. Settling before the second request would let it begin and lose the moment this
  // test is about.
  ASSERT_FALSE(first->isSheetBegun());
  pane->pluginInstallNotification();
  settle();
  EXPECT_FALSE(first->isSheetBegun()) << "the tour that made way is shown";
  auto* asked = shown<VantorOnboardingViewController>();
  ASSERT_NE(asked, nullptr) << "no tour on screen";
  EXPECT_NE(asked, first.get());
  EXPECT_TRUE(asked->isSheetBegun());
  EXPECT_EQ(pane->modalQueue().queuedCount(), 0u);
  asked->closeSheet();
  settle();
  // An empty queue alone is not enough: a sheet dropped before it began could leave the queue
  // marked as busy, and later notices would then wait without end.
  EXPECT_FALSE(pane->modalQueue().isAnyModalNotificationShowing());
  EXPECT_FALSE(pane->pluginOnboardingRequested);
}

TEST_F(Panels, NoPlugInTourWithoutTheDialKeyboard) {
  openAndSettle();
  // No device has been added, so there is no keyboard model to build the tour from. The request
  // ends with a log line and no sheet.
  pane->pluginInstallNotification();
  settle();
  EXPECT_EQ(shown<VantorOnboardingViewController>(), nullptr);
  EXPECT_TRUE(log.has(0, "Can't retrieve device model for Mirelle."));
}

}  // namespace
}  // namespace prefpane::testing
