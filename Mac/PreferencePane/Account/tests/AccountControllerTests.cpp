// The account window controller over the fake agent: request ids, time-outs and their
// settings, the agent's extra time, replies routed once and the cache they carry, the
// account state read from the cache, links of the sheet and the browser sign-in's address,
// and the sign-ins asked for while a locked keyring keeps the account.

#include <QCryptographicHash>

#include "Mac/Onboarder/QBOnboarderCore.h"
#include "Mac/PreferencePane/Account/QBSSOUserProfile.h"
#include "Mac/PreferencePane/Account/WebSignInPKCE.h"
#include "Mac/PreferencePane/Account/tests/AccountSheetOnFakeAgent.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Mac/PreferencePane/Sheets/GenericModalNotificationViewController.h"
#include "Mac/PreferencePane/Sheets/GenericModalNotificationWithTitleViewController.h"

namespace prefpane::testing {
namespace {

using namespace std::chrono_literals;

// Follows one unanswered request to its end: the limit passes, the caller gets a failure made on
// this side, the agent is sent a cancel, and a late reply finds nothing left to complete.
TEST_F(AccountSheetOnFakeAgent, ARequestTimesOutAfterTheConfiguredSecondsAndTheAgentIsToldToCancelIt) {
  ASSERT_TRUE(hostDefaults.set(QBSSO::kTimeoutKey, plist::Value(10)));
  Reply r;
  sso().getInfo(recordInto(r));
  const std::string id = requestOf("SSOGetInfo");
  ASSERT_EQ(id.size(), 36u);
  // Equal to its own upper-case form, so the id holds no lower-case letter.
  EXPECT_EQ(QString::fromStdString(id).toUpper().toStdString(), id);
  // The two steps bracket the 10 s limit: nothing at 9.9 s, and exactly one answer at 10.1 s.
  loop.advance(9900ms);
  EXPECT_EQ(r.calls, 0);
  loop.advance(200ms);
  ASSERT_EQ(r.calls, 1);
  EXPECT_FALSE(r.succeeded);
  EXPECT_EQ(r.info.getInteger("error_code"), 408);
  EXPECT_EQ(r.error, "QBSSORequestTimedOut");
  syncWithAgent();
  const auto cancels = agent->recordedCalls("SSORequestCancelOperation");
  ASSERT_EQ(cancels.size(), 1u);
  // The cancel's first argument is the id the request went out with, which is how the agent can
  // tell which operation to drop.
  EXPECT_EQ(cancels[0].arguments.at(0).stringOr(""), id);

  // The reply that comes after its time-out is dropped, and leaves the cache alone.
  reply(id, true, plist::Dictionary{{"cache", true}, {"token", plist::Dictionary{{"access_token", "tok"}}}});
  EXPECT_EQ(r.calls, 1);
  EXPECT_FALSE(sso().isSignedIn());
  EXPECT_TRUE(log.has(3, "-- this request has already been removed from the pending requests."));
}

// The extra 60 s arrive at 30 s, so the new deadline is 90 s. At 89 s nothing has happened and at
// 91 s the request has timed out. Adding the amount to the old deadline would give 95 s and fail
// the last check; ignoring it would end the request at 35 s.
TEST_F(AccountSheetOnFakeAgent, ExtraTimeRestartsTheWaitFromItsArrival) {
  Reply r;
  sso().listBackUps(recordInto(r));
  const std::string id = requestOf("SSOListBackUps");
  loop.advance(30s);
  agentSays(plist::Dictionary{{"reason", "extraTime"}, {"request", id}, {"payload", plist::Dictionary{{"amount", 60}}}});
  loop.advance(59s);  // the default 35 s have long passed
  EXPECT_EQ(r.calls, 0);
  loop.advance(2s);
  ASSERT_EQ(r.calls, 1);
  EXPECT_EQ(r.info.getInteger("error_code"), 408);

  // Extra time for a request nobody waits for changes nothing.
  agentSays(plist::Dictionary{{"reason", "extraTime"}, {"request", id}, {"payload", plist::Dictionary{{"amount", 5}}}});
  EXPECT_TRUE(log.has(3, "-- We could not find request " + id + " in our pending requests"));
}

// Two requests are pending at once, so routing by id can be told from routing by order. The first
// reply fills the cache, the second empties it, and a repeat of the first must not fill it again.
TEST_F(AccountSheetOnFakeAgent, RepliesCarryTheCacheOrClearItAndReachTheirCallerOnce) {
  Reply first, second;
  sso().getInfo(recordInto(first));
  sso().validateLoggedInSession(recordInto(second));
  const std::string a = requestOf("SSOGetInfo"), b = requestOf("SSOValidateLogin");
  ASSERT_NE(a, b);
  const plist::Dictionary cache{{"cache", true},
                                {"verified", true},
                                {"token", plist::Dictionary{{"access_token", "tok-1"}}},
                                {"userinfo", plist::Dictionary{{"firstname", "Orla"}, {"lastname", "Brenn"},
                                                               {"email", "orla.brenn@example.invalid"}}}};
  reply(a, true, cache);
  ASSERT_EQ(first.calls, 1);
  EXPECT_TRUE(first.succeeded);
  EXPECT_TRUE(sso().isSignedIn());
  EXPECT_TRUE(sso().isVerified());
  EXPECT_EQ(sso().fullName(), "Orla Brenn");
  EXPECT_EQ(second.calls, 0);  // a reply reaches only its own caller
  EXPECT_FALSE(sso().hasTimerForRequest(a));

  // The reply has an error code, yet the caller receives empty information, because clear_cache
  // takes the place of the contents.
  reply(b, false, plist::Dictionary{{"clear_cache", true}, {"error_code", 401}});
  ASSERT_EQ(second.calls, 1);
  EXPECT_FALSE(second.succeeded);
  EXPECT_TRUE(second.info.empty());  // the cleared cache's reply carries no info
  EXPECT_FALSE(sso().isSignedIn());
  // This id was answered above, so the repeat neither calls the caller again nor signs the user
  // back in, although it carries a full cache.
  reply(a, true, cache);
  EXPECT_EQ(first.calls, 1);
  EXPECT_FALSE(sso().isSignedIn());
}

TEST_F(AccountSheetOnFakeAgent, WithTheAgentLinkDownARequestIsAnsweredAsTimedOutOnTheNextTurn) {
  agent.reset();
  // Waits until the link itself has noticed the loss; a request made earlier could still find a
  // proxy.
  ASSERT_TRUE(turnUntil([&] { return link->daemonProxy() == nullptr; }));
  Reply r;
  const size_t before = sso().pendingRequestCount();
  sso().getInfo(recordInto(r));
  EXPECT_EQ(r.calls, 0);  // never inside the call
  // One turn with no time advanced is enough: the caller gets the time-out answer without waiting
  // for the limit, and the pending count returns to what it was.
  loop.runOnce();
  ASSERT_EQ(r.calls, 1);
  EXPECT_EQ(r.info.getInteger("error_code"), 408);
  EXPECT_EQ(r.error, "QBSSORequestTimedOut");
  EXPECT_EQ(sso().pendingRequestCount(), before);
}

TEST_F(AccountSheetOnFakeAgent, TheOperationsThisSystemDoesNotOfferOnlyLog) {
  Reply r;
  sso().signInWithEmailPasswordResponse("a@example.invalid", "pw", recordInto(r));
  sso().forgotPasswordResponse("a@example.invalid", recordInto(r));
  sso().subscribeToEmailNotificationsWithResponse(true, recordInto(r));
  sso().signInWithGoogleIdAccess("u", "i", "a");
  // Well past the default limit of 35 s, so a request that had been registered by mistake would
  // have reported its time-out by now.
  loop.advance(60s);
  EXPECT_EQ(r.calls, 0);
  EXPECT_TRUE(log.has(3, "QBSSO: signInWithEmail not supported in WEBSSO mode"));
  EXPECT_TRUE(log.has(3, "QBSSO: forgotPassword not supported in WEBSSO mode"));
  EXPECT_TRUE(log.has(3, "QBSSO: signInWithGoogle not supported in WEBSSO mode"));
  // Searching backwards from position 0 tests for a prefix, so npos means that the call's name
  // does not start with SSOSignIn.
  for (const auto& call : agent->calls()) EXPECT_EQ(call.rfind("SSOSignIn", 0), std::string::npos) << call;
}

TEST_F(AccountSheetOnFakeAgent, InitialsComeFromTheNamesElseFromTheAddress) {
  struct Case {
    std::string first, last, email;
    std::optional<std::string> initials;
  };
  // Two names give two capitals and a single name gives one. Without names, the bare two-character
  // text gives its own letters in capitals, while both full addresses give question marks. A
  // one-character address gives no initials at all, even with both names present.
  const Case cases[] = {
      {"jane", "doe", "zz@example.invalid", "JD"}, {"", "", "ab.c@example.invalid", "??"},
      {"", "", "ab", "AB"},                        {"", "", "a@example.invalid", "??"},
      {"jane", "doe", "j", std::nullopt},          {"", "vell", "xy", "V"},
  };
  Reply r;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.email);
    sso().getInfo(recordInto(r));
    // One recorder serves all the cases, so its call count is also the index of the request just
    // sent: 0 for the first case, 1 for the second. Resetting it inside the loop would pick an old
    // request.
    reply(requestOf("SSOGetInfo", static_cast<size_t>(r.calls)), true,
          plist::Dictionary{{"cache", true},
                            {"userinfo", plist::Dictionary{{"firstname", c.first}, {"lastname", c.last},
                                                           {"email", c.email}}}});
    EXPECT_EQ(sso().initials(), c.initials);
  }
}

