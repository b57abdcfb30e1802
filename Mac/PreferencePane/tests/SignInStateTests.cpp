// The footer's account and profile buttons by sign-in state and general settings, the
// account button's badge from the agent, the sign-in onboarding offered until it has run,
// the account button on a short window, the automatic backup on leaving a device, the
// computer's identifier and the linked mouse-and-keyboard pairs.

#include <fstream>

#include "Mac/CorvUIControls/tests/ManualAnimationDriver.h"
#include "Mac/PreferencePane/Helpers/ColvetPairs.h"
#include "Mac/Common/AppKitAdditions/ViewAlpha.h"
#include "Mac/PreferencePane/tests/PaneOnFakeAgent.h"
#include "Platform/plist/File.h"
#include "Mac/PreferencePane/tests/KeylessResources.h"

namespace prefpane::testing {
namespace {

class SignedOutAfterTimeout final : public agent::AccountBackend {
 public:
  bool didAutomaticallySignout() override { return true; }
};

// An account controller that records the backups asked for.
class RecordingSSO final : public QBSSO {
 public:
  using QBSSO::QBSSO;
  void storeBackUpForDeviceSerialReasonResponse(std::uint32_t pid, std::uint32_t unitId, int reason,
                                                const Response& response) override {
    backups.push_back({pid, unitId, reason});
    plist::Dictionary result;
    result.set("error_code", plist::Value(408));
    response(false, result, "");
  }
  struct Backup {
    std::uint32_t pid, unitId;
    int reason;
    bool operator==(const Backup&) const = default;
  };
  std::vector<Backup> backups;
};

class SignInState : public PaneOnFakeAgent {
 protected:
  void writeGeneralSettings(bool silent, bool sso) {
    plist::Dictionary settings;
    settings.set("silent_mode_enabled", plist::Value(silent));
    settings.set("sso_enabled", plist::Value(sso));
    ASSERT_TRUE(plist::writePropertyListFile(folder / "etc/corvane/com.corvane.manager.generalsettings.plist",
                                             plist::Value(settings)).ok());
  }
  void makePaneHere() {
    pane = std::make_unique<PrefsPane>(withKeylessResources(PrefsPane::Context{
        &host, &loop, link.get(), &hostDefaults, permissions.get(), keyboardGrabs, &pluginTexts, &pages, {}, {}, folder.path()}));
    pane->assignMainView();
  }
  void connect() {
    pane->mainViewDidLoad();
    pane->willSelect();
    pane->didSelect();
    ASSERT_TRUE(turnUntil([&] { return pane->hasCurrentPage(); }));
  }
  double alpha(QWidget* w) { return corv::alphaValue(*w); }
};

TEST_F(SignInState, FooterButtonsFollowTheSignInStateUnlessSilentModeHidesTheAccount) {
  struct Case {
    bool silent, ssoSwitch, signedIn;
    double accountAlpha, profileAlpha;
    bool enabled;
  };
  const Case cases[] = {
      {false, false, false, 1, 0, true}, {false, false, true, 0, 1, true}, {true, true, false, 1, 0, true},
      {true, true, true, 0, 1, true},    {true, false, false, 0, 0, false}, {true, false, true, 0, 0, false},
  };
  makePaneHere();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "silent " << c.silent << " sso " << c.ssoSwitch << " in " << c.signedIn);
    writeGeneralSettings(c.silent, c.ssoSwitch);
    pane->updateLoggedInUI(c.signedIn);
    EXPECT_EQ(alpha(pane->SSOButton()), c.accountAlpha);
    EXPECT_EQ(alpha(pane->profileButton()), c.profileAlpha);
    EXPECT_EQ(pane->SSOButton()->isEnabled(), c.enabled);
    EXPECT_EQ(pane->profileButton()->hoverable, c.enabled);
  }
}

