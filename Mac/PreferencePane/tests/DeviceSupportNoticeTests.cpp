// The device-support notices on the fake agent: the older product's devices (one
// suppressed device suppresses the notice), the successor-only devices (a suppressed one
// is left out), the "Don't show this message again" choices written as one-key global
// settings read again first, the successor's page when it is not installed, and the
// restart notice retried until the window is there.

#include "Mac/Common/FoundationAdditions/NSString+Branded.h"
#include "Mac/CorvUIControls/tests/ManualAnimationDriver.h"
#include "Mac/PreferencePane/Notices/DeviceNeedsHalvetViewController.h"
#include "Mac/PreferencePane/Notices/DontShowAgain.h"
#include "Mac/PreferencePane/Notices/NewNonBrivelDeviceNeedsViewController.h"
#include "Mac/PreferencePane/Notices/SystemRestartRequiredViewController.h"
#include "Mac/PreferencePane/tests/PaneOnFakeAgent.h"
#include "Mac/PreferencePane/tests/KeylessResources.h"

namespace prefpane::testing {
namespace {

// Drives the window's notices from end to end: a test seeds the fake agent with device maps and
// stored choices, opens the window, lets animations and loop work run out, then acts on the front
// sheet and reads the agent's global settings back. The seeding has to come before the window
// opens, because the notices are decided from what the agent holds by then. Agent state is touched
// only inside onLoop. Opened addresses land in a vector, so nothing reaches a browser, and the
// page-address checks at the end need neither window nor agent.
class DeviceSupportNotices : public PaneOnFakeAgent {
 protected:
  void SetUp() override {
    PaneOnFakeAgent::SetUp();
    if (IsSkipped()) return;
    startAgent();
  }
  // Both maps are replaced on every call, so passing {} for one clears that group. The lambda
  // moves from the parameters by reference and therefore relies on onLoop returning only after it
  // has run.
  void serve(std::map<std::uint32_t, std::string> halvet, std::map<std::uint32_t, std::string> newNonBrivel) {
    agent->onLoop([&] {
      agent->rig().devices.halvet = std::move(halvet);
      agent->rig().devices.newNonBrivel = std::move(newNonBrivel);
    });
  }
  // Sends a dictionary holding just this key, under the same 0xFFFF/0xFFFF pair that global()
  // reads. The value is the complete set of choices for the notice, keyed by product id text such
  // as "0xc062".
  void storeGlobal(const char* key, plist::Dictionary value) {
    plist::Dictionary one;
    one.set(key, plist::Value(std::move(value)));
    agent->onLoop([&] { agent->rig().api->setDeviceSettingsUnitIdSettings(0xFFFF, 0xFFFF, one); });
  }
  plist::Dictionary global() {
    plist::Dictionary out;
    agent->onLoop([&] { out = agent->rig().api->getDeviceSettingsUnitId(0xFFFF, 0xFFFF); });
    return out;
  }
  // Opens the window on the no-devices page, lets it grow and shows what it queued.
  void openAndSettle() {
    // The context is filled by position, so the empty braces hold the places of members left at
    // their defaults; folder.path() must stay in its slot. The last member is a function that
    // builds the links when called, not a finished set of links.
    pane = std::make_unique<PrefsPane>(withKeylessResources(PrefsPane::Context{&host, &loop, link.get(), &hostDefaults, permissions.get(), keyboardGrabs,
                                                          &pluginTexts, &pages, {}, {}, folder.path(), {}, [this] {
                                                            DeviceSupportLinks links;
                                                            links.halvetSupportArticle = "https://support.test/old";
                                                            links.halvetReceiverSupportArticle =
                                                                "https://support.test/old-receiver";
                                                            links.velmoraPage = "https://velmora.test/get";
                                                            links.openLink = [this](const std::string& a) {
                                                              opened.push_back(a);
                                                              return true;
                                                            };
                                                            // Reads the field at the time of the call, so a test
                                                            // may set velmora at any point before the click.
                                                            links.launchOrActivateVelmora = [this] { return velmora; };
                                                            links.loop = &loop;
                                                            return links;
                                                          }}));
    openMadePaneAndGrow();
    settle();
  }
  // Finishing an animation can post loop work, and that work can start another animation, so the
  // two are alternated: four rounds of 300, 1200 in all, each draining the loop until runOnce
  // reports nothing done.
  void settle() {
    for (int i = 0; i < 4; ++i) {
      driver.advanceBy(300);
      while (loop.runOnce() > 0) {
      }
    }
  }
  // Looks at the front sheet only. Null means that no sheet is up or that the front one is of
  // another type.
  template <class T>
  T* shown() {
    const auto& sheets = pane->modalQueue().arrayModalViewControllers();
    return sheets.empty() ? nullptr : dynamic_cast<T*>(sheets.front().get());
  }
  // The window goes first, while the link, loop and agent it points to still exist. Qt objects
  // released with deleteLater are then destroyed here, before the base fixture takes its parts
  // down.
  void TearDown() override {
    pane.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PaneOnFakeAgent::TearDown();
  }