TEST(AccountAddresses, OnlyOneWholeMailAddressIsValid) {
  struct Case {
    const char* text;
    bool valid;
  };
  // The address has to be the whole text: a scheme in front, words behind it or a second at sign
  // each make it invalid, as do empty and blank texts.
  const Case cases[] = {{"", false},
                        {"tamsin.vell@example.invalid", true},
                        {"mailto:tamsin.vell@example.invalid", false},
                        {"tamsin.vell@example.invalid and more", false},
                        {"   ", false},
                        {"no-at-sign.example", false},
                        {"a@b@example.invalid", false}};
  for (const Case& c : cases) EXPECT_EQ(QBSSO::_isValidEmail(c.text), c.valid) << c.text;
}

TEST(WebSignInProof, VerifierAndChallengeAre43Base64UrlCharactersAndTheChallengeIsS256) {
  const auto verifier = WebSignInPKCE::newVerifier();
  ASSERT_TRUE(verifier);
  EXPECT_EQ(verifier->size(), 43u);
  const std::string challenge = WebSignInPKCE::challengeForVerifier(*verifier);
  EXPECT_EQ(challenge.size(), 43u);
  for (const std::string& text : {*verifier, challenge})
    EXPECT_EQ(text.find_first_of("+/="), std::string::npos) << text;
  // Recomputed with Qt's own hash and encoder, so the OpenSSL route is compared with a second
  // implementation and not with itself.
  const QByteArray digest = QCryptographicHash::hash(QByteArray::fromStdString(*verifier), QCryptographicHash::Sha256);
  EXPECT_EQ(challenge, digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString());
  // The known answer of RFC 7636's appendix.
  EXPECT_EQ(WebSignInPKCE::challengeForVerifier("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

TEST(WebSignInRedirect, TheQueryIsSplitAsItStandsAndTheLastEqualsSignWins) {
  // The escape %2F stays undecoded. For state=x=y the name ends at the first equals sign and the
  // value starts after the last, giving y. A part without an equals sign is left out, while code2=
  // is kept with an empty value.
  const auto p = QBSSO::redirectParameters("com.corvane.brivel://cidpauth?code=abc%2Fd&state=x=y&flag&code2=");
  EXPECT_EQ(p.at("code"), "abc%2Fd");
  EXPECT_EQ(p.at("state"), "y");
  EXPECT_EQ(p.count("flag"), 0u);
  EXPECT_EQ(p.at("code2"), "");
}

// Runs both sides of the rule in one controller: a plain http override is logged and the installed
// address opens in its place, then an https override is used with its %@ replaced by the current
// challenge.
TEST_F(AccountSheetOnFakeAgent, TheBrowserAddressOverrideIsUsedOnlyWhenItIsHttps) {
  ASSERT_TRUE(hostDefaults.set(QBSSO::kWebSSOURLOverrideKey, plist::Value("http://accounts.example.invalid/?c=%@")));
  sso().openWebSSOBrowser();
  ASSERT_EQ(opened().size(), 1u);
  EXPECT_EQ(opened()[0].rfind("http://", 0), std::string::npos) << opened()[0];
  EXPECT_TRUE(log.has(0, "QBSSO: the web sign-in address override is not an https address: ignored"));
  const QUrlQuery installed = queryOf(opened()[0]);
  EXPECT_EQ(installed.queryItemValue("code_challenge").toStdString(), sso().challenge());
  EXPECT_EQ(installed.queryItemValue("code_challenge_method"), "S256");
  EXPECT_EQ(installed.queryItemValue("redirect_uri"), "com.corvane.brivel://cidpauth");
  EXPECT_EQ(installed.queryItemValue("client_id"), kClientId);
  EXPECT_EQ(installed.queryItemValue("style-template"), kStyleTemplate);
  EXPECT_EQ(installed.queryItemValue("scope"), "openid");
  EXPECT_EQ(installed.queryItemValue("response_type"), "code");
  // A result of 0 from this search means the address begins with the installed host and the
  // query's first parameter.
  EXPECT_EQ(opened()[0].rfind(std::string(kAccountHost) + "/?client_id=", 0), 0u) << opened()[0];

  ASSERT_TRUE(hostDefaults.set(QBSSO::kWebSSOURLOverrideKey,
                               plist::Value("https://login.example.invalid/auth?code_challenge=%@")));
  sso().openWebSSOBrowser();
  ASSERT_EQ(opened().size(), 2u);
  EXPECT_EQ(opened()[1], "https://login.example.invalid/auth?code_challenge=" + sso().challenge());
  syncWithAgent();
  EXPECT_EQ(agent->recordedCalls("setAutomaticallySignout").size(), 2u);  // told on every start
}

TEST_F(AccountSheetOnFakeAgent, LinksOfTheSheetOpenTheSignInOrTheSystemBrowser) {
  // The fragment alone makes the difference: with #signin the click starts a browser sign-in
  // carrying the challenge, and the same address without it opens unchanged.
  sso().linkClicked(QUrl("https://www.example.invalid/privacy#signin"));
  ASSERT_EQ(opened().size(), 1u);
  EXPECT_NE(opened()[0].find("code_challenge=" + sso().challenge()), std::string::npos);
  sso().linkClicked(QUrl("https://www.example.invalid/privacy"));
  ASSERT_EQ(opened().size(), 2u);
  EXPECT_EQ(opened()[1], "https://www.example.invalid/privacy");
}

}  // namespace
}  // namespace prefpane::testing

namespace prefpane::testing {
namespace {

class AccountSheetOfSignedInUser : public AccountSheetOnFakeAgent {
 protected:
  // The agent reports a user signed in; the test answers the session check.
  void startFakeAgent() override { startAgentWithSignedInUser(kVerifiedUser); }
  QWidget* pageWindow() { return window->pageWindow(); }
};

// Walks an opening through its two agent requests. The session check runs under the drape; its
// success lifts the drape and leads to the user information request, whose reply brings the
// profile. The completion has to have run once after the sheet is closed.
TEST_F(AccountSheetOfSignedInUser, AValidSessionOpensTheProfileOfTheVerifiedUser) {
  int ended = 0;
  ASSERT_TRUE(sso().openInParentWindowCompletionBlock(pageWindow(), [&] { ++ended; }));
  EXPECT_TRUE(sso().drapeIsUp());
  reply(requestOf("SSOValidateLogin"), true, {});
  EXPECT_FALSE(sso().drapeIsUp());
  reply(requestOf("SSOGetInfo"), true, kVerifiedUser);
  // The test drives the animations itself, in four steps of 300, because advancing them is
  // separate from turning the loop; the wait below then sees the page in place.
  for (int i = 0; i < 4; ++i) animations.advanceBy(300);
  ASSERT_TRUE(turnUntil([&] { return sso().currentContentView() == sso().profileViewController().view(); }));
  EXPECT_TRUE(sso().busy());
  EXPECT_FALSE(window->profileButton()->showBadge());
  EXPECT_EQ(sso().profileViewController().userNameOutlet()->stringValue(), "Orla Brenn");
  sso().closeAction();
  for (int i = 0; i < 4; ++i) animations.advanceBy(300);
  EXPECT_TRUE(turnUntil([&] { return ended == 1; }));
  EXPECT_FALSE(sso().busy());
  EXPECT_TRUE(opened().empty());  // no browser for a signed-in user
}

}  // namespace
}  // namespace prefpane::testing

namespace prefpane::testing {
namespace {

// The person signs out from the profile and the agent never answers: the profile stays and
// says so in the window's words, not the request's internal time-out name.
TEST_F(AccountSheetOfSignedInUser, AProfileSignOutWithoutAnAnswerSaysSoInTheWindowsWords) {
  ASSERT_TRUE(hostDefaults.set(QBSSO::kTimeoutKey, plist::Value(10)));
  ASSERT_TRUE(sso().openInParentWindowCompletionBlock(pageWindow(), [] {}));
  reply(requestOf("SSOValidateLogin"), true, {});
  reply(requestOf("SSOGetInfo"), true, kVerifiedUser);
  for (int i = 0; i < 4; ++i) animations.advanceBy(300);
  QBSSOUserProfile& profile = sso().profileViewController();
  ASSERT_TRUE(turnUntil([&] { return sso().currentContentView() == profile.view(); }));
  profile.logOutOutlet()->click();
  syncWithAgent();
  ASSERT_EQ(agent->recordedCalls("SSOSignOutManualAction").size(), 1u);
  loop.advance(10100ms);
  // Asked of the class and not of this profile, so a flag left set would also affect a profile
  // made later; the time-out has to clear it.
  EXPECT_FALSE(QBSSOUserProfile::signOutInProgress());
  EXPECT_EQ(profile.errorMessageOutlet()->stringValue(),
            paneLocalizedString(sso().resources(), "SOMETHING_WENT_WRONG"));
  EXPECT_NE(profile.errorMessageOutlet()->stringValue().toStdString(), QBSSO::kTimedOutError);
  EXPECT_EQ(sso().currentContentView(), profile.view()) << "the profile closed over a sign-out not known to be done";
}

// The session check succeeds but the information request fails, so there is no profile to show.
// The completion must still run, and no animation step is needed for it; otherwise the caller
// would wait for a sheet that does not come.
TEST_F(AccountSheetOfSignedInUser, AnOpeningThatEndsWithoutASheetLetsItsCallerGoOn) {
  int ended = 0;
  ASSERT_TRUE(sso().openInParentWindowCompletionBlock(pageWindow(), [&] { ++ended; }));
  reply(requestOf("SSOValidateLogin"), true, {});
  reply(requestOf("SSOGetInfo"), false, plist::Dictionary{{"error_code", 500}});
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(sso().busy());
  EXPECT_EQ(sso().currentContentView(), nullptr);
}

// The agent's sign-in event reloads the controller's cache and tells the window's footer
// what it holds now, once.
TEST_F(AccountSheetOfSignedInUser, TheAgentsSignInEventTellsTheWindowTheUserIsSignedIn) {
  // Dropped so that states recorded while the window was being set up do not count as the answer
  // to the event.
  window->footerStates.clear();
  // The event carries no data, so the signed-in state and the address checked below cannot have
  // come from it.
  agent->postNotification(QBSSO::kEventNotification, {});
  ASSERT_TRUE(turnUntil([&] { return !window->footerStates.empty(); })) << "the window's footer was never told";
  // Lets any further work finish before the exact comparison, so a second footer update would show
  // up as an extra entry.
  loop.runUntilIdle();
  EXPECT_EQ(window->footerStates, std::vector<bool>{true});
  EXPECT_TRUE(sso().isSignedIn());
  EXPECT_EQ(sso().email(), "orla.brenn@example.invalid");
}

}  // namespace
}  // namespace prefpane::testing

namespace prefpane::testing {
namespace {

// The background check's own sign-out: one the agent answered with a failure brings the
// window's own notice that the sign-in could not be removed, with its heading, and no
// sign-in over it; one never answered (no agent to ask) brings none.
class BackgroundSignOut : public AccountSheetOfSignedInUser {
 protected:
  // The background check finds the session invalid and signs out: the sign-out's request.
  std::string signOutOfAnInvalidSession() {
    // Returns the sign-out's request id for the test to answer or leave unanswered. A fatal
    // assertion cannot be used in a function that returns a value, so a missing sign-out gives an
    // empty id here.
    sso().IsValidLoggedInSession();
    reply(requestOf("SSOValidateLogin"), false, plist::Dictionary{{"error_code", 401}});
    syncWithAgent();
    const auto signOuts = agent->recordedCalls("SSOSignOutManualAction");
    EXPECT_EQ(signOuts.size(), 1u);
    return signOuts.empty() ? std::string() : signOuts[0].arguments.at(0).stringOr("");
  }
};

TEST_F(BackgroundSignOut, AFailureTheAgentAnsweredIsSaid) {
  // The failed reply also asks for the cache to be cleared, so the notice has to appear even
  // though the local account state goes.
  reply(signOutOfAnInvalidSession(), false, plist::Dictionary{{"clear_cache", true}});
  for (int i = 0; i < 4; ++i) animations.advanceBy(300);
  const auto& shown = window->modalQueue().arrayModalViewControllers();
  ASSERT_FALSE(shown.empty()) << "the failure ended without a notice";
  // The cast gives null for a different kind of notice, so this also checks that the sign-out
  // failure is the first in the queue.
  auto* notice = dynamic_cast<GenericModalNotificationWithTitleViewController*>(shown.front().get());
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->titleText(), paneLocalizedString(sso().resources(), "SSO_SIGN_OUT_FAILED_TITLE"));
  EXPECT_EQ(notice->notificationText(), paneLocalizedString(sso().resources(), "SSO_SIGN_OUT_FAILED"));
  EXPECT_NE(notice->notificationText(), paneLocalizedString(sso().resources(), "LOGIN_NEEDED_NOTIF"));
}

TEST_F(BackgroundSignOut, OneNeverAnsweredIsNotSaid) {
  // Set before the sign-out is sent so that the 10.1 s below pass its limit; the log line then
  // shows that the time-out was handled and not merely still pending.
  ASSERT_TRUE(hostDefaults.set(QBSSO::kTimeoutKey, plist::Value(10)));
  ASSERT_FALSE(signOutOfAnInvalidSession().empty());
  loop.advance(10100ms);
  for (int i = 0; i < 4; ++i) animations.advanceBy(300);
  EXPECT_TRUE(window->modalQueue().arrayModalViewControllers().empty()) << "a notice for a sign-out nobody answered";
  EXPECT_TRUE(log.has(0, "QBSSO: the sign-out after an invalid session failed (no answer in time)"));
}

TEST_F(AccountSheetOfSignedInUser, TheBackgroundCheckKeepsAnOfflineSessionAndSignsOutAnInvalidOne) {
  struct Case {
    std::int64_t code;
    bool signsOut;
  };
  // A failed check does not sign the user out by itself: code 600 keeps the session, while 401 and
  // 500 each lead to one sign-out request.
  for (const Case c : {Case{600, false}, Case{401, true}, Case{500, true}}) {
    SCOPED_TRACE(c.code);
    // Earlier requests are forgotten in each round, so the count at the end belongs to this code
    // alone.
    agent->clearCalls();
    sso().IsValidLoggedInSession();
    reply(requestOf("SSOValidateLogin"), false, plist::Dictionary{{"error_code", c.code}});
    syncWithAgent();
    EXPECT_EQ(agent->recordedCalls("SSOSignOutManualAction").size(), c.signsOut ? 1u : 0u);
  }
  EXPECT_TRUE(log.has(3, "QBSSO: IsValidLoggedInSession  401 received!"));
}

}  // namespace
}  // namespace prefpane::testing

