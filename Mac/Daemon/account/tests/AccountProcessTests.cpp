// The account front through the running agent: web sign-in, the persisted cache and the
// secret store, a restart that stays signed in, replies addressed to their requester
// alone, the reachability check, the service overrides and sign-out.

#include <sys/stat.h>

#include <cstdio>

#include "Mac/Daemon/account/tests/AccountProcessRig.h"
#include "Platform/secrets/tests/FakeSecretService.h"
#include "Platform/secrets/tests/KeyringDaemon.h"

namespace agent::testing {
namespace {

const plist::Dictionary* infoOf(const std::optional<plist::Dictionary>& payload) {
  return payload ? payload->getDict("info") : nullptr;
}

TEST_F(AccountProcessTest, WebSignInPostsTheEventThenRepliesWithTheUserInformationToItsRequesterOnly) {
  startAgent();
  AccountWindow window(buses->session.address());
  AccountWindow other(buses->session.address());
  webSignIn(window, "WEB-1", "web1", true);

  const auto reply = window.reply("WEB-1");
  ASSERT_TRUE(reply) << agentProcess->log();
  EXPECT_TRUE(reply->getBool("succeeded")) << reply->getString("error");
  const plist::Dictionary* info = infoOf(reply);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->getString("trigger"), "getInfo");
  EXPECT_TRUE(info->getBool("cache"));
  EXPECT_TRUE(info->getBool("verified"));
  ASSERT_TRUE(info->getDict("token"));
  EXPECT_EQ(info->getDict("token")->getString("access_token"), accessToken("web1"));
  ASSERT_TRUE(info->getDict("userinfo"));
  EXPECT_EQ(info->getDict("userinfo")->getString("email"), kTestEmail);
  EXPECT_EQ(info->getDict("userinfo")->getString("firstname"), "Tamsin");
  // The event came first, and went to everyone; the reply to the requester only.
  const auto event = window.position(kAccountEvent);
  ASSERT_TRUE(event);
  EXPECT_LT(*event, *window.position(kAccountMessaging, "WEB-1"));
  ASSERT_TRUE(other.waitForCount(kAccountEvent, 1));
  EXPECT_EQ(window.count(kAccountEvent), 1u);
  EXPECT_TRUE(other.messages().empty());
  // The code went to the service with its verifier.
  ASSERT_EQ(server.requests().empty(), false);
  bool exchanged = false;
  for (const auto& r : server.requests())
    exchanged |= r.path == "/identity/oauth2/token" && r.body.find("code_verifier=verifier-web1") != std::string::npos;
  EXPECT_TRUE(exchanged);

