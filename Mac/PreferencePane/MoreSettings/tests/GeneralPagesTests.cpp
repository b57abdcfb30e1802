// The sheet's general pages over the fake agent: the software page's update states from the
// updater's notifications on the bus and its developer mode, the logging page's collection
// and the agent's time-out, and the analytics page's opt-in, which developer mode never
// changes and only the administrator's policy holds.

#include <QTest>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>

#include <functional>
#include <stdexcept>

#include "Mac/CorvUIControls/SystemLinks.h"
#include "Mac/CorvUIControls/tests/DrawnShape.h"
#include "Mac/CorvUIControls/tests/TableUIStrings.h"
#include "Mac/PreferencePane/AppSS/AppSSPopupController.h"
#include "Mac/PreferencePane/Helpers/GeneralSettings.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsAnalyticsViewController.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsKeys.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsLoggingViewController.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsSoftwareViewController.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsViewController.h"
#include "Mac/PreferencePane/MoreSettings/tests/MoreSettingsOnFakeAgent.h"
#include "Mac/PreferencePane/tests/BuildWindowTexts.h"
#include "Mac/PreferencePane/tests/KeylessResources.h"
#include "Mac/Common/Resources/ResourceKey.h"
#include "Platform/defaults/UserDefaults.h"

namespace prefpane::testing {
namespace {

using namespace std::chrono_literals;

// The brand's web domains the window's texts name, as the general settings would give them.
const corv::BrandDomains kMadeUpDomains{"corvane.example", "www.corvane.example", "corvane.example.jp",
                                        "www.corvane.example.jp"};

// The fake agent, with the device page's application profiles as a test gives them.
class ProfilesAgent final : public MoreSettingsAgent {
 public:
  // Shares the wrapped agent, so calls passed on are still recorded by the fake one and can be
  // checked there.
  ProfilesAgent(MoreSettingsAgentRef agent, plist::Array profiles) : agent_(std::move(agent)), profiles_(std::move(profiles)) {}
  std::optional<plist::Dictionary> getDeviceSettings(std::uint32_t c, std::uint32_t u) override {
    return agent_->getDeviceSettings(c, u);
  }
  void setDeviceSettings(std::uint32_t c, std::uint32_t u, const plist::Dictionary& s) override {
    agent_->setDeviceSettings(c, u, s);
  }
  void toggleMuteMicrophoneNotification(bool show) override { agent_->toggleMuteMicrophoneNotification(show); }
  void enableLoggingWithOptions(bool on, std::uint32_t o) override { agent_->enableLoggingWithOptions(on, o); }
  void collectLogsFromDate(double from) override { agent_->collectLogsFromDate(from); }
  bool thereArePendingUpdates() override { return agent_->thereArePendingUpdates(); }
  void installPendingUpdates() override { agent_->installPendingUpdates(); }
  void checkCorvMgrUpdates() override { agent_->checkCorvMgrUpdates(); }
  bool IsRequestsQueueEmpty() override { return agent_->IsRequestsQueueEmpty(); }
  void enableDeveloperMode(bool on) override { agent_->enableDeveloperMode(on); }
  // The same list whichever device is asked for; this is the one answer not taken from the wrapped
  // agent.
  std::optional<plist::Array> getProfilesList(std::uint32_t, std::uint32_t) override { return profiles_; }