namespace prefpane::testing {
namespace {

// A new user on a window that cannot show the sign-in introduction (no presenter: the web
// engine is not there): the user's SIGN IN goes on to the browser, the window's own offer
// of the introduction ends with nothing shown; neither records the introduction as run.
class AccountSheetOfNewUser : public AccountSheetOnFakeAgent {
 protected:
  void SetUp() override {
    AccountSheetOnFakeAgent::SetUp();
    // A skip in the base set-up returns only from that function, so without this check the lines
    // below would go on with a fixture that is not ready.
    if (IsSkipped()) return;
    recordIntroductionAsRun(false);
    syncWithAgent();
  }
  QWidget* pageWindow() { return window->pageWindow(); }
  bool introductionRecordedAsRun() {
    bool run = false;
    agent->onLoop([&] {
      // The flag is read on the agent's loop from its global settings, the pair of unit ids
      // SubscriptionCache uses too. It is written to a local captured by reference, so onLoop()
      // has to finish the work before the return.
      run = agent->rig().api->getDeviceSettingsUnitId(0xFFFF, 0xFFFF).getBool(QBSSO::kOnboardingHasRunKey);
    });
    return run;
  }
};

TEST_F(AccountSheetOfNewUser, TheUsersSignInGoesToTheBrowserAndTheWindowsOfferShowsNothing) {
  struct Case {
    const char* who;
    QBSSO::Asked asked;
    bool opensSheetOrBrowser;
    std::size_t browserCalls;
  };
  for (const Case c : {Case{"the window's offer", QBSSO::Asked::Offered, false, 0},
                       Case{"the user's SIGN IN", QBSSO::Asked::ByUser, true, 1}}) {
    SCOPED_TRACE(c.who);
    browser->launches.clear();
    int ended = 0;
    // The return value tells the caller what to expect: after false the completion does not run,
    // and after true it runs once, here without a sheet because the browser took over.
    EXPECT_EQ(sso().openInParentWindowCompletionBlock(pageWindow(), [&] { ++ended; }, c.asked), c.opensSheetOrBrowser);
    ASSERT_EQ(opened().size(), c.browserCalls);
    if (c.browserCalls) {
      EXPECT_EQ(opened()[0].rfind(std::string(kAccountHost) + "/?client_id=" + kClientId, 0), 0u) << opened()[0];
    }
    EXPECT_EQ(ended, c.opensSheetOrBrowser ? 1 : 0);
    EXPECT_FALSE(sso().busy());
    EXPECT_FALSE(introductionRecordedAsRun());
  }
}

// The account controller makes the sign-in introduction's presenter with the maker its window
// was handed, on the window's loop.
class AccountSheetWithAPresenterMaker : public AccountSheetOnFakeAgent {
 protected:
  void SetUp() override {
    // Assigned before the base set-up so that the maker is in place when the window is prepared.
    signInOnboarder = [this](runloop::RunLoop& asked) -> std::unique_ptr<onboarder::QBOnboarderCore> {
      loopsAsked.push_back(&asked);
      return nullptr;  // no package: nothing to present
    };
    AccountSheetOnFakeAgent::SetUp();
  }
  std::vector<runloop::RunLoop*> loopsAsked;
};

TEST_F(AccountSheetWithAPresenterMaker, PreloadsTheIntroductionWithTheMakerTheWindowWasHanded) {
  // Set-up may already have asked for a presenter; clearing the list lets the last check demand
  // exactly one request, made with the fixture's own loop.
  loopsAsked.clear();
  EXPECT_FALSE(sso().preloadOnboarding([] {})) << "the maker made no presenter";
  EXPECT_EQ(loopsAsked, (std::vector<runloop::RunLoop*>{&loop}));
}

}  // namespace
}  // namespace prefpane::testing