  // The cache persists without its tokens; the secret store holds them and the refresh token.
  const plist::Dictionary global =
      globalSettingsOnce([](const plist::Dictionary& g) { return g.getDict("sso.cache") != nullptr; });
  ASSERT_TRUE(global.getDict("sso.cache")) << agentProcess->log();
  ASSERT_TRUE(global.getDict("sso.cache")->getDict("token"));
  EXPECT_TRUE(global.getDict("sso.cache")->getDict("token")->empty());
  EXPECT_TRUE(global.getDict("sso.cache")->getBool("verified"));
  EXPECT_EQ(storedSecretOnce("refresh_token", "refresh-web1"), "refresh-web1");
  // The token pair is written on the store's queue of its own, not with the refresh token.
  nlohmann::json pair;
  corv::testing::pollUntil(
      [&] {
        pair = nlohmann::json::parse(storedSecret("token").value_or("{}"), nullptr, false);
        return pair.is_object() && pair.value("id_token", "") == "id-web1";
      },
      "the stored token pair", [&] { return "stored: " + pair.dump(); }, 20ms, kGuard);
  ASSERT_TRUE(pair.is_object());
  EXPECT_EQ(pair.value("id_token", ""), "id-web1");
  EXPECT_EQ(pair.value("access_token", ""), accessToken("web1"));
  struct stat st {};
  ASSERT_EQ(::stat(secretsFile().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(secretsFile().parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // The reply's trace shows the token entry masked.
  EXPECT_NE(agentProcess->log().find(R"("token": {"id_token": "<masked>", "access_token": "<masked>"})"),
            std::string::npos);
  expectNoSecretsLogged();
}

TEST_F(AccountProcessTest, ARestartStaysSignedInFromTheStoredRefreshTokenAndRefreshesOnTheFirstRequest) {
  ASSERT_NO_FATAL_FAILURE(signInAndStop("before"));
  server.reply("/identity/refresh", {200, tokenReply("after").dump(), {}, false});
  serveUserInfo(true);
  startAgent();
  EXPECT_TRUE(isUserLoggedIn());
  const plist::Dictionary cached = cachedAccountInfo();
  // The cache came back with its tokens (the agent's own start-up check may already have
  // refreshed them).
  EXPECT_TRUE(cached.getBool("verified"));
  ASSERT_TRUE(cached.getDict("userinfo"));
  EXPECT_EQ(cached.getDict("userinfo")->getString("email"), kTestEmail);
  ASSERT_TRUE(cached.getDict("token"));
  EXPECT_FALSE(cached.getDict("token")->getString("access_token").empty());

  AccountWindow window(buses->session.address());
  window.call("SSOGetInfo", strings({"INFO-1"}));
  const auto reply = window.reply("INFO-1");
  ASSERT_TRUE(reply) << agentProcess->log();
  EXPECT_TRUE(reply->getBool("succeeded"));
  ASSERT_TRUE(infoOf(reply) && infoOf(reply)->getDict("token"));
  EXPECT_EQ(infoOf(reply)->getDict("token")->getString("access_token"), accessToken("after"));
  bool refreshed = false;
  for (const auto& r : server.requests())
    refreshed |= r.path == "/identity/refresh" && r.body.find("refresh-before") != std::string::npos;
  EXPECT_TRUE(refreshed);
  EXPECT_EQ(storedSecretOnce("refresh_token", "refresh-after"), "refresh-after");
  expectNoSecretsLogged();
}

TEST_F(AccountProcessTest, ARefreshTokenLeftInTheSettingsMovesToTheSecretStoreAndKeepsTheUserSignedIn) {
  secrets.push_back("refresh-legacy");
  ASSERT_TRUE(plist::writePropertyListFile(home / ".config/corvane/com.corvane.manager.setting.ffff.plist",
                                           plist::Dictionary{{"sso.refresh_token", "refresh-legacy"}})
                  .ok());
  server.reply("/identity/refresh", {200, tokenReply("moved").dump(), {}, false});
  serveUserInfo(true);
  startAgent();
  EXPECT_TRUE(isUserLoggedIn()) << agentProcess->log();
  const plist::Dictionary global =
      globalSettingsOnce([](const plist::Dictionary& g) { return !g.contains("sso.refresh_token"); });
  EXPECT_FALSE(global.contains("sso.refresh_token"));
  AccountWindow window(buses->session.address());
  window.call("SSOGetInfo", strings({"INFO-2"}));
  const auto reply = window.reply("INFO-2");
  ASSERT_TRUE(reply) << agentProcess->log();
  EXPECT_TRUE(reply->getBool("succeeded"));
  EXPECT_EQ(storedSecretOnce("refresh_token", "refresh-moved"), "refresh-moved");
  expectNoSecretsLogged();
}

TEST_F(AccountProcessTest, ARequestIdIsAnsweredOnceAndALaterReplyUnderItIsDropped) {
  startAgent();
  AccountWindow window(buses->session.address());
  webSignIn(window, "WEB-8", "web8", false);
  ASSERT_TRUE(window.reply("WEB-8")) << agentProcess->log();
  // The service answers neither request before both are in: the second comes while the
  // first still waits under the same id. Each call has registered its request once it returns.
  ReplyGate service;
  serveUserInfoBehind(service, false);
  window.call("SSOGetInfo", strings({"DUP-1"}));
  window.call("SSOGetInfo", strings({"DUP-1"}));
  EXPECT_FALSE(window.position(kAccountMessaging, "DUP-1"));
  service.open();
  ASSERT_TRUE(window.reply("DUP-1")) << agentProcess->log();
  ASSERT_TRUE(agentProcess->waitForLog(R"(no one waits for "DUP-1": reply dropped)")) << agentProcess->log();
  // The second request's answer came after the first had consumed the entry: one reply.
  window.call("SSOGetInfo", strings({"LAST-1"}));
  ASSERT_TRUE(window.reply("LAST-1")) << agentProcess->log();
  std::size_t replies = 0;
  for (const auto& m : window.messages()) replies += m.getString("request") == "DUP-1";
  EXPECT_EQ(replies, 1u);
}

TEST_F(AccountProcessTest, ASignInAnsweredWithoutAnIdTokenFailsWithTheServicesCode) {
  startAgent();
  AccountWindow window(buses->session.address());
  nlohmann::json reply = tokenReply("noid");
  reply["id_token"] = "";
  server.reply("/identity/oauth2/token", {200, reply.dump(), {}, false});
  window.call("SSOSignInWithWebSSOCodeVerifierChallangeRequest", strings({"code-n", "verifier-n", "challenge-n", "WEB-9"}));
  const auto answer = window.reply("WEB-9");
  ASSERT_TRUE(answer) << agentProcess->log();
  EXPECT_FALSE(answer->getBool("succeeded", true));
  ASSERT_TRUE(infoOf(answer));
  EXPECT_EQ(infoOf(answer)->getInteger("error_code"), 200);
  EXPECT_EQ(infoOf(answer)->getString("trigger"), "signInWithWebSSO");
  ASSERT_TRUE(window.waitForCount(kAccountEvent, 1));
  for (const auto& r : server.requests()) EXPECT_NE(r.path, "/identity/userinfo");
}

TEST_F(AccountProcessTest, AnUnreachableServiceFailsTheSignInWithOneEventAndNoIdentityRequest) {
  setUserDefaults(plist::Dictionary{{"sso.accounts.url", "https://account-service.invalid"}});
  startAgent();
  AccountWindow window(buses->session.address());
  webSignIn(window, "WEB-3", "never", true);
  const auto reply = window.reply("WEB-3");
  ASSERT_TRUE(reply) << agentProcess->log();
  EXPECT_FALSE(reply->getBool("succeeded", true));
  EXPECT_EQ(reply->getString("error"), "Network Failure");
  ASSERT_TRUE(infoOf(reply));
  EXPECT_EQ(infoOf(reply)->getInteger("error_code"), 600);
  EXPECT_EQ(infoOf(reply)->getString("error_msg"), "Network Failure");
  EXPECT_EQ(infoOf(reply)->getString("trigger"), "signInWithWebSSO");
  ASSERT_TRUE(window.waitForCount(kAccountEvent, 1));
  EXPECT_EQ(window.count(kAccountEvent), 1u);
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(AccountProcessTest, AnHttpServiceOverrideIsIgnoredAndTheBuiltInServiceUsed) {
  setUserDefaults(plist::Dictionary{{"sso.accounts.url", "http://127.0.0.1:9"}});
  startAgent();
  AccountWindow window(buses->session.address());
  webSignIn(window, "WEB-4", "web4", false);
  const auto reply = window.reply("WEB-4");
  ASSERT_TRUE(reply) << agentProcess->log();
  EXPECT_TRUE(reply->getBool("succeeded")) << reply->getString("error");
  EXPECT_FALSE(infoOf(reply)->getBool("verified", true));
  EXPECT_NE(agentProcess->log().find("sso.accounts.url ignored: not an https URL"), std::string::npos);
}

TEST_F(AccountProcessTest, SignOutClearsTheCacheAndTheSecretsAndLeavesTheAutomaticFlagToTheUser) {
  startAgent();
  AccountWindow window(buses->session.address());
  webSignIn(window, "WEB-5", "web5", true);
  ASSERT_TRUE(window.reply("WEB-5")) << agentProcess->log();
  server.reply("/identity/signout", {200, "", {}, false});
  window.call("SSOSignOutManualAction", [](sdbus::Message& m) { m << std::string("OUT-1") << true; });
  const auto reply = window.reply("OUT-1");
  ASSERT_TRUE(reply) << agentProcess->log();
  EXPECT_TRUE(reply->getBool("succeeded"));
  EXPECT_FALSE(reply->contains("error"));
  ASSERT_TRUE(infoOf(reply));
  EXPECT_TRUE(infoOf(reply)->getBool("clear_cache"));
  EXPECT_EQ(infoOf(reply)->getString("trigger"), "signOut");
  ASSERT_TRUE(window.waitForCount(kAccountEvent, 2));  // sign-in and sign-out

  expectSignedOutByHand();
  EXPECT_FALSE(isUserLoggedIn());
  expectNoSecretsLogged();
}

}  // namespace
}  // namespace agent::testing

namespace agent::testing {
namespace {

std::function<void(sdbus::Message&)> storeArguments(std::uint32_t model, std::uint32_t unit, std::uint32_t reason,
                                                    const std::string& request) {
  return [=](sdbus::Message& m) { m << model << unit << reason << request; };
}

TEST_F(AccountProcessTest, BackupRequestsOfAnUnverifiedAccountAreRefusedWithoutReachingTheCloud) {
  startAgent();
  AccountWindow window(buses->session.address());
  webSignIn(window, "WEB-6", "web6", false);
  ASSERT_TRUE(window.reply("WEB-6")) << agentProcess->log();

  window.call("SSOStoreBackUpForDeviceSerialReasonRequest", storeArguments(0x4082, 3, 2, "STORE-1"));
  const auto store = window.reply("STORE-1");
  ASSERT_TRUE(store) << agentProcess->log();
  EXPECT_FALSE(store->getBool("succeeded", true));
  EXPECT_EQ(store->getString("error"), "Account not verified");
  ASSERT_TRUE(infoOf(store));
  EXPECT_EQ(infoOf(store)->getString("trigger"), "timeOut");
  EXPECT_EQ(infoOf(store)->getInteger("model_id"), 0x4082);
  EXPECT_EQ(infoOf(store)->getInteger("unit_id"), 0);  // backups are kept per model

  window.call("SSOSettingsChangedForDeviceSerialResetRequest",
              [](sdbus::Message& m) { m << std::uint32_t(0x4082) << std::uint32_t(3) << false << std::string("CHANGE-1"); });
  const auto change = window.reply("CHANGE-1");
  ASSERT_TRUE(change) << agentProcess->log();
  EXPECT_EQ(change->getString("error"), "Account not verified");
  EXPECT_EQ(infoOf(change)->getString("trigger"), "settingsChangedForDevice");
  EXPECT_EQ(infoOf(change)->getInteger("unit_id"), 3);
  for (const auto& r : server.requests()) EXPECT_NE(r.path, "/store");
}

TEST_F(AccountProcessTest, ListingDeletingAndTheSubscriptionStatusGoToTheDataService) {
  startAgent();
  AccountWindow window(buses->session.address());
  webSignIn(window, "WEB-7", "web7", true);
  ASSERT_TRUE(window.reply("WEB-7")) << agentProcess->log();
  const std::string listing =
      R"(["/Linux/12/c0ffee/4082/0/20261102T101500Z/quill-desk::Quillmere::QM-7::","/Windows/10/d00d/4082/0/20261101T101500Z/pc"])";
  server.reply("/list", {200, listing, {}, false});
  server.reply("/delete", {200, "", {}, false});
  server.reply("/fetch", {200, R"({"data":"{\"other\":true}"})", {}, false});

  window.call("SSOListBackUps", strings({"LIST-1"}));
  const auto list = window.reply("LIST-1");
  ASSERT_TRUE(list) << agentProcess->log();
  EXPECT_TRUE(list->getBool("succeeded"));
  EXPECT_EQ(infoOf(list)->getString("pathList"), listing);  // as received
  EXPECT_EQ(infoOf(list)->getString("trigger"), "listBackUpsForRequest");

  // The server takes a backup's cloud name without the listing's leading "/".
  window.call("SSODeleteBackUpAtPathWithRequest",
              strings({"Linux/12/c0ffee/4082/0/20261102T101500Z/quill-desk::Quillmere::QM-7::", "DELETE-1"}));
  const auto deleted = window.reply("DELETE-1");
  ASSERT_TRUE(deleted) << agentProcess->log();
  EXPECT_TRUE(deleted->getBool("succeeded"));
  EXPECT_EQ(infoOf(deleted)->getString("error_msg"), "Deleted from tolmesh db successfully");
  EXPECT_EQ(infoOf(deleted)->getString("trigger"), "deleteBackupAtPath");
  std::vector<std::string> deletedNames;
  for (const auto& r : server.requests())
    if (r.path == "/delete") deletedNames.push_back(r.query);
  ASSERT_EQ(deletedNames.size(), 1u);
  EXPECT_NE(deletedNames[0].find("name=Linux%2F12%2Fc0ffee%2F4082"), std::string::npos) << deletedNames[0];

  window.call("SSOEmailSubscriptionStatus", strings({"SUB-1"}));
  const auto status = window.reply("SUB-1");
  ASSERT_TRUE(status) << agentProcess->log();
  EXPECT_TRUE(status->getBool("succeeded"));
  ASSERT_TRUE(infoOf(status)->get("email_subscription"));
  EXPECT_FALSE(infoOf(status)->getBool("email_subscription", true));
  EXPECT_EQ(infoOf(status)->getString("trigger"), "emailSubscriptionStatus");
  expectNoSecretsLogged();
}

TEST_F(AccountProcessTest, SignedOutTheTokenCheckAnswersEachCloudRequestWithItsTrigger) {
  startAgent();
  AccountWindow window(buses->session.address());
  struct Case {
    const char* method;
    std::function<void(sdbus::Message&)> arguments;
    const char* request;
    const char* trigger;
    bool carriesResult;
  } cases[] = {
      {"SSOListBackUps", strings({"T-LIST"}), "T-LIST", "listBackUpsForRequest", false},
      {"SSODeleteBackUpAtPathWithRequest", strings({"Linux/12/c/4082/0/20261102T101500Z/n", "T-DEL"}), "T-DEL",
       "deleteBackupAtPath", false},
      {"SSOEmailSubscriptionStatus", strings({"T-SUB"}), "T-SUB", "emailSubscriptionStatus", true},
      {"SSOSubscribeToEmailNotificationsRequest", [](sdbus::Message& m) { m << true << std::string("T-SET"); },
       "T-SET", "subscribeToEmailNotifications", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    window.call(c.method, c.arguments);
    const auto reply = window.reply(c.request);
    ASSERT_TRUE(reply) << agentProcess->log();
    EXPECT_FALSE(reply->getBool("succeeded", true));
    ASSERT_TRUE(infoOf(reply));
    EXPECT_EQ(infoOf(reply)->getString("trigger"), c.trigger);
    EXPECT_EQ(infoOf(reply)->contains("error_code"), c.carriesResult);
  }
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace agent::testing

namespace agent::testing {
namespace {

class AccountSessionProcessTest : public AccountProcessTest {
 protected:
  bool didAutomaticallySignout() {
    bool on = false;
    ipc::DaemonAccessClient(buses->session.address())
        .call(ipc::DaemonAccessClient::kInterface, "didAutomaticallySignout", {}, [&](sdbus::Message& m) { m >> on; });
    return on;
  }
  void setAutomaticallySignout(bool on) {
    ipc::DaemonAccessClient(buses->session.address())
        .call(ipc::DaemonAccessClient::kInterface, "setAutomaticallySignout", [on](sdbus::Message& m) { m << on; }, {});
  }
};

// The session check asks the service for fresh tokens: an answer the client cannot read
// (its network-failure code, 600) keeps the session valid, a refusal does not.
TEST_F(AccountSessionProcessTest, TheSessionCheckCountsAnUnreadableAnswerAsValidAndARefusalAsNot) {
  startAgent();
  AccountWindow window(buses->session.address());
  webSignIn(window, "WEB-V", "valid", true);
  ASSERT_TRUE(window.reply("WEB-V")) << agentProcess->log();
  struct Case {
    const char* what;
    corv::testing::ScriptedReply refresh;
    bool succeeded;
    std::int64_t code;
  };
  const std::vector<Case> cases{
      {"an unreadable answer", {200, "<html>maintenance</html>", {}, false}, true, 600},
      {"fresh tokens", {200, tokenReply("checked").dump(), {}, false}, true, 200},
      {"the refresh token refused", {401, R"({"error":"invalid_grant"})", {}, false}, false, 401},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server.reply("/identity/refresh", c.refresh);
    const std::string request = "VALIDATE-" + std::to_string(++n);
    window.call("SSOValidateLogin", strings({request}));
    const auto reply = window.reply(request);
    ASSERT_TRUE(reply) << agentProcess->log();
    EXPECT_EQ(reply->getBool("succeeded", !c.succeeded), c.succeeded);
    ASSERT_TRUE(infoOf(reply));
    EXPECT_EQ(infoOf(reply)->getInteger("error_code"), c.code);
    EXPECT_EQ(infoOf(reply)->getString("trigger"), "validateLoggedInSession");
  }
  std::size_t refreshes = 0;
  for (const auto& r : server.requests()) refreshes += r.path == "/identity/refresh";
  EXPECT_EQ(refreshes, cases.size());
  expectNoSecretsLogged();
}

// At start the agent checks the stored session; when the service refuses it, the agent signs
// the user out on its own and says so through the flag, which the window clears.
TEST_F(AccountSessionProcessTest, ARefusedSessionAtStartSignsOutAutomaticallyAndRaisesTheFlag) {
  ASSERT_NO_FATAL_FAILURE(signInAndStop("auto"));
  server.reply("/identity/refresh", {401, R"({"error":"invalid_grant"})", {}, false});
  server.reply("/identity/signout", {200, "", {}, false});
  AccountWindow window(buses->session.address());
  startAgent();
  ASSERT_TRUE(eventually([&] { return didAutomaticallySignout(); })) << agentProcess->log();
  EXPECT_FALSE(isUserLoggedIn());
  // Both start-up checks (the session and the user information) meet the refusal, and each
  // signs out (the window also hears the sign-in with the stored token that comes before):
  // after both, nothing raises the flag again.
  ASSERT_TRUE(eventually([&] { return logged("signed out, syncd to disk") >= 2; })) << agentProcess->log();
  ASSERT_TRUE(window.waitForCount(kAccountEvent, 2)) << agentProcess->log();
  const plist::Dictionary global = globalSettingsOnce([](const plist::Dictionary& g) {
    return g.getDict("sso.cache") && g.getDict("sso.cache")->empty() && g.getBool("sso.automatic.signout");
  });
  ASSERT_TRUE(global.getDict("sso.cache")) << agentProcess->log();
  EXPECT_TRUE(global.getDict("sso.cache")->empty());
  EXPECT_TRUE(global.getBool("sso.automatic.signout"));
  EXPECT_EQ(storedSecretOnce("refresh_token", std::nullopt), std::nullopt);
  EXPECT_EQ(storedSecretOnce("token", std::nullopt), std::nullopt);
  // The agent's own sign-out answers no window.
  EXPECT_TRUE(window.messages().empty());

  setAutomaticallySignout(false);
  EXPECT_FALSE(didAutomaticallySignout());
  EXPECT_FALSE(globalSettingsOnce([](const plist::Dictionary& g) { return !g.getBool("sso.automatic.signout", true); })
                   .getBool("sso.automatic.signout", true));
  expectNoSecretsLogged();
}

// A sign-out while the service has not yet answered a sign-in: the sign-out completes, and
// the sign-in's late answer signs nobody in (the identity client refuses a reply of a
// session that has ended), so nothing of it is kept.
TEST_F(AccountSessionProcessTest, ASignOutWhileASignInIsInFlightLeavesTheLateAnswerSigningNobodyIn) {
  startAgent();
  AccountWindow window(buses->session.address());
  server.reply("/identity/oauth2/token", {200, tokenReply("late").dump(), {}, /*hold=*/true});
  serveUserInfo(true);
  server.reply("/identity/signout", {200, "", {}, false});
  window.call("SSOSignInWithWebSSOCodeVerifierChallangeRequest",
              strings({"code-late", "verifier-late", "challenge-late", "WEB-L"}));
  ASSERT_TRUE(server.waitForRequests(1)) << agentProcess->log();
  ASSERT_EQ(server.requests().front().path, "/identity/oauth2/token");

  window.call("SSOSignOutManualAction", [](sdbus::Message& m) { m << std::string("OUT-L") << true; });
  const auto out = window.reply("OUT-L");
  ASSERT_TRUE(out) << agentProcess->log();
  EXPECT_TRUE(out->getBool("succeeded"));
  EXPECT_FALSE(isUserLoggedIn());
  EXPECT_FALSE(window.position(kAccountMessaging, "WEB-L"));

  server.releaseHeld();
  const auto in = window.reply("WEB-L");
  ASSERT_TRUE(in) << agentProcess->log();
  EXPECT_FALSE(in->getBool("succeeded", true));
  ASSERT_TRUE(infoOf(in));
  EXPECT_EQ(infoOf(in)->getInteger("error_code"), 601);
  EXPECT_EQ(infoOf(in)->getString("trigger"), "signInWithWebSSO");
  EXPECT_FALSE(isUserLoggedIn());
  ASSERT_TRUE(window.waitForCount(kAccountEvent, 2));  // the sign-out's, then the sign-in's
  for (const auto& r : server.requests()) EXPECT_NE(r.path, "/identity/userinfo");
  expectSignedOutByHand();
  expectNoSecretsLogged();
}

// A secret store that keeps nothing: no Secret Service on the bus, and a folder where the
// fallback file would be written. The service accepted the sign-in, but it would not
// outlast the agent: the reply fails with the reason, the agent signs out again and a
// restart finds nobody signed in.
TEST_F(AccountProcessTest, ASignInNoSecretStoreKeepsFailsItsReplyAndSignsOutAgain) {
  std::filesystem::create_directories(secretsFile() / "in-the-way");
  startAgent();
  AccountWindow window(buses->session.address());
  webSignIn(window, "WEB-NK", "notkept", true);

  const auto reply = window.reply("WEB-NK");
  ASSERT_TRUE(reply) << agentProcess->log();
  ASSERT_TRUE(reply->contains("succeeded"));
  EXPECT_FALSE(reply->getBool("succeeded"));
  EXPECT_NE(reply->getString("error").find("cannot be kept"), std::string::npos) << reply->getString("error");
  const plist::Dictionary* info = infoOf(reply);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->getInteger("error_code"), 602);
  EXPECT_EQ(info->getString("trigger"), "signInWithWebSSO");
  EXPECT_FALSE(isUserLoggedIn());
  stopAgent();
  startAgent();
  EXPECT_FALSE(isUserLoggedIn()) << agentProcess->log();
  expectNoSecretsLogged();
}

using Keyring = ::secrets::testing::KeyringDaemon;

// The agent with a GNOME Keyring daemon on its session bus: one that keeps items, and one
// that answers but refuses every item (no login collection, as on a desktop whose keyring
// was never set up). Either way a sign-in survives the agent's restart; what the keyring
// refuses is kept in the private file instead.
class AccountKeyringProcessTest : public AccountProcessTest,
                                  public ::testing::WithParamInterface<Keyring::Collection> {
 protected:
  void SetUp() override {
    AccountProcessTest::SetUp();
    if (IsSkipped()) return;
    if (auto why = Keyring::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    keyring = std::make_unique<Keyring>(buses->session.address(), home.path() / "keyring", GetParam());
    ASSERT_TRUE(keyring->waitUntilServing()) << "the keyring daemon does not answer";
  }
  void TearDown() override {
    AccountProcessTest::TearDown();
    keyring.reset();
  }
  bool keyringRefuses() const { return GetParam() == Keyring::Collection::kNone; }

  std::unique_ptr<Keyring> keyring;
};

TEST_P(AccountKeyringProcessTest, ASignInSurvivesARestart) {
  ASSERT_NO_FATAL_FAILURE(signInAndStop("kept"));
  if (keyringRefuses()) {
    EXPECT_EQ(storedSecretOnce("refresh_token", "refresh-kept"), "refresh-kept");
  } else {
    EXPECT_FALSE(std::filesystem::exists(secretsFile())) << "a keyring that keeps items leaves the file unmade";
  }
  server.reply("/identity/refresh", {200, tokenReply("again").dump(), {}, false});
  serveUserInfo(true);
  startAgent();
  EXPECT_TRUE(isUserLoggedIn()) << agentProcess->log();
  AccountWindow window(buses->session.address());
  window.call("SSOGetInfo", strings({"INFO-K"}));
  const auto reply = window.reply("INFO-K");
  ASSERT_TRUE(reply) << agentProcess->log();
  EXPECT_TRUE(reply->getBool("succeeded")) << agentProcess->log();
  bool refreshed = false;
  for (const auto& r : server.requests())
    refreshed |= r.path == "/identity/refresh" && r.body.find("refresh-kept") != std::string::npos;
  EXPECT_TRUE(refreshed) << "the stored refresh token was not the one sent";
  EXPECT_EQ(logged("no refresh token"), 0u) << agentProcess->log();
  if (keyringRefuses()) {
    EXPECT_EQ(storedSecretOnce("refresh_token", "refresh-again"), "refresh-again");
  }
  expectNoSecretsLogged();
}

// The fallback file cannot be written: a keyring that keeps items keeps the sign-in, one
// that refuses them leaves nothing that keeps it, and the sign-in fails saying so.
TEST_P(AccountKeyringProcessTest, ASignInWithAnUnwritableFileLastsOnlyWhereTheKeyringKeepsIt) {
  std::filesystem::create_directories(secretsFile() / "in-the-way");
  startAgent();
  {
    AccountWindow window(buses->session.address());
    webSignIn(window, "WEB-UF", "unwritable", true);
    const auto reply = window.reply("WEB-UF");
    ASSERT_TRUE(reply) << agentProcess->log();
    ASSERT_TRUE(reply->contains("succeeded"));
    EXPECT_EQ(reply->getBool("succeeded"), !keyringRefuses()) << reply->getString("error");
    if (keyringRefuses()) {
      ASSERT_TRUE(infoOf(reply));
      EXPECT_EQ(infoOf(reply)->getInteger("error_code"), 602);
    }
  }
  stopAgent();
  server.reply("/identity/refresh", {200, tokenReply("later").dump(), {}, false});
  startAgent();
  EXPECT_EQ(isUserLoggedIn(), !keyringRefuses()) << agentProcess->log();
  expectNoSecretsLogged();
}

// The keyring holds the signed-in account but cannot give it when the agent starts, and
// can later, without a restart of the agent: the login keyring locked (as after an
// automatic login) and unlocked in place; locked, and its daemon crashed and started
// again, unlocking it; no keyring on the bus at all until its daemon starts; the daemon
// hanging past the agent's bound and then answering, with no signal to say so; the daemon
// started without its password (as an automatic login leaves it, the items' attributes
// hidden) and unlocked later. Each time the agent signs the user in within seconds, telling
// the window as a sign-in does, sends the keyring's refresh token and keeps what it writes
// from then on in the keyring; until then the account is not known, never read as nobody's;
// a read that failed said why once.
enum class BecomesReadable {
  kUnlockedInPlace,
  kReplaced,
  kAppearing,
  kSilentThenAnswering,
  kStartedWithoutItsPassword
};
constexpr const char* kBecomesReadableNames[] = {"UnlockedInPlace", "Replaced", "Appearing", "SilentThenAnswering",
                                                 "StartedWithoutItsPassword"};

// The agent with a GNOME Keyring daemon of the test's own, unlocked with its password.
class AccountRealKeyringProcessTest : public AccountProcessTest {
 protected:
  void SetUp() override {
    AccountProcessTest::SetUp();
    if (IsSkipped()) return;
    if (auto why = Keyring::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    startKeyring();
  }
  void TearDown() override {
    AccountProcessTest::TearDown();
    keyring.reset();
  }
  // A daemon in place of the one running, on the same keyrings: unlocked with its password,
  // or started without it (kLocked).
  void startKeyring(Keyring::Collection collection = Keyring::Collection::kLogin) {
    keyring.reset();
    keyring = std::make_unique<Keyring>(buses->session.address(), home.path() / "keyring", collection);
    ASSERT_TRUE(keyring->waitUntilServing()) << "the keyring daemon does not answer";
  }

  std::unique_ptr<Keyring> keyring;
};

class AccountLockedKeyringProcessTest : public AccountRealKeyringProcessTest,
                                        public ::testing::WithParamInterface<BecomesReadable> {};

TEST_P(AccountLockedKeyringProcessTest, TheUserIsSignedInOnceTheKeyringCanBeReadWithoutARestart) {
  const BecomesReadable how = GetParam();
  ASSERT_NO_FATAL_FAILURE(signInAndStop("unlocked"));
  ASSERT_FALSE(std::filesystem::exists(secretsFile())) << "the keyring did not keep the sign-in";
  server.reply("/identity/refresh", {200, tokenReply("after-unlock").dump(), {}, false});
  serveUserInfo(true);
  constexpr const char* kNotKnown = "[SSO] the account is not known yet";
  switch (how) {
    case BecomesReadable::kUnlockedInPlace:
    case BecomesReadable::kReplaced:
      Keyring::lockLogin(buses->session.address());
      break;
    case BecomesReadable::kAppearing:
      keyring.reset();
      break;
    case BecomesReadable::kSilentThenAnswering:
      keyring->freeze();
      break;
    case BecomesReadable::kStartedWithoutItsPassword:
      ASSERT_NO_FATAL_FAILURE(startKeyring(Keyring::Collection::kLocked));
      break;
  }
  const bool knownAtStart = how == BecomesReadable::kAppearing;
  startAgent(knownAtStart);
  AccountWindow window(buses->session.address());
  if (!knownAtStart) {
    ASSERT_TRUE(eventually([&] { return logged(kNotKnown) > 0; })) << agentProcess->log();
    EXPECT_EQ(logged(kSecretsRead), 0u) << agentProcess->log();
  }
  EXPECT_FALSE(isUserLoggedIn());
  const std::size_t eventsBefore = window.count(kAccountEvent);

  const auto readable = std::chrono::steady_clock::now();
  switch (how) {
    case BecomesReadable::kUnlockedInPlace:
      Keyring::unlockLogin(buses->session.address());
      break;
    case BecomesReadable::kReplaced:
    case BecomesReadable::kAppearing:
      ASSERT_NO_FATAL_FAILURE(startKeyring());
      break;
    case BecomesReadable::kSilentThenAnswering:
      keyring->thaw();
      break;
    case BecomesReadable::kStartedWithoutItsPassword:
      Keyring::unlockLogin(buses->session.address());
      break;
  }
  ASSERT_TRUE(eventually([&] { return isUserLoggedIn(); })) << "still signed out once the keyring can be read\n"
                                                            << agentProcess->log();
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - readable).count();
  std::printf("[ times ] signed in %.3f s after the keyring could be read\n", took);
  EXPECT_TRUE(window.waitForCount(kAccountEvent, eventsBefore + 1)) << "the window was not told";
  window.call("SSOGetInfo", strings({"INFO-UNLOCKED"}));
  const auto reply = window.reply("INFO-UNLOCKED");
  ASSERT_TRUE(reply) << agentProcess->log();
  EXPECT_TRUE(reply->getBool("succeeded")) << agentProcess->log();
  bool refreshed = false;
  for (const auto& r : server.requests())
    refreshed |= r.path == "/identity/refresh" && r.body.find("refresh-unlocked") != std::string::npos;
  EXPECT_TRUE(refreshed) << "the keyring's refresh token was not the one sent";
  EXPECT_EQ(logged(kNotKnown), knownAtStart ? 0u : 1u) << agentProcess->log();
  stopAgent();
  EXPECT_FALSE(std::filesystem::exists(secretsFile())) << "the refreshed token did not go to the keyring";

  // The refreshed token is the keyring's: the next start sends it.
  server.reply("/identity/refresh", {200, tokenReply("next-start").dump(), {}, false});
  startAgent();
  EXPECT_TRUE(isUserLoggedIn()) << agentProcess->log();
  AccountWindow next(buses->session.address());
  next.call("SSOGetInfo", strings({"INFO-NEXT"}));
  ASSERT_TRUE(next.reply("INFO-NEXT")) << agentProcess->log();
  bool sentRefreshed = false;
  for (const auto& r : server.requests())
    sentRefreshed |= r.path == "/identity/refresh" && r.body.find("refresh-after-unlock") != std::string::npos;
  EXPECT_TRUE(sentRefreshed) << "the token refreshed after the keyring came was not kept there";
  stopAgent();
  expectNoSecretsLogged();
}

INSTANTIATE_TEST_SUITE_P(HowTheKeyringBecomesReadable, AccountLockedKeyringProcessTest,
                         ::testing::Values(BecomesReadable::kUnlockedInPlace, BecomesReadable::kReplaced,
                                           BecomesReadable::kAppearing, BecomesReadable::kSilentThenAnswering,
                                           BecomesReadable::kStartedWithoutItsPassword),
                         [](const auto& info) {
                           return std::string(kBecomesReadableNames[static_cast<int>(info.param)]);
                         });

// The login keyring's daemon started without its password (as an automatic login leaves
// it) over what the last run kept. An account kept there is neither signed in nor out
// until the unlock: the cached account says the keyring is locked, the user information
// is answered so, without asking the service, and the window is told as the state begins;
// the unlock signs the user in with no sign-in asked, and tells the window again. With no
// account kept (the user signed out), the same start reads as signed out.
class AccountInALockedKeyringProcessTest : public AccountRealKeyringProcessTest,
                                           public ::testing::WithParamInterface<bool> {};

TEST_P(AccountInALockedKeyringProcessTest, AKeptAccountReadsAsLockedUntilTheUnlock) {
  const bool kept = GetParam();
  ASSERT_NO_FATAL_FAILURE(signInAndStop("kept"));
  if (!kept) {
    startAgent();
    AccountWindow window(buses->session.address());
    server.reply("/identity/signout", {200, "", {}, false});
    window.call("SSOSignOutManualAction", [](sdbus::Message& m) { m << std::string("OUT-K") << true; });
    ASSERT_TRUE(window.reply("OUT-K")) << agentProcess->log();
    stopAgent();
  }
  server.reply("/identity/refresh", {200, tokenReply("unlocked").dump(), {}, false});
  serveUserInfo(true);
  ASSERT_NO_FATAL_FAILURE(startKeyring(Keyring::Collection::kLocked));
  AccountWindow window(buses->session.address());
  const std::size_t requestsBefore = server.requests().size();
  startAgent(!kept);
  if (kept) {
    ASSERT_TRUE(eventually([&] { return window.count(kAccountEvent) > 0; }))
        << "the window was not told of the locked keyring\n"
        << agentProcess->log();
  }
  EXPECT_FALSE(isUserLoggedIn());
  const plist::Dictionary locked = cachedAccountInfo();
  EXPECT_EQ(locked.getBool("keyring_locked"), kept) << agentProcess->log();
  window.call("SSOGetInfo", strings({"INFO-LOCKED"}));
  const auto lockedInfo = window.reply("INFO-LOCKED");
  ASSERT_TRUE(lockedInfo) << agentProcess->log();
  EXPECT_FALSE(lockedInfo->getBool("succeeded"));
  ASSERT_TRUE(infoOf(lockedInfo));
  EXPECT_EQ(infoOf(lockedInfo)->getInteger("error_code"), kept ? 603 : 601) << agentProcess->log();
  if (!kept) {
    EXPECT_TRUE(locked.empty()) << plist::Value(locked).describe();
    return;
  }
  ASSERT_TRUE(locked.getDict("userinfo"));
  EXPECT_EQ(locked.getDict("userinfo")->getString("email"), kTestEmail);
  const auto whileLocked = server.requests();
  for (std::size_t i = requestsBefore; i < whileLocked.size(); ++i)
    ADD_FAILURE() << "asked the service while the keyring was locked: " << whileLocked[i].path;

  const std::size_t eventsLocked = window.count(kAccountEvent);
  Keyring::unlockLogin(buses->session.address());
  ASSERT_TRUE(eventually([&] { return isUserLoggedIn(); })) << agentProcess->log();
  EXPECT_TRUE(window.waitForCount(kAccountEvent, eventsLocked + 1)) << "the window was not told of the unlock";
  const plist::Dictionary unlocked = cachedAccountInfo();
  EXPECT_FALSE(unlocked.contains("keyring_locked"));
  ASSERT_TRUE(unlocked.getDict("token"));
  EXPECT_FALSE(unlocked.getDict("token")->getString("access_token").empty());
  window.call("SSOGetInfo", strings({"INFO-UNLOCKED"}));
  const auto info = window.reply("INFO-UNLOCKED");
  ASSERT_TRUE(info) << agentProcess->log();
  EXPECT_TRUE(info->getBool("succeeded")) << agentProcess->log();
  const auto sinceTheStart = server.requests();
  for (std::size_t i = requestsBefore; i < sinceTheStart.size(); ++i)
    EXPECT_NE(sinceTheStart[i].path, "/identity/oauth2/token") << "a sign-in was asked";
  expectNoSecretsLogged();
}

INSTANTIATE_TEST_SUITE_P(WhatTheLastRunKept, AccountInALockedKeyringProcessTest, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "AnAccount" : "NoAccount"); });

// A sign-out that meets the login keyring locked: locked in place; its daemon started again
// without its password (as an automatic login, D-Bus activation or a restart after a crash
// leaves it, the items' attributes hidden); no daemon at the sign-out, back without its
// password; locked in place, and the next login's daemon started without it. The reply says
// whether the keyring's items went (where no daemon holds them, the private file's marks do,
// until it comes); once the keyring is unlocked the items go, the user stays signed out, the
// old refresh token is never sent, and a restart stays signed out.
enum class LockedAtSignOut { kInPlace, kDaemonWithoutPassword, kNoDaemonThenWithoutPassword, kAcrossANewLogin };
constexpr const char* kLockedAtSignOutNames[] = {"LockedInPlace", "DaemonStartedWithoutItsPassword",
                                                 "NoDaemonThenOneWithoutItsPassword", "LockedInPlaceThenANewLogin"};

class AccountSignOutLockedKeyringProcessTest : public AccountRealKeyringProcessTest,
                                               public ::testing::WithParamInterface<LockedAtSignOut> {};

TEST_P(AccountSignOutLockedKeyringProcessTest, TheSignOutSaysWhatWentAndTheUnlockSignsNobodyIn) {
  const LockedAtSignOut how = GetParam();
  const std::string address = buses->session.address();
  const auto keyringHolds = [&] {
    return Keyring::itemsNamed(address, "refresh_token") + Keyring::itemsNamed(address, "token");
  };

  startAgent();
  {
    AccountWindow window(address);
    webSignIn(window, "WEB-SO", "signedout", true);
    const auto in = window.reply("WEB-SO");
    ASSERT_TRUE(in && in->getBool("succeeded")) << agentProcess->log();
    ASSERT_TRUE(eventually([&] { return keyringHolds() == 2; })) << "the keyring did not keep the sign-in";
    server.reply("/identity/refresh", {200, tokenReply("after-signout").dump(), {}, false});
    server.reply("/identity/signout", {200, "", {}, false});
    switch (how) {
      case LockedAtSignOut::kInPlace:
      case LockedAtSignOut::kAcrossANewLogin:
        Keyring::lockLogin(address);
        break;
      case LockedAtSignOut::kDaemonWithoutPassword:
        ASSERT_NO_FATAL_FAILURE(startKeyring(Keyring::Collection::kLocked));
        break;
      case LockedAtSignOut::kNoDaemonThenWithoutPassword:
        keyring.reset();
        break;
    }
    window.call("SSOSignOutManualAction", [](sdbus::Message& m) { m << std::string("OUT-SO") << true; });
    const auto out = window.reply("OUT-SO");
    ASSERT_TRUE(out && out->contains("succeeded")) << agentProcess->log();
    if (how == LockedAtSignOut::kNoDaemonThenWithoutPassword) {
      EXPECT_TRUE(out->getBool("succeeded")) << out->getString("error");
    } else {
      EXPECT_FALSE(out->getBool("succeeded")) << "a sign-out that left the token in the keyring was reported done";
      EXPECT_NE(out->getString("error").find("locked"), std::string::npos) << out->getString("error");
    }
    EXPECT_FALSE(isUserLoggedIn());
  }
  switch (how) {
    case LockedAtSignOut::kInPlace:
    case LockedAtSignOut::kDaemonWithoutPassword:
      break;
    case LockedAtSignOut::kNoDaemonThenWithoutPassword:
      ASSERT_NO_FATAL_FAILURE(startKeyring(Keyring::Collection::kLocked));
      break;
    case LockedAtSignOut::kAcrossANewLogin:
      stopAgent();
      ASSERT_NO_FATAL_FAILURE(startKeyring(Keyring::Collection::kLocked));
      startAgent();
      break;
  }
  EXPECT_EQ(keyringHolds(), 2u) << "the locked keyring lost its items";
  EXPECT_FALSE(isUserLoggedIn()) << agentProcess->log();

  Keyring::unlockLogin(address);
  ASSERT_TRUE(eventually([&] { return keyringHolds() == 0; })) << "the items stayed in the unlocked keyring\n"
                                                               << agentProcess->log();
  // The agent reads the account again after the unlock (and again a while later): a read
  // that ends after the items went finds nobody signed in.
  const std::size_t readsBefore = logged(kSecretsRead);
  ASSERT_TRUE(eventually([&] { return logged(kSecretsRead) > readsBefore; })) << agentProcess->log();
  EXPECT_FALSE(isUserLoggedIn()) << agentProcess->log();
  stopAgent();
  startAgent();
  EXPECT_FALSE(isUserLoggedIn()) << agentProcess->log();
  stopAgent();
  for (const auto& r : server.requests())
    EXPECT_EQ(r.body.find("refresh-signedout"), std::string::npos) << "the old token was sent: " << r.path;
  expectNoSecretsLogged();
}

INSTANTIATE_TEST_SUITE_P(HowTheKeyringIsLocked, AccountSignOutLockedKeyringProcessTest,
                         ::testing::Values(LockedAtSignOut::kInPlace, LockedAtSignOut::kDaemonWithoutPassword,
                                           LockedAtSignOut::kNoDaemonThenWithoutPassword,
                                           LockedAtSignOut::kAcrossANewLogin),
                         [](const auto& info) {
                           return std::string(kLockedAtSignOutNames[static_cast<int>(info.param)]);
                         });

// The same sign-out with a second collection the keyring's default (a person or a password
// manager made it so): refused, its removals marked; then a new sign-in, which the keyring
// would keep in the second collection while the signed-out items stay in the locked login
// one. At the next login only the login collection is unlocked: the agent goes on with the
// new account, never with the signed-out one, whose items leave the login collection.
TEST_F(AccountRealKeyringProcessTest, ASignInAfterARefusedSignOutNeverBringsTheSignedOutAccountBack) {
  const std::string address = buses->session.address();
  const auto inLogin = [&] {
    return Keyring::itemsNamed(address, "refresh_token", Keyring::kLoginCollection) +
           Keyring::itemsNamed(address, "token", Keyring::kLoginCollection);
  };
  startAgent();
  {
    AccountWindow window(address);
    webSignIn(window, "WEB-OLD", "signedout", true);
    const auto in = window.reply("WEB-OLD");
    ASSERT_TRUE(in && in->getBool("succeeded")) << agentProcess->log();
    ASSERT_TRUE(eventually([&] { return inLogin() == 2; })) << "the keyring did not keep the sign-in";
    Keyring::makeDefaultCollection(address, "Passwords");
    Keyring::lockLogin(address);
    server.reply("/identity/signout", {200, "", {}, false});
    window.call("SSOSignOutManualAction", [](sdbus::Message& m) { m << std::string("OUT-OLD") << true; });
    const auto out = window.reply("OUT-OLD");
    ASSERT_TRUE(out && out->contains("succeeded")) << agentProcess->log();
    EXPECT_FALSE(out->getBool("succeeded")) << "a sign-out that left the token in the keyring was reported done";
    EXPECT_NE(out->getString("error").find("locked"), std::string::npos) << out->getString("error");

    webSignIn(window, "WEB-NEW", "signedin", true);
    const auto again = window.reply("WEB-NEW");
    ASSERT_TRUE(again) << agentProcess->log();
    EXPECT_TRUE(again->getBool("succeeded")) << again->getString("error");
  }
  stopAgent();
  EXPECT_EQ(inLogin(), 2u) << "the locked login collection lost its items";

  // The next login: the daemon started without its password, the login collection unlocked.
  ASSERT_NO_FATAL_FAILURE(startKeyring(Keyring::Collection::kLocked));
  Keyring::unlockLogin(address);
  server.reply("/identity/refresh", {200, tokenReply("next-login").dump(), {}, false});
  serveUserInfo(true);
  startAgent();
  EXPECT_TRUE(isUserLoggedIn()) << agentProcess->log();
  AccountWindow window(address);
  window.call("SSOGetInfo", strings({"INFO-NEXT"}));
  ASSERT_TRUE(window.reply("INFO-NEXT")) << agentProcess->log();
  EXPECT_TRUE(eventually([&] { return inLogin() == 0; }))
      << "the signed-out items stayed in the unlocked login collection\n"
      << agentProcess->log();
  stopAgent();
  bool sentNew = false;
  for (const auto& r : server.requests()) {
    EXPECT_EQ(r.body.find("refresh-signedout"), std::string::npos) << "the signed-out token was sent: " << r.path;
    sentNew |= r.path == "/identity/refresh" && r.body.find("refresh-signedin") != std::string::npos;
  }
  EXPECT_TRUE(sentNew) << "the new sign-in's token was not the one sent";
  expectNoSecretsLogged();
}

// Another program on the session bus sends the keyring's signals by the thousand, as if
// its collections changed: the agent, signed out (where a change has it read the account
// again), reads nothing for them and logs nothing. The keyring's own change after them is
// heard, and read once.
TEST_F(AccountRealKeyringProcessTest, TheKeyringsSignalsFromAnotherProgramAreNotHeard) {
  const std::string address = buses->session.address();
  ASSERT_NO_FATAL_FAILURE(signInAndStop("flooded"));
  server.reply("/identity/refresh", {200, tokenReply("flooded-again").dump(), {}, false});
  serveUserInfo(true);
  startAgent();
  ASSERT_TRUE(isUserLoggedIn()) << agentProcess->log();
  {
    AccountWindow window(address);
    server.reply("/identity/signout", {200, "", {}, false});
    window.call("SSOSignOutManualAction", [](sdbus::Message& m) { m << std::string("OUT-FL") << true; });
    const auto out = window.reply("OUT-FL");
    ASSERT_TRUE(out && out->getBool("succeeded")) << agentProcess->log();
  }
  const std::size_t readsBefore = logged(kSecretsRead);

  auto stranger = sdbus::createSessionBusConnectionWithAddress(address);
  auto collection = sdbus::createObject(*stranger, Keyring::kLoginCollection);
  auto service = sdbus::createObject(*stranger, "/org/freedesktop/secrets");
  constexpr int kSignals = 20000;
  for (int i = 0; i < kSignals; ++i) {
    auto changed = collection->createSignal("org.freedesktop.DBus.Properties", "PropertiesChanged");
    changed << std::string("org.freedesktop.Secret.Collection")
            << std::map<std::string, sdbus::Variant>{{"Locked", sdbus::Variant(i % 2 == 0)}}
            << std::vector<std::string>{};
    collection->emitSignal(changed);
    auto collectionChanged = service->createSignal("org.freedesktop.Secret.Service", "CollectionChanged");
    collectionChanged << sdbus::ObjectPath(Keyring::kLoginCollection);
    service->emitSignal(collectionChanged);
  }
  // Once the bus answers this, it has passed on every signal sent before.
  std::string id;
  sdbus::createProxy(*stranger, "org.freedesktop.DBus", "/org/freedesktop/DBus")
      ->callMethod("GetId")
      .onInterface("org.freedesktop.DBus")
      .storeResultsTo(id);

  // The keyring's own change comes after them all, and is read.
  Keyring::lockLogin(address);
  ASSERT_TRUE(eventually([&] { return logged(kSecretsRead) > readsBefore; }))
      << "the keyring's own change was not heard\n"
      << agentProcess->log();
  // One read for it (and the next a while later, as after any change of the keyring).
  EXPECT_LE(logged(kSecretsRead), readsBefore + 2) << agentProcess->log();
  EXPECT_FALSE(isUserLoggedIn());
  stopAgent();
}

INSTANTIATE_TEST_SUITE_P(Keyrings, AccountKeyringProcessTest,
                         ::testing::Values(Keyring::Collection::kLogin,
                                           Keyring::Collection::kNone),
                         [](const auto& info) {
                           return info.param == Keyring::Collection::kLogin ? "Keeping"
                                                                                                     : "Refusing";
                         });

}  // namespace
}  // namespace agent::testing

namespace agent::testing {
namespace {

using FakeKeyring = ::secrets::testing::FakeSecretService;

// The agent with a Secret Service of the test's own on its session bus, which keeps items,
// asks a question that nobody answers, is locked, or never answers, as the test switches it.
class AccountFakeKeyringProcessTest : public AccountProcessTest {
 protected:
  void SetUp() override {
    AccountProcessTest::SetUp();
    if (IsSkipped()) return;
    if (auto why = FakeKeyring::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    keyring = std::make_unique<FakeKeyring>(buses->session.address(), "keeping");
    ASSERT_TRUE(keyring->waitUntilServing()) << "the test's Secret Service does not answer";
  }
  void TearDown() override {
    AccountProcessTest::TearDown();
    keyring.reset();
  }
  // The keyring's copy of `item` once it is `expected`; the last one read when it never is.
  std::optional<std::string> keyringSecretOnce(const std::string& item, const std::optional<std::string>& expected) {
    std::optional<std::string> read;
    eventually([&] { return (read = keyring->secretOf(item)) == expected; });
    return read;
  }
  // How often the log said that the account's secrets stay in the file.
  std::size_t saidTheyStayInTheFile() const {
    return logged("they stay in the private file " + secretsFile().string());
  }

  std::unique_ptr<FakeKeyring> keyring;
};

// A sign-out while the keyring is locked cannot remove the keyring's items: the reply fails
// and says why, and the file's mark keeps the next start (the keyring unlocked again) from
// signing the user in with the old token; the items go from the keyring then.
TEST_F(AccountFakeKeyringProcessTest, ASignOutWithTheKeyringLockedFailsAndTheNextStartDoesNotSignIn) {
  startAgent();
  {
    AccountWindow window(buses->session.address());
    webSignIn(window, "WEB-LK", "locked", true);
    const auto in = window.reply("WEB-LK");
    ASSERT_TRUE(in) << agentProcess->log();
    ASSERT_TRUE(in->getBool("succeeded")) << in->getString("error");
    ASSERT_EQ(keyringSecretOnce("refresh_token", "refresh-locked"), "refresh-locked") << agentProcess->log();
    ASSERT_TRUE(eventually([&] { return keyring->secretOf("token").has_value(); })) << "the token pair is in the keyring";
    EXPECT_FALSE(std::filesystem::exists(secretsFile()));

    keyring->setBehaviour("locked");
    server.reply("/identity/signout", {200, "", {}, false});
    window.call("SSOSignOutManualAction", [](sdbus::Message& m) { m << std::string("OUT-LK") << true; });
    const auto out = window.reply("OUT-LK");
    ASSERT_TRUE(out) << agentProcess->log();
    ASSERT_TRUE(out->contains("succeeded"));
    EXPECT_FALSE(out->getBool("succeeded")) << "a sign-out that left the token in the keyring was reported done";
    EXPECT_NE(out->getString("error").find("locked"), std::string::npos) << out->getString("error");
    EXPECT_FALSE(isUserLoggedIn());
  }
  EXPECT_EQ(keyring->secretOf("refresh_token"), "refresh-locked");  // the locked keyring keeps it
  stopAgent();

  keyring->setBehaviour("keeping");
  server.reply("/identity/refresh", {200, tokenReply("again").dump(), {}, false});
  startAgent();
  EXPECT_FALSE(isUserLoggedIn()) << agentProcess->log();
  for (const auto& r : server.requests())
    EXPECT_EQ(r.body.find("refresh-locked"), std::string::npos) << "the old token was sent: " << r.path;
  EXPECT_EQ(keyringSecretOnce("refresh_token", std::nullopt), std::nullopt) << agentProcess->log();
  expectNoSecretsLogged();
}

// The same with the test's own keyring, which says it is unlocked by its collection's
// Locked property and the service's collection signal, as a keyring does.
TEST_F(AccountFakeKeyringProcessTest, AKeyringUnlockedAfterTheStartSignsTheUserInWithoutARestart) {
  ASSERT_NO_FATAL_FAILURE(signInAndStop("scripted"));
  ASSERT_EQ(keyringSecretOnce("refresh_token", "refresh-scripted"), "refresh-scripted");
  keyring->setBehaviour("locked");
  server.reply("/identity/refresh", {200, tokenReply("after-scripted").dump(), {}, false});
  serveUserInfo(true);
  startAgent(false);
  AccountWindow window(buses->session.address());
  ASSERT_TRUE(eventually([&] { return logged("[SSO] the account is not known yet") > 0; })) << agentProcess->log();
  EXPECT_FALSE(isUserLoggedIn());
  const std::size_t eventsBefore = window.count(kAccountEvent);
  keyring->setBehaviour("keeping");
  ASSERT_TRUE(eventually([&] { return isUserLoggedIn(); })) << "still signed out after the unlock\n"
                                                             << agentProcess->log();
  EXPECT_TRUE(window.waitForCount(kAccountEvent, eventsBefore + 1)) << "the window was not told";
  stopAgent();
  expectNoSecretsLogged();
}

// A keyring that asks a question nobody answers, or never answers at all: the agent keeps
// answering its bus, the sign-in is kept in the private file (the log says so once), and
// SIGTERM ends the agent.
class AccountAskingKeyringProcessTest : public AccountFakeKeyringProcessTest,
                                        public ::testing::WithParamInterface<const char*> {};

TEST_P(AccountAskingKeyringProcessTest, TheAgentAnswersItsBusAndEndsOnSigtermWhileTheKeyringHangs) {
  keyring->setBehaviour(GetParam());
  startAgent(std::string(GetParam()) != "silent");
  AccountWindow window(buses->session.address());
  webSignIn(window, "WEB-HANG", "hang", true);
  // Asked while the sign-in's secrets go to the keyring.
  EXPECT_FALSE(ipc::DaemonAccessClient(buses->session.address()).getDaemonVersion().empty());
  const auto in = window.reply("WEB-HANG");
  ASSERT_TRUE(in) << agentProcess->log();
  EXPECT_TRUE(in->getBool("succeeded")) << in->getString("error");
  EXPECT_TRUE(isUserLoggedIn());
  EXPECT_EQ(storedSecretOnce("refresh_token", "refresh-hang"), "refresh-hang");
  EXPECT_TRUE(keyring->held().empty());
  EXPECT_FALSE(ipc::DaemonAccessClient(buses->session.address()).getDaemonVersion().empty());
  EXPECT_EQ(saidTheyStayInTheFile(), 1u) << agentProcess->log();
  stopAgent();
  expectNoSecretsLogged();
}

INSTANTIATE_TEST_SUITE_P(Keyrings, AccountAskingKeyringProcessTest, ::testing::Values("prompting", "silent"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace agent::testing