  ManualAnimationDriver driver;
  std::vector<std::string> opened;
  long velmora = 0;
};

TEST_F(DeviceSupportNotices, OneSuppressedOlderProductDeviceSuppressesTheNotice) {
  serve({{0x1017, "Test Old Mouse"}, {0xC062, "Test Old Keyboard"}}, {});
  // Only 0xC062 is suppressed and 0x1017 has no stored choice, yet no notice may appear for
  // either.
  storeGlobal(DontShowAgain::kDontShowDevicesNeedHalvetPanel, plist::Dictionary{{"0xc062", true}});
  openAndSettle();
  EXPECT_EQ(shown<DeviceNeedsHalvetViewController>(), nullptr);
}

TEST_F(DeviceSupportNotices, TheOlderProductNoticeListsItsDevicesAndStoresTheChoiceForEach) {
  serve({{0x400A, "Test Receiver"}, {0x1017, "Test Old Mouse"}}, {});
  // Neither entry suppresses the notice: 0xc062 is true but not among the served devices, and
  // 0x1017 is served but stored as false.
  storeGlobal(DontShowAgain::kDontShowDevicesNeedHalvetPanel, plist::Dictionary{{"0xc062", true}, {"0x1017", false}});
  openAndSettle();
  auto* notice = shown<DeviceNeedsHalvetViewController>();
  ASSERT_NE(notice, nullptr);
  // Ascending product id, which also sets the order of the names in the text below.
  EXPECT_EQ(notice->pidList(), (std::vector<std::uint32_t>{0x1017, 0x400A}));
  EXPECT_EQ(notice->devicesTextField()->stringValue(), "Test Old Mouse, Test Receiver");
  // With the receiver in the list, the click opens the receiver article instead of the general
  // one.
  notice->urlClicked();
  EXPECT_EQ(opened, std::vector<std::string>{"https://support.test/old-receiver"});

  // Another window stores a choice meanwhile; it is kept.
  storeGlobal(DontShowAgain::kDontShowDevicesNeedHalvetPanel,
              plist::Dictionary{{"0xc062", true}, {"0x1017", false}, {"0xb023", true}});
  // The box has to be set before the sheet closes, since closing is what stores its state for the
  // listed devices.
  notice->checkBoxOutlet()->setState(CorvaneCheckboxView::On);
  notice->closeSheet();
  // Lets the window's write reach the agent before the settings are read back.
  syncWithAgent();
  const plist::Dictionary stored = global();
  const plist::Dictionary* choices = stored.getDict(DontShowAgain::kDontShowDevicesNeedHalvetPanel);
  ASSERT_NE(choices, nullptr);
  // 0xb023 survives only if the choices are read again at closing, as it was stored after the
  // notice opened. 0x1017 turns from false to true, 0x400a is new, and 0xc062 is carried over
  // though it was never listed.
  EXPECT_EQ(*choices,
            (plist::Dictionary{{"0xc062", true}, {"0x1017", true}, {"0xb023", true}, {"0x400a", true}}));
}

TEST_F(DeviceSupportNotices, TheSuccessorOnlyNoticeLeavesOutSuppressedDevicesAndOpensThePageWhenNotInstalled) {
  // No older-product devices are served, so that notice cannot take the front place in the queue.
  serve({}, {{0xB023, "Test New Mouse"}, {0xB024, "Test New Keyboard"}});
  storeGlobal(DontShowAgain::kDontShowNewNonBrivelDevicesPanel, plist::Dictionary{{"0xb023", true}});
  velmora = 1;  // not installed
  openAndSettle();
  auto* notice = shown<NewNonBrivelDeviceNeedsViewController>();
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->pidList(), std::vector<std::uint32_t>{0xB024});
  notice->launchVelmoraClicked();  // the box is cleared: false is stored for the device
  settle();
  EXPECT_EQ(opened, std::vector<std::string>{"https://velmora.test/get"});
  syncWithAgent();
  const plist::Dictionary stored = global();
  ASSERT_NE(stored.getDict(DontShowAgain::kDontShowNewNonBrivelDevicesPanel), nullptr);
  // The device left out of the notice keeps its true; the listed one gets an explicit false
  // instead of no entry.
  EXPECT_EQ(*stored.getDict(DontShowAgain::kDontShowNewNonBrivelDevicesPanel),
            (plist::Dictionary{{"0xb023", true}, {"0xb024", false}}));
}

TEST(SuccessorPage, TheCampaignAddsItsParametersAndJapanGetsItsDomain) {
  using C = NewNonBrivelDeviceNeedsViewController;
  const corv::BrandDomains domains{"corvane.test", "www.corvane.test", "corvanu.test", "www.corvanu.test"};
  EXPECT_EQ(C::velmoraPageAddress("https://www.corvane.test/velmora", 0, corv::Locale("en_US"), domains),
            "https://www.corvane.test/velmora");
  // Campaign 2 appends the query, while campaign 0 above leaves the address as it was.
  EXPECT_EQ(C::velmoraPageAddress("https://www.corvane.test/velmora", 2, corv::Locale("en_US"), domains),
            "https://www.corvane.test/velmora?utm_campaign=CPX_Velmora&utm_source=InAppMac&utm_medium=app");
  EXPECT_EQ(C::velmoraPageAddress("https://www.corvane.test/velmora", 0, corv::Locale("ja_JP"), domains),
            "https://www.corvanu.test/velmora");
  // Without domains nothing is replaced.
  EXPECT_EQ(C::velmoraPageAddress("https://www.corvane.test/velmora", 0, corv::Locale("ja_JP"), {}),
            "https://www.corvane.test/velmora");
  // An empty address stays empty even with a campaign, so no bare query string comes out.
  EXPECT_EQ(C::velmoraPageAddress("", 2, corv::Locale("en_US"), domains), "");
  EXPECT_EQ(DontShowAgain::productIdKey(0xC062), "0xc062");
  // Keys are lower-case hex padded to at least two digits: 5 gives "0x05". Stored choices are
  // found by this exact text.
  EXPECT_EQ(DontShowAgain::productIdKey(5), "0x05");
}

TEST_F(DeviceSupportNotices, TheRestartNoticeWaitsForTheWindowRetryingEachSecond) {
  // The agent holds the request before the window exists, so the window has to learn of it by
  // asking over the link.
  agent->onLoop([&] { agent->rig().delegate->showRestartRequiredNotification(); });
  makePane();
  pane->assignMainView();
  ASSERT_NE(linkedProxyOf(loop, *link), nullptr);
  pane->maybeShowRestartRequired();
  EXPECT_TRUE(log.has(3, "needsRestart=1"));
  EXPECT_TRUE(log.has(3, "... rescheduling restart dialog for later."));
  // Counted before the clock moves, so one retry interval must add exactly one more try.
  const size_t tries = log.countOf("Main window not visible yet...");
  loop.advance(PrefsPane::kRestartCheckRetry);
  EXPECT_EQ(log.countOf("Main window not visible yet..."), tries + 1);
  // The pending retry succeeds only now that the view is visible and has a page; the test does not
  // ask again itself.
  pane->mainView()->resize(800, 600);
  pane->mainView()->show();
  pane->changeViewController(kNoDevicesConnectedViewPid);
  loop.advance(PrefsPane::kRestartCheckRetry);
  settle();
  auto* notice = shown<SystemRestartRequiredViewController>();
  ASSERT_NE(notice, nullptr);
  pane->scheduleShowRestartRequired();  // at most once
  // The notice is still up at this point, so a second request would have shown as a waiting sheet.
  EXPECT_EQ(pane->modalQueue().queuedCount(), 0u);
  // Dismissing the notice must also clear the request in the agent, which the recorded calls show
  // after the sync.
  notice->cancelSheet();
  syncWithAgent();
  const auto calls = agent->calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "removeRestartRequiredNotification"), calls.end());
}

TEST_F(DeviceSupportNotices, TheColvetEditingModeIsThePageEditingTheFnGroup) {
  openAndSettle();
  EXPECT_FALSE(pane->isInColvetEditingMode());
  // Set straight on the page with no signal to the window, so the mode has to be worked out from
  // the current page at each call.
  pane->currentViewController()->settingsGroupBeingConfigured = kDaemonKeySettingsGroupFn;
  EXPECT_TRUE(pane->isInColvetEditingMode());
}

}  // namespace
}  // namespace prefpane::testing