namespace prefpane::testing {
namespace {

// The agent keeps the account in a keyring locked since the login: nobody signed in, the
// account kept. Each way a person asks for a sign-in (the footer's SIGN IN, the Backups
// page's link to make an account) shows the notice to unlock the keyring instead of the
// browser, and its end lets the caller go on; the window's own offer shows nothing.
class KeyringLockedAccount final : public agent::AccountBackend {
 public:
  plist::Dictionary cachedAccountInfo() override {
    // Has a name but no token and is marked as locked, so the controller has to report a locked
    // keyring and nobody signed in.
    return plist::Dictionary{{"keyring_locked", true}, {"userinfo", plist::Dictionary{{"firstname", "Orla"}}}};
  }
};

class AccountSheetOfKeyringLockedAccount : public AccountSheetOnFakeAgent {
 protected:
  void startFakeAgent() override {
    // The backend is swapped while the agent is being put together, so the account state it serves
    // is the locked one from the start.
    agent = std::make_unique<agent::testing::ServedAgent>(
        bus->address(), nullptr, [](agent::Neighbours& n) { n.account = std::make_shared<KeyringLockedAccount>(); });
  }
};

TEST_F(AccountSheetOfKeyringLockedAccount, ASignInAskedForSaysToUnlockTheKeyringAndOpensNoBrowser) {
  ASSERT_TRUE(sso().isKeyringLocked());
  EXPECT_FALSE(sso().isSignedIn());
  QWidget* page = window->pageWindow();
  struct Case {
    const char* who;
    std::function<bool(QBSSO&, const QBSSO::Block&)> ask;
    bool noticed;
  };
  // Each entry wraps one way of opening the sheet in the same signature, so a single loop can
  // check them all. The expected notice doubles as the expected return value.
  const Case cases[] = {
      {"the footer's SIGN IN",
       [page](QBSSO& sso, const QBSSO::Block& done) {
         return sso.openInParentWindowCompletionBlock(page, done, QBSSO::Asked::ByUser);
       },
       true},
      {"the Backups page's new account",
       [page](QBSSO& sso, const QBSSO::Block& done) {
         return sso.openInParentWindowWithViewCompletionBlock(page, sso.creationView(), done);
       },
       true},
      {"the window's offer",
       [page](QBSSO& sso, const QBSSO::Block& done) {
         return sso.openInParentWindowCompletionBlock(page, done, QBSSO::Asked::Offered);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.who);
    int ended = 0;
    EXPECT_EQ(c.ask(sso(), [&] { ++ended; }), c.noticed);
    for (int i = 0; i < 4; ++i) animations.advanceBy(300);
    loop.runUntilIdle();
    // The streamed text is evaluated only when the check fails, and then the list has a first
    // element to print.
    EXPECT_TRUE(opened().empty()) << "a sign-in in the browser: " << opened().front();
    // A copy, so the list the test looks at does not change when the click below ends the notice.
    const auto shown = window->modalQueue().arrayModalViewControllers();
    ASSERT_EQ(shown.size(), c.noticed ? 1u : 0u);
    // The window's own offer has no notice to dismiss, and its completion is not expected to run.
    if (!c.noticed) continue;
    auto* notice = dynamic_cast<GenericModalNotificationViewController*>(shown.front().get());
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->notificationText(), paneLocalizedString(sso().resources(), "SSO_KEYRING_LOCKED"));
    // While the notice is up it counts as the open sheet: the controller is busy and the
    // completion is held back. Both change only after the OK click and the closing animation.
    EXPECT_TRUE(sso().busy());
    EXPECT_EQ(ended, 0);
    ASSERT_NE(notice->OkButtonOutlet(), nullptr);
    notice->OkButtonOutlet()->click();
    for (int i = 0; i < 4; ++i) animations.advanceBy(300);
    ASSERT_TRUE(turnUntil([&] { return ended == 1; })) << "the notice's end did not let its caller go on";
    EXPECT_FALSE(sso().busy());
  }
}

}  // namespace
}  // namespace prefpane::testing