TEST_F(SignInState, TheManagedCopyServesWhenTheAdministratorsFileIsMissing) {
  makePaneHere();
  plist::Dictionary settings;
  settings.set("silent_mode_enabled", plist::Value(true));
  ASSERT_TRUE(plist::writePropertyListFile(folder / "etc/corvane/managed/com.corvane.manager.generalsettings.plist",
                                           plist::Value(settings)).ok());
  pane->updateLoggedInUI(false);
  EXPECT_EQ(alpha(pane->SSOButton()), 0.0);
}

TEST_F(SignInState, TheAccountButtonCarriesABadgeOnlyWhenTheAgentSignedTheUserOut) {
  makePaneHere();
  pane->updateLoggedInUI(false);
  EXPECT_FALSE(pane->SSOButton()->showBadge());  // no agent to ask
  agent = std::make_unique<agent::testing::ServedAgent>(
      bus->address(), nullptr, [](agent::Neighbours& n) { n.account = std::make_shared<SignedOutAfterTimeout>(); });
  connect();
  EXPECT_TRUE(pane->SSOButton()->showBadge());
  pane->updateProfileUnverifiedBadge();
  EXPECT_TRUE(pane->profileButton()->showBadge());  // the least account is not verified
}

TEST_F(SignInState, TheSignInOnboardingIsOfferedUntilItHasRun) {
  startAgent();
  makePaneHere();
  connect();
  const int before = pane->sso().sheetsOpened();
  pane->showSSOOnboardingIfNeeded();
  EXPECT_EQ(pane->sso().sheetsOpened(), before + 1);
  // No presenter in this window: the offer ends at once, and leaves the account button
  // usable (it stayed busy for good before).
  EXPECT_FALSE(pane->sso().busy());
  pane->sso().close();
  EXPECT_FALSE(pane->sso().busy());  // the sheet's end clears it
  plist::Dictionary notRun;  // whatever the sheet's end wrote: the onboarding has not run
  notRun.set(PrefsPane::kDaemonKeySSOOnboardingHasRun, plist::Value(false));
  link->daemonProxy()->setDeviceSettingsUnitIdSettings(0xFFFF, 0xFFFF, notRun);
  syncWithAgent();

  pane->pluginOnboardingRequested = true;
  pane->showSSOOnboardingIfNeeded();
  EXPECT_EQ(pane->sso().sheetsOpened(), before + 1);
  pane->pluginOnboardingRequested = false;

  writeGeneralSettings(true, false);
  pane->showSSOOnboardingIfNeeded();
  EXPECT_EQ(pane->sso().sheetsOpened(), before + 1);
  writeGeneralSettings(false, false);

  plist::Dictionary ran;
  ran.set(PrefsPane::kDaemonKeySSOOnboardingHasRun, plist::Value(true));
  link->daemonProxy()->setDeviceSettingsUnitIdSettings(0xFFFF, 0xFFFF, ran);
  syncWithAgent();
  pane->showSSOOnboardingIfNeeded();
  EXPECT_EQ(pane->sso().sheetsOpened(), before + 1);
}

TEST_F(SignInState, TheAccountButtonOnAShortWindowGrowsItFirstAndOpensTheSheetAtTheEnd) {
  ManualAnimationDriver driver;
  startAgent();
  plist::Dictionary ran;  // no onboarding of its own at the end of the growth
  ran.set(PrefsPane::kDaemonKeySSOOnboardingHasRun, plist::Value(true));
  agent->onLoop([&] { agent->rig().api->setDeviceSettingsUnitIdSettings(0xFFFF, 0xFFFF, ran); });
  makePaneHere();
  pane->mainViewDidLoad();
  pane->willSelect();
  pane->didSelect();
  ASSERT_TRUE(turnUntil([&] { return pane->hasCurrentPage(); }));
  ASSERT_TRUE(pane->isShortWindow());
  const int before = pane->sso().sheetsOpened();
  pane->SSOButton()->click();
  EXPECT_TRUE(pane->ForcedSSOLoginRequested);
  EXPECT_EQ(pane->sso().sheetsOpened(), before);
  while (loop.runOnce() > 0) {
  }
  EXPECT_FALSE(pane->isShortWindow());
  for (int i = 0; i < 4; ++i) driver.advanceBy(300);
  EXPECT_EQ(pane->sso().sheetsOpened(), before + 1);
  EXPECT_FALSE(pane->ForcedSSOLoginRequested);
}