 private:
  MoreSettingsAgentRef agent_;
  plist::Array profiles_;
};

// Adds to the shared fixture a way to answer the developer-mode agreement without showing it, a
// record of the status reports, and helpers that post the updater's notifications and wait for
// their arrival.
class GeneralPages : public MoreSettingsOnFakeAgent {
 protected:
  // The sheet and its completion are only stored, so the page stays in the state of waiting for an
  // answer until answerAgreement is called. The callbacks hold the fixture's address, so a page
  // using them must not outlive the test.
  MoreSettingsServices servicesWithAgreement() {
    MoreSettingsServices s = services();
    s.addModalNotification = [this](std::shared_ptr<ModalSheetViewController> sheet,
                                    ModalSheetViewController::CompletionBlock completion, QWidget*) {
      agreements.push_back(std::move(sheet));
      answer = std::move(completion);
    };
    s.updateDevmodeStatus = [this](bool on) { banner.push_back(on); };
    return s;
  }
  // Code 0 accepts and 1 cancels, as the tests below use them. The completion is moved to a local
  // before it runs, so that a new agreement requested from inside it can fill the member without
  // replacing the function being executed.
  void answerAgreement(std::int64_t code) {
    ASSERT_TRUE(answer);
    auto completion = std::move(answer);
    completion(nullptr, code, std::nullopt);
  }
  // The page is driven by the message id, the result and the product name; the context id is the
  // same in each post.
  void postUpdate(std::int64_t messageId, std::int64_t result, const std::string& product) {
    agent->postNotification(kUpdaterNotification, {{"message_id", messageId},
                                                   {"context_id", 4},
                                                   {"ipc_result", result},
                                                   {"product_name", product}});
  }
  // Lets every notification posted so far arrive.
  void deliverPosted() {
    // Posts a marker after the notifications and turns the loop until it arrives; as they are
    // delivered in order, the earlier ones have then arrived too. Tests need this where they
    // expect no change, since there is no new state to wait for.
    int markers = 0;
    const ipc::ObserverId marker =
        notifications->addObserver("com.corvane.test.marker", loop, [&](const ipc::Notification&) { ++markers; });
    agent->postNotification("com.corvane.test.marker", {});
    ASSERT_TRUE(turnUntil([&] { return markers == 1; }));
    notifications->removeObserver(marker);
  }
  static QString status(MoreSettingsSoftwareViewController& page) {
    return page.softwareUpdateStatus()->stringValue();
  }
  // Holds a share of each sheet requested, in order, so a sheet stays alive after the page lets go
  // of it.
  std::vector<std::shared_ptr<ModalSheetViewController>> agreements;
  // The completion of the latest request only; a second request replaces an unanswered first.
  ModalSheetViewController::CompletionBlock answer;
  // One entry per status reported, so an unwanted report shows up as an extra element.
  std::vector<bool> banner;
};

// The page's buttons are drawn as buttons, not as plain titles on the page.
TEST_F(GeneralPages, TheSoftwarePagesButtonsDrawTheirShape) {
  MoreSettingsSoftwareViewController page(services());
  QWidget* view = page.view();
  view->resize(600, 600);
  view->show();
  // The shape can be judged only once the window is really on screen, so the test waits for that
  // first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
  for (CorvaneRoundedButtonView* button : {page.softwareUpdateButtonOutlet(), page.devModeLaunchButton()}) {
    ASSERT_NE(button, nullptr);
    SCOPED_TRACE(button->objectName().toStdString());
    EXPECT_EQ(corv::ui::testing::shapeMissing(*button), "");
  }
}

// One page is taken through a chain of states, so the order of the posts matters: the same result
// gives different texts depending on whether an update is already known.
TEST_F(GeneralPages, TheUpdatersNotificationsDriveTheSoftwarePagesState) {
  MoreSettingsSoftwareViewController page(services());
  page.view();
  // A single space, not an empty text, before the first notification arrives.
  EXPECT_EQ(status(page), " ");
  EXPECT_EQ(page.versionTextFieldOutlet()->stringValue(), "Software version 10.26");

  postUpdate(0, 5, "corvmgr");
  ASSERT_TRUE(turnUntil([&] { return status(page) == "Downloading update..."; }));
  EXPECT_TRUE(page.updatesAvailable());
  // Result 0 would read as no update, but the download above has made one known, so the text must
  // stay. The next two posts must not change it either.
  postUpdate(0, 0, "corvmgr");
  postUpdate(3, 1, "corvmgr");        // the check's own id: only logged
  postUpdate(0, 7, "quorrin_keys");   // another product: ignored
  // The status is expected to stay the same, so waiting for a text would prove nothing; the marker
  // shows that all three posts were handled.
  deliverPosted();
  EXPECT_EQ(status(page), "Downloading update...") << "a known update is not 'No update available'";

  // After this pair no update is known any more: the status is emptied and the button offers a
  // check again.
  postUpdate(0, 8, "x2b365_fw");
  postUpdate(1, 3, "x2b365_fw");
  ASSERT_TRUE(turnUntil([&] { return status(page).isEmpty(); }));
  EXPECT_EQ(page.softwareUpdateButtonOutlet()->attributedTitle().string(), "CHECK FOR UPDATE");
  EXPECT_FALSE(page.updatesAvailable());

  postUpdate(2, 7, "corvmgr");
  ASSERT_TRUE(turnUntil([&] { return status(page) == "No Internet connection"; }));
  // The same post as the one that was ignored during the download. With no update known it now
  // sets the text.
  postUpdate(0, 0, "corvmgr");
  ASSERT_TRUE(turnUntil([&] { return status(page) == "No update available"; })) << "nothing known, the queue empty";
  postUpdate(0, 2, "corvmgr");  // DownloadFailure: the check did not work (no updater, say)
  ASSERT_TRUE(turnUntil([&] { return status(page) == paneLocalizedString(keylessResources(), "UpdateCheckFailed"); }))
      << "a failed check is not 'No update available': " << status(page).toStdString();
  postUpdate(0, 1, "corvmgr");
  ASSERT_TRUE(turnUntil([&] { return status(page) == "An update is available"; }));
  EXPECT_EQ(page.softwareUpdateButtonOutlet()->attributedTitle().string(), "INSTALL UPDATE...");

  page.deInit();
  // This post set the connection message earlier in the test. After deInit it must leave the text
  // alone, and the marker proves that it was delivered.
  postUpdate(2, 7, "corvmgr");
  deliverPosted();
  EXPECT_EQ(status(page), "An update is available") << "no longer observed after deInit";
}

// The pages read the general settings under the root the window hands them, never the
// machine's by default, and their controls the texts it hands them.
TEST(MoreSettingsServicesOfTheWindow, WithoutTheRootOfTheGeneralSettingsOrTheControlTextsAreRefused) {
  // Each refusal leaves out just one argument, an empty path first and then null texts. The last
  // call gives both and must pass, which ties the exceptions to the argument left out.
  runloop::ManualRunLoop loop;
  RecordedLinks links;
  const corv::testing::TempDir root;
  EXPECT_THROW(MoreSettingsServices(keylessResources(), loop, links.links, std::filesystem::path(),
                                    installedControlTexts()),
               std::invalid_argument);
  EXPECT_THROW(MoreSettingsServices(keylessResources(), loop, links.links, root.path(), nullptr),
               std::invalid_argument);
  EXPECT_NO_THROW(MoreSettingsServices(keylessResources(), loop, links.links, root.path(), installedControlTexts()));
}

// The stored settings say developer mode on and automatic checks off. The page shows the opposite
// of both, because without an agent it cannot read them and keeps the values it was made with.
TEST_F(GeneralPages, WithoutAnAgentTheSoftwarePageIsStillMadeWithDeveloperModeOff) {
  store(0xFFFF, 0xFFFF, {{"DeveloperModeOn", true}, {"automaticCheckUpdates", false}});
  connected = false;
  MoreSettingsSoftwareViewController page(servicesWithAgreement());
  page.view();
  EXPECT_FALSE(page.devModeStatus());
  EXPECT_EQ(page.automaticCheckForUpdatesOutlet()->state(), CorvaneCheckboxView::On) << "as the page was made";
  agent->clearCalls();
  page.checkNowAction();
  page.launchDevModeAgreementView();
  answerAgreement(0);
  // The agent is back before the records are read, so that nothing asked for while it was away may
  // reach it now.
  connected = true;
  syncWithAgent();
  EXPECT_TRUE(agent->recordedCalls("checkCorvMgrUpdates").empty());
  EXPECT_TRUE(agent->recordedCalls("enableDeveloperMode").empty());
  EXPECT_FALSE(page.devModeStatus());
  EXPECT_TRUE(banner.empty());
}

// The check is off in the store, so one click on the box has to write true. The button must lead
// to a check and not to an installation, as no update is pending.
TEST_F(GeneralPages, TheButtonChecksWhenNothingIsPendingAndTheCheckboxWritesItsKeyAlone) {
  store(0xFFFF, 0xFFFF, {{"automaticCheckUpdates", false}});
  MoreSettingsSoftwareViewController page(services());
  page.view();
  EXPECT_EQ(page.automaticCheckForUpdatesOutlet()->state(), CorvaneCheckboxView::Off);
  agent->clearCalls();
  QTest::mouseClick(page.softwareUpdateButtonOutlet(), Qt::LeftButton);
  settle();
  QTest::mouseClick(page.automaticCheckForUpdatesOutlet(), Qt::LeftButton);
  settle();
  syncWithAgent();
  EXPECT_EQ(agent->recordedCalls("checkCorvMgrUpdates").size(), 1u);
  EXPECT_TRUE(agent->recordedCalls("installPendingUpdates").empty());
  EXPECT_EQ(status(page), "Checking for update...");
  // Guards the next line, as back() on an empty list is undefined.
  ASSERT_FALSE(writes().empty());
  EXPECT_EQ(writes().back().settings, (plist::Dictionary{{"automaticCheckUpdates", true}}));
}

// Silent mode alone hides everything and clears the checkbox. With automatic updates also on, the
// update controls return with the box checked, but developer mode stays hidden.
TEST_F(GeneralPages, SilentModeHidesDeveloperModeAndTheUpdateControlsUnlessAutomaticUpdatesAreOn) {
  const struct {
    plist::Dictionary general;
    bool developer, updates;
    CorvaneCheckboxView::State box;
  } cases[] = {
      {{}, true, true, CorvaneCheckboxView::On},
      {{{"silent_mode_enabled", true}, {"auto_update_enabled", true}}, false, true, CorvaneCheckboxView::On},
      {{{"silent_mode_enabled", true}}, false, false, CorvaneCheckboxView::Off},
  };
  for (const auto& c : cases) {
    // Written before the page is made, so each row's page starts from its own settings.
    writeGeneralSettings(c.general);
    MoreSettingsSoftwareViewController page(services());
    QWidget* view = page.view();
    EXPECT_EQ(page.developerModeStak()->isVisibleTo(view), c.developer);
    EXPECT_EQ(page.softwareUpdateButtonOutlet()->isVisibleTo(view), c.updates);
    EXPECT_EQ(page.automaticCheckForUpdatesOutlet()->isVisibleTo(view), c.updates);
    EXPECT_EQ(page.automaticCheckForUpdatesOutlet()->state(), c.box);
  }
}

// Both pages are added to one sheet, which is how the analytics page learns of a change made on
// the software page. The opt-in starts off, so any move made by developer mode would be seen.
TEST_F(GeneralPages, AcceptingTheAgreementSwitchesDeveloperModeAndLeavesTheOptInAsItWas) {
  auto software = std::make_shared<MoreSettingsSoftwareViewController>(servicesWithAgreement());
  auto analyticsPage = std::make_shared<MoreSettingsAnalyticsViewController>(services());
  MoreSettingsViewController sheet(keylessResources(), installedControlTexts());
  sheet.addSettingsController(software);
  sheet.addSettingsController(analyticsPage);
  software->view();
  analyticsPage->view();
  ASSERT_EQ(analyticsPage->enableAnalyticsOutlet()->state(), CorvaneCheckboxView::Off);

  // Cancelled: nothing changes, and the siblings learn the state as it stands.
  QTest::mouseClick(software->devModeLaunchButton(), Qt::LeftButton);
  settle();
  ASSERT_EQ(agreements.size(), 1u);
  answerAgreement(1);
  EXPECT_FALSE(software->devModeStatus());
  EXPECT_FALSE(analyticsPage->developerModeOn());
  // Asking and then cancelling leaves just this one event.
  EXPECT_EQ(analytics.events, (std::vector<std::string>{"developer_mode_almost_enabled"}));

  agent->clearCalls();
  QTest::mouseClick(software->devModeLaunchButton(), Qt::LeftButton);
  settle();
  answerAgreement(0);
  syncWithAgent();
  EXPECT_TRUE(software->devModeStatus());
  const auto enables = agent->recordedCalls("enableDeveloperMode");
  ASSERT_EQ(enables.size(), 1u);
  // A single call that carries true: the cancelled attempt reached neither the agent nor, as the
  // list below shows, the banner.
  EXPECT_EQ(enables[0].arguments, (std::vector<plist::Value>{true}));
  EXPECT_TRUE(stored(0xFFFF, 0xFFFF).getBool("DeveloperModeOn"));
  EXPECT_EQ(banner, (std::vector<bool>{true}));
  EXPECT_EQ(software->devModeLaunchButton()->attributedTitle().string(), "DISABLE");
  EXPECT_TRUE(analyticsPage->developerModeOn()) << "the sibling has the record";
  // Checked after the page has been told it will appear, so a refresh at that moment must not
  // switch the opt-in on either.
  analyticsPage->viewWillAppear();
  EXPECT_EQ(analyticsPage->enableAnalyticsOutlet()->state(), CorvaneCheckboxView::Off) << "the user's own choice";
  EXPECT_TRUE(analytics.optIns.empty()) << "developer mode opts nobody in";
}

// A profile is kept only when the agent lists its path as whitelisted. The first path is, the
// second is listed but not whitelisted, and the third is not listed at all; the last two both fall
// back to the empty path, which stands for all applications.
TEST_F(GeneralPages, SwitchingDeveloperModeOffKeepsAWhiteListedProfileElseAllApplications) {
  device = deviceModel(0x2B365, "");
  showPageFor(0x2B365);
  const struct {
    const char* edited;
    const char* kept;
  } cases[] = {{"/usr/share/applications/gimp.desktop", "/usr/share/applications/gimp.desktop"},
               {"/usr/share/applications/firefox.desktop", ""},
               {"/usr/share/applications/unknown.desktop", ""}};
  const plist::Array profiles{
      plist::Dictionary{{"path", "/usr/share/applications/gimp.desktop"}, {"whitelisted", true}},
      plist::Dictionary{{"path", "/usr/share/applications/firefox.desktop"}, {"whitelisted", false}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edited);
    // Set again in each round, since the round before ended with developer mode switched off.
    store(0xFFFF, 0xFFFF, {{"DeveloperModeOn", true}});
    QWidget window;
    WindowAppSSAnalytics popupAnalytics{nullptr};  // its events recorded nowhere
    AppSSPopupController::Context popupContext;
    popupContext.analytics = &popupAnalytics;
    popupContext.agent = []() -> AppSSAgentRef { return nullptr; };
    popupContext.workerAgent = []() -> AppSSAgentRef { return nullptr; };
    AppSSPopupController popup(&window, keylessResources(), popupContext);
    // Ties the popup to the page being edited, whose profile path the software page is then
    // expected to change.
    popup.setAssociatedDeviceVC(shownPage.get());
    shownPage->currentConfiguredProfilePath = c.edited;
    MoreSettingsServices s = servicesWithAgreement();
    // Wraps the fixture's agent, so the profile list is scripted while settings are still read
    // from and written to the same store.
    auto scripted = std::make_shared<ProfilesAgent>(link, profiles);
    s.agent = [scripted]() -> MoreSettingsAgentRef { return scripted; };
    // The popup is captured by reference; it is declared before the page and so is destroyed after
    // it.
    s.popup = [&popup] { return &popup; };
    MoreSettingsSoftwareViewController page(s);
    page.view();
    ASSERT_TRUE(page.devModeStatus());
    // The shown page is shared by all rounds and its count keeps growing, so each round compares
    // with the count at its own start.
    const int reloads = shownPage->reloads;
    page.launchDevModeAgreementView();
    // Switching off goes through the same request and the same accepting answer as switching on.
    answerAgreement(0);
    EXPECT_FALSE(page.devModeStatus());
    EXPECT_EQ(shownPage->currentConfiguredProfilePath, c.kept);
    EXPECT_GT(shownPage->reloads, reloads) << "the page edited reloads";
    EXPECT_EQ(analytics.events.back(), "developer_mode_disabled");
  }
}

// The start time goes through the store as text: starting writes it, and stopping reads it back to
// decide from when logs are collected. Two hours pass in between, so a page that used the current
// time instead would be caught.
TEST_F(GeneralPages, LoggingStoresTheStartSwitchesBothLogsAndStopCollectsFromTheStoredStart) {
  MoreSettingsLoggingViewController page(services(), 0x2B365, 0);
  page.view();
  EXPECT_EQ(page.enableButton()->attributedTitle().string(), "Enable");
  agent->clearCalls();
  QTest::mouseClick(page.enableButton(), Qt::LeftButton);
  settle();
  syncWithAgent();
  EXPECT_EQ(page.enableButton()->attributedTitle().string(), "Save");
  EXPECT_EQ(page.enableLoggingText()->stringValue(), "Logging has started");
  const QString startText =
      QDateTime::fromSecsSinceEpoch(1'798'000'000).toString(MoreSettingsLoggingViewController::kTimeFormat);
  const plist::Dictionary global = stored(0xFFFF, 0xFFFF);
  EXPECT_TRUE(global.getBool("logCollectionEnabled"));
  EXPECT_EQ(global.getString("logCollectionEnabledTime"), startText.toStdString());
  // The order in the agent's full call list is compared. If no write was recorded, its position is
  // the end of the list, and the comparison fails as well.
  const std::vector<std::string> calls = agent->calls();
  const auto write = std::find(calls.begin(), calls.end(), "setDeviceSettingsUnitIdSettings");
  const auto enable = std::find(calls.begin(), calls.end(), "enableLoggingWithOptions");
  ASSERT_NE(enable, calls.end());
  EXPECT_LT(write, enable) << "the start is stored before logging is switched on";
  EXPECT_EQ(agent->recordedCalls("enableLoggingWithOptions")[0].arguments,
            (std::vector<plist::Value>{true, std::uint32_t{0}}));
  // Opened under the test's own folder, so the machine's real defaults are neither read nor
  // changed.
  defaults::UserDefaults xlog("com.corvane.xlog", folder / "defaults");
  EXPECT_TRUE(xlog.boolForKey("com.corvane.prefpane.logging"));
  EXPECT_EQ(xlog.integerForKey("com.corvane.prefpane.loggingOutput"), 4);
  EXPECT_EQ(windowLog, (std::vector<bool>{true}));

  agent->clearCalls();
  wallClock += 2h;
  QTest::mouseClick(page.enableButton(), Qt::LeftButton);
  settle();
  syncWithAgent();
  EXPECT_EQ(page.enableButton()->attributedTitle().string(), "Enable");
  EXPECT_EQ(page.enableLoggingText()->stringValue(), "Thanks for helping us out");
  const auto collects = agent->recordedCalls("collectLogsFromDate");
  ASSERT_EQ(collects.size(), 1u);
  // The clock now stands at 1'798'007'200, so the value expected here can only come from the
  // stored start.
  EXPECT_EQ(collects[0].arguments, (std::vector<plist::Value>{1'798'000'000.0})) << "from the stored start";
  // The defaults of true here and "x" below make a missing key fail, so both values must really
  // have been written back.
  EXPECT_FALSE(stored(0xFFFF, 0xFFFF).getBool("logCollectionEnabled", true));
  EXPECT_EQ(stored(0xFFFF, 0xFFFF).getString("logCollectionEnabledTime", "x"), "");
  // This object still holds what it read while logging was on; it has to read again to see what
  // the page stored.
  xlog.reload();
  EXPECT_FALSE(xlog.boolForKey("com.corvane.prefpane.logging", true));
  EXPECT_EQ(windowLog, (std::vector<bool>{true, false}));
}

// The stored start is no date, so collection falls back to 24 hours before now: 1'798'000'000 -
// 86'400 = 1'797'913'600. The enabled flag is still honoured, which is why the button already
// offers to save when the page comes up.
TEST_F(GeneralPages, AStartThatDoesNotParseCollectsTheLastDayAndTheAgentsTimeOutTurnsThePageBack) {
  store(0xFFFF, 0xFFFF, {{"logCollectionEnabled", true}, {"logCollectionEnabledTime", "yesterday-ish"}});
  MoreSettingsLoggingViewController page(services(), 0x2B365, 0);
  page.view();
  EXPECT_TRUE(page.logCollectionEnabled());
  EXPECT_EQ(page.enableButton()->attributedTitle().string(), "Save");
  agent->clearCalls();
  QTest::mouseClick(page.enableButton(), Qt::LeftButton);
  settle();
  syncWithAgent();
  const auto collects = agent->recordedCalls("collectLogsFromDate");
  ASSERT_EQ(collects.size(), 1u);
  EXPECT_EQ(collects[0].arguments, (std::vector<plist::Value>{1'798'000'000.0 - 24 * 3600}));

  // Started again, then ended by the agent: a device's notification changes nothing, the
  // global settings' one turns the page back.
  QTest::mouseClick(page.enableButton(), Qt::LeftButton);
  settle();
  ASSERT_TRUE(page.logCollectionEnabled());
  // The first post has the right key but a device's product id, the second the global id without
  // the key. Neither may end logging; in particular, an absent key must not be read as false.
  agent->postDeviceNotification({{"productId", 0x2B365}, {"data", plist::Dictionary{{"logCollectionEnabled", false}}}});
  agent->postDeviceNotification({{"productId", 0xFFFF}, {"data", plist::Dictionary{{"lowBatteryOsd", true}}}});
  deliverPosted();
  EXPECT_TRUE(page.logCollectionEnabled());
  agent->postDeviceNotification({{"productId", 0xFFFF}, {"data", plist::Dictionary{{"logCollectionEnabled", false}}}});
  ASSERT_TRUE(turnUntil([&] { return !page.logCollectionEnabled(); }));
  EXPECT_EQ(page.enableButton()->attributedTitle().string(), "Enable");
  EXPECT_EQ(page.enableLoggingText()->stringValue(), "Thanks for helping us out");
}

// Only silent mode and sharing together let the policy decide: the box is on and locked, and one
// opt-in is sent as the page is made. In the other rows the box follows the user's stored choice,
// stays usable, and nothing is sent.
TEST_F(GeneralPages, TheOptInIsTheUsersOwnUnlessTheAdministratorsPolicyHoldsIt) {
  const struct {
    const char* name;
    plist::Dictionary general;
    bool developerMode;
    bool optedIn;
    CorvaneCheckboxView::State box;
    bool enabled;
    std::vector<bool> optIns;
  } cases[] = {
      {"developer mode, not opted in", {}, true, false, CorvaneCheckboxView::Off, true, {}},
      {"developer mode, opted in", {}, true, true, CorvaneCheckboxView::On, true, {}},
      {"silent mode with sharing", {{"silent_mode_enabled", true}, {"share_analytics_enabled", true}}, false, false,
       CorvaneCheckboxView::On, false, {true}},
      {"sharing without silent mode", {{"share_analytics_enabled", true}}, false, false, CorvaneCheckboxView::Off, true,
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeGeneralSettings(c.general);
    store(0xFFFF, 0xFFFF, {{"DeveloperModeOn", c.developerMode}});
    analytics.optedIn = c.optedIn;
    // The recorder is shared by the rows, so it is emptied before each page is made.
    analytics.optIns.clear();
    MoreSettingsAnalyticsViewController page(services());
    page.view();
    EXPECT_EQ(page.enableAnalyticsOutlet()->state(), c.box);
    EXPECT_EQ(page.enableAnalyticsOutlet()->isEnabled(), c.enabled);
    EXPECT_EQ(analytics.optIns, c.optIns);
  }
}

TEST_F(GeneralPages, TheCheckboxOptsOutAndCheckingWhileOptedInSendsNothing) {
  analytics.optedIn = true;
  const PaneResources resources({}, std::nullopt, kMadeUpDomains);
  MoreSettingsAnalyticsViewController page(services(resources));
  page.view();
  ASSERT_EQ(page.enableAnalyticsOutlet()->state(), CorvaneCheckboxView::On);
  // Saving with the box on while already opted in is no change, so nothing is sent. The click then
  // turns the box off, and a single false follows.
  page.saveGlobalPreferences();
  EXPECT_TRUE(analytics.optIns.empty()) << "on and opted in: nothing";
  QTest::mouseClick(page.enableAnalyticsOutlet(), Qt::LeftButton);
  settle();
  EXPECT_EQ(analytics.optIns, (std::vector<bool>{false}));
  page.privacyURLClicked();
  ASSERT_EQ(recordedLinks.opened().size(), 1u);
  EXPECT_EQ(QUrl(QString::fromStdString(recordedLinks.opened()[0])).scheme(), "https");
  EXPECT_TRUE(recordedLinks.opened()[0].ends_with("/legal/product-privacy-policy.html"));
  // A percent sign left in the address would mean that the place for the domain was never filled
  // in.
  EXPECT_EQ(recordedLinks.opened()[0].find('%'), std::string::npos) << "the domain is the region's";
}


// The privacy policy lies on the maker's domain the administrator's general settings name,
// else on the maker's own: an https address with a host, which the system's browser opens.
TEST_F(GeneralPages, ThePrivacyPolicyIsOnTheMakersDomain) {
  // The last row holds a slash and a question mark, so it is no host name. Put in as it stands, it
  // would push the policy's path behind the question mark; the maker's own domain is used instead.
  struct Case {
    const char* what;
    plist::Dictionary general;
    std::string address;
  } const cases[] = {
      {"nothing set", {}, "https://corvane.com/legal/product-privacy-policy.html"},
      {"a domain set",
       {{"makerWebDomain", "corvane.example"}},
       "https://corvane.example/legal/product-privacy-policy.html"},
      {"not a host name",
       {{"makerWebDomain", "corvane.example/evil?"}},
       "https://corvane.com/legal/product-privacy-policy.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GeneralSettings settings;
    settings.values = c.general;
    const PaneResources resources({}, std::nullopt, settings.brandDomains());
    // The recorded links outlive each row's page, so they are cleared for the count of one below
    // to hold in each row.
    recordedLinks.launcher.launches.clear();
    MoreSettingsAnalyticsViewController page(services(resources));
    page.view();
    page.privacyURLClicked();
    ASSERT_EQ(recordedLinks.opened().size(), 1u);
    EXPECT_EQ(recordedLinks.opened()[0], c.address);
    EXPECT_TRUE(corv::ui::isLinkTheSystemMayOpen(QUrl(QString::fromStdString(recordedLinks.opened()[0]))));
  }
}

// The explanation is a text with a link: a click on the link opens the privacy policy of
// the user's region and records the link's events.
TEST_F(GeneralPages, TheExplanationsLinkOpensThePrivacyPolicy) {
  // Needs the real texts: the test looks for the link's words in the explanation as it is shown.
  BuildWindowTexts texts("en_US", kMadeUpDomains);
  MoreSettingsAnalyticsViewController page(services(texts.resources()));
  QWidget* view = page.view();
  view->resize(600, 400);
  // The view must be shown and laid out before the position of the words in it can be measured.
  view->show();
  settle();
  CorvaneWebKitTextField* explanation = page.analyticsDescriptionOutlet();
  ASSERT_NE(explanation, nullptr);
  QTextBrowser* browser = explanation->browser();
  // The link's words in the shown text, and a point in their middle.
  QTextCursor link = browser->document()->find("privacy policy");
  ASSERT_FALSE(link.isNull()) << explanation->shownPage().toStdString();
  ASSERT_TRUE(link.charFormat().isAnchor()) << "the words are a link";
  QTextCursor middle(browser->document());
  // Halfway between the selection's ends: the fourteen characters found at 30 to 44, say, give
  // position 37, well inside the link and away from its edges.
  middle.setPosition((link.selectionStart() + link.selectionEnd()) / 2);
  const QPoint at = browser->cursorRect(middle).center();
  // Counted just before the click, so events recorded while the page was made do not matter.
  const std::size_t eventsBefore = analytics.events.size();
  // Sent to the viewport, because cursorRect gives its rectangle in the viewport's coordinates.
  QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, at);
  settle();
  ASSERT_EQ(recordedLinks.opened().size(), 1u);
  EXPECT_EQ(QUrl(QString::fromStdString(recordedLinks.opened()[0])).scheme(), "https");
  EXPECT_TRUE(recordedLinks.opened()[0].ends_with("/legal/product-privacy-policy.html")) << recordedLinks.opened()[0];
  EXPECT_EQ(recordedLinks.opened()[0].find('%'), std::string::npos) << "the domain is the region's";
  EXPECT_EQ(analytics.events.size(), eventsBefore + 2) << "the privacy-policy click and the opened link";
}

// The general pages and the sheet hand the texts they are made with to their views as they
// make them: their controls read them before the sheet places a page (the analytics
// explanation takes its colours from them), and a sheet made without them is refused.
TEST_F(GeneralPages, ThePagesAndTheSheetReadTheTextsTheyAreHandedBeforeTheyArePlaced) {
  // Gives the same made-up colour for each request, so finding it in a page proves that these
  // texts were asked and not some default.
  struct MarkedColours : TableUIStrings {
    std::optional<QString> hex(const QColor&) const override { return QStringLiteral("#0A0B0C"); }
  };
  auto texts = std::make_shared<MarkedColours>();
  MoreSettingsServices handed = services();
  handed.controlTexts = texts;

  auto analyticsPage = std::make_shared<MoreSettingsAnalyticsViewController>(handed);
  auto software = std::make_shared<MoreSettingsSoftwareViewController>(handed);
  const struct {
    const char* name;
    MoreSettingsControllerProtocol* page;
  } pages[] = {{"analytics", analyticsPage.get()}, {"software", software.get()}};
  for (const auto& row : pages) {
    SCOPED_TRACE(row.name);
    QWidget* view = row.page->view();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->parentWidget(), nullptr) << "no sheet holds the page yet";
    // Compares addresses, not contents: the view must use the very object handed in, already at a
    // time when it has no parent to take texts from.
    EXPECT_EQ(&corv::ui::UIStrings::of(*view), texts.get());
  }
  const QString shown = analyticsPage->analyticsDescriptionOutlet()->shownPage();
  EXPECT_TRUE(shown.contains(QStringLiteral("#0A0B0C"))) << shown.toStdString();

  MoreSettingsViewController sheet(keylessResources(), texts);
  // Makes the sheet's controls without showing the sheet, so the button can be checked on its own.
  sheet.preloadUI();
  ASSERT_NE(sheet.okButton(), nullptr);
  EXPECT_EQ(&corv::ui::UIStrings::of(*sheet.okButton()), texts.get());
  EXPECT_THROW(MoreSettingsViewController(keylessResources(), nullptr), std::invalid_argument);
}

// The pages show the texts of the resources they are handed: here the Japanese ones.
TEST_F(GeneralPages, ThePagesShowTheTextsOfTheResourcesTheyAreHanded) {
  const PaneResources japanese(CORV_PREFPANE_RESOURCES_DIR, corv::readResourceKeyFile(CORV_RESOURCE_KEY_FILE),
                               corv::BrandDomains{}, corv::Locale("ja_JP"));
  // Without the key the Japanese texts could not be read, so the test stops here and names the key
  // file.
  ASSERT_TRUE(japanese.hasKey()) << CORV_RESOURCE_KEY_FILE;
  // Each name is asked of a page whose view is never made, so it has to come from the resources
  // alone.
  EXPECT_EQ(MoreSettingsSoftwareViewController(services(japanese)).settingsItemName(),
            "\u30bd\u30d5\u30c8\u30a6\u30a7\u30a2");
  EXPECT_EQ(MoreSettingsAnalyticsViewController(services(japanese)).settingsItemName(), "\u5206\u6790");
  EXPECT_EQ(MoreSettingsLoggingViewController(services(japanese), 0x4082, 0).settingsItemName(), "\u30ed\u30b0");
}

}  // namespace
}  // namespace prefpane::testing