TEST_F(SignInState, LeavingADeviceAsksForItsBackupWithReasonThree) {
  makePaneHere();
  auto sso =
      std::make_unique<RecordingSSO>(pane.get(), *link, *windowResources, recordedLinks.links, loop,
                                     QBSSO::OnboarderMaker{}, nullptr);
  RecordingSSO* recorded = sso.get();
  pane->setSSO(std::move(sso));
  pane->autoSaveBackUpForDeviceUnitId(0x4082, 0x1A2B4082);
  EXPECT_EQ(recorded->backups, (std::vector<RecordingSSO::Backup>{{0x4082, 0x1A2B4082, 3}}));
  EXPECT_TRUE(log.has(3, "SSO request timed out."));
}

TEST_F(SignInState, TheComputersIdentifierIsTheKeyedFirstMachineIdAndIsKept) {
  const auto missing = folder / "none";
  const auto file = folder / "machine-id";
  pane = std::make_unique<PrefsPane>(withKeylessResources(PrefsPane::Context{&host, &loop, link.get(), &hostDefaults, permissions.get(), keyboardGrabs,
                                                        &pluginTexts, &pages, {}, {}, folder.path(), {missing, file}}));
  EXPECT_EQ(pane->uniqueIdentifierForComputer(), std::nullopt);  // tried again at the next call
  std::ofstream(file) << "0123456789abcdef0123456789abcdef\n";
  const auto id = pane->uniqueIdentifierForComputer();
  ASSERT_TRUE(id);
  EXPECT_EQ(*id, "83ae5bcca84447b2b8b969e69e9102ec");  // HMAC-SHA256 keyed with the machine id, as systemd derives it
  std::filesystem::remove(file);
  EXPECT_EQ(pane->uniqueIdentifierForComputer(), id);
}

TEST(LinkedPairs, MiceComeFirstAndEachListHoldsItsOwnIds) {
  struct Case {
    std::uint32_t mouse, keyboard;
    bool combo;
  };
  const Case cases[] = {{0xEB020, 0x6B350, true},   {0x6B015, 0x2B363, true},  {0x6B350, 0xEB020, false},
                        {0xEB020, 0xEB020, false},  {0x4082, 0x6B350, false},  {0x6B023, 0x6B33B, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.mouse << " " << c.keyboard);
    EXPECT_EQ(isColvetComboWithMousePidWithKeyboardPid(c.mouse, c.keyboard), c.combo);
  }
  EXPECT_TRUE(isColvetKeyboard(0x6B350));
  EXPECT_FALSE(isColvetMouse(0x6B350));
  EXPECT_TRUE(isColvetMouse(0xEB020));
  EXPECT_FALSE(isColvetKeyboard(0xEB020));
}

TEST_F(SignInState, AListedLinkableMouseMakesTheMousePaired) {
  FixedPageClass linkedMousePage{{"TestLinkedMousePage", {0xEB020}, {3}, 1, {}, {}}};
  pages.registerViewControllerForPid(linkedMousePage, 0xEB020);
  startAgent();
  auto mouse = fakeMouse(0xEB020, "Test Linked Mouse");
  addDevice(mouse);
  makePaneHere();
  EXPECT_FALSE(pane->isColvetMousePaired());
  connect();
  ASSERT_EQ(pane->devices().size(), 1u);
  EXPECT_TRUE(pane->isColvetMousePaired());
}

}  // namespace
}  // namespace prefpane::testing
