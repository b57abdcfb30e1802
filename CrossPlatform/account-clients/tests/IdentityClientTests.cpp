#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "CrossPlatform/account-clients/src/cidp_impl.h"
#include "CrossPlatform/account-clients/tests/IdentityServerFixture.h"

namespace corv::sso {
namespace {

using nlohmann::json;
using testing::accessToken;
using testing::Awaited;
using testing::InMemoryKeyStore;
using testing::kClient;

constexpr std::int64_t kStart = 1'900'000'000;
const std::string kPassword = "Marrowlake-pass-77";
const std::string kEmail = "tamsin.vell@quillmere.example";

struct TokenOutcome {
  cidp::result result;
  cidp::token tokens;
  bool flag = false;
  std::thread::id thread;
};

struct InfoOutcome {
  cidp::result result;
  cidp::token tokens;
  bool verified = false;
  cidp::userinfo info;
};

class IdentityClient : public testing::IdentityServerTest {
 protected:
  void SetUp() override {
    IdentityServerTest::SetUp();
    client = std::make_unique<cidp_impl>();
    client->set_url(server.url());
    client->set_client(kClient);
    client->set_transport(transport());
    client->set_clock([this] { return std::chrono::system_clock::time_point(std::chrono::seconds(now.load())); });
    client->key_store(store);
    secrets.push_back(kPassword);
  }
  void TearDown() override {
    client.reset();
    IdentityServerTest::TearDown();
  }

  // A token reply with tokens told apart by `serial`, whose secrets no trace may show.
  json tokenReply(const std::string& serial, std::int64_t lifetime = 3600) {
    const std::string access = accessToken(now, lifetime, serial);
    secrets.insert(secrets.end(), {access, "refresh-" + serial, "id-" + serial});
    return {{"id_token", "id-" + serial}, {"access_token", access}, {"refresh_token", "refresh-" + serial}};
  }

  TokenOutcome signIn(const json& reply) {
    server.reply("/identity/signin", {200, reply.dump(), {}, false});
    Awaited<TokenOutcome> done;
    client->login(cidp::credentials(kEmail, kPassword), [&](const cidp::result& r, const cidp::token& t, bool f) {
      done.set({r, t, f, std::this_thread::get_id()});
    });
    return done.get();
  }
  TokenOutcome signedIn(const std::string& serial, bool verified = true) {
    json reply = tokenReply(serial);
    reply["email_verified"] = verified;
    return signIn(reply);
  }
  void signOut() {
    Awaited<bool> out;
    client->logout([&] { out.set(true); });
    out.get();
  }
  TokenOutcome getId() {
    Awaited<TokenOutcome> done;
    client->get_id([&](const cidp::result& r, const cidp::token& t) { done.set({r, t, false, std::this_thread::get_id()}); });
    return done.get();
  }
  InfoOutcome userInfo() {
    Awaited<InfoOutcome> done;
    client->get_userinfo([&](const cidp::result& r, const cidp::token& t, bool v, const cidp::userinfo& i) {
      done.set({r, t, v, i});
    });
    return done.get();
  }
  cidp::result resultOf(void (cidp_impl::*operation)(cidp::result_callback)) {
    Awaited<cidp::result> done;
    (client.get()->*operation)([&](const cidp::result& r) { done.set(r); });
    return done.get();
  }

  std::atomic<std::int64_t> now{kStart};
  std::shared_ptr<InMemoryKeyStore> store = std::make_shared<InMemoryKeyStore>();
  std::unique_ptr<cidp_impl> client;
};

TEST_F(IdentityClient, EmailSignInCachesTokensVerifiedFlagAndPersistsTheRefreshToken) {
  const json reply = tokenReply("s1");
  const TokenOutcome outcome = signedIn("s1", true);
  EXPECT_EQ(outcome.result.code, 200);
  EXPECT_EQ(outcome.tokens.id_token, "id-s1");
  EXPECT_EQ(outcome.tokens.access_token, reply["access_token"]);
  EXPECT_TRUE(outcome.flag);
  EXPECT_TRUE(client->is_email_verified());
  EXPECT_FALSE(client->is_logged_out());
  EXPECT_EQ(store->fetch(), "refresh-s1");
  const auto sent = json::parse(requestsTo("/identity/signin").at(0).body);
  EXPECT_EQ(sent["email"], kEmail);
  EXPECT_EQ(sent["password"], kPassword);
  // A fresh access token is handed out at once, on the caller's thread, without a request.
  const TokenOutcome id = getId();
  EXPECT_EQ(id.result.code, 200);
  EXPECT_EQ(id.tokens.access_token, reply["access_token"]);
  EXPECT_EQ(id.thread, std::this_thread::get_id());
  EXPECT_TRUE(requestsTo("/identity/refresh").empty());
}

TEST_F(IdentityClient, FailedSignInOfASignedInUserLeavesNobodySignedIn) {
  struct Case {
    const char* name;
    int status;
    json reply;
    int code;
    const char* messageStart;
  } cases[] = {
      {"refused", 403, json{{"error", "denied"}}, 403, "HTTP403 "},
      {"no verified flag", 200, json{{"id_token", "i"}, {"access_token", "a"}, {"refresh_token", "r"}}, 600,
       "CIDP021 response json exception, "},
      {"verified flag not boolean",
       200, json{{"id_token", "i"}, {"access_token", "a"}, {"refresh_token", "r"}, {"email_verified", "yes"}}, 600,
       "CIDP021 response json exception, "},
      {"no refresh token", 200, json{{"id_token", "i"}, {"access_token", "a"}, {"email_verified", true}}, 600,
       "CIDP021 response json exception, "},
      {"not json", 200, "<html>", 600, "CIDP021 response json exception, "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    signedIn(std::string("before-") + c.name);
    ASSERT_FALSE(client->is_logged_out());
    server.reply("/identity/signin", {c.status, c.reply.is_string() ? c.reply.get<std::string>() : c.reply.dump(),
                                      {}, false});
    Awaited<TokenOutcome> done;
    client->login(cidp::credentials(kEmail, kPassword), [&](const cidp::result& r, const cidp::token& t, bool f) {
      done.set({r, t, f, {}});
    });
    const TokenOutcome outcome = done.get();
    EXPECT_EQ(outcome.result.code, c.code);
    EXPECT_TRUE(outcome.result.message.starts_with(c.messageStart)) << outcome.result.message;
    EXPECT_TRUE(outcome.tokens.access_token.empty());
    EXPECT_FALSE(outcome.flag);
    EXPECT_TRUE(client->is_logged_out());
    EXPECT_TRUE(client->cached_access_token().empty());
    EXPECT_EQ(store->fetch(), "");
  }
}

TEST_F(IdentityClient, TwoGetIdCallsOnAnExpiredTokenShareOneRefreshInCallOrder) {
  signedIn("old", true);
  now += 3600 - 59;  // 59 s before "exp": expired by the 60 s margin
  json fresh = tokenReply("new");
  server.reply("/identity/refresh", {200, fresh.dump(), {}, true});
  std::mutex mutex;
  std::vector<std::pair<int, TokenOutcome>> answers;
  Awaited<bool> both;
  for (int caller : {1, 2}) {
    client->get_id([&, caller](const cidp::result& r, const cidp::token& t) {
      bool last = false;
      {
        std::lock_guard lock(mutex);
        answers.push_back({caller, {r, t, false, {}}});
        last = answers.size() == 2;
      }
      if (last) both.set(true);
    });
  }
  ASSERT_TRUE(server.waitForRequests(2));  // the sign-in and the one refresh
  server.releaseHeld();
  ASSERT_TRUE(both.get());

  EXPECT_EQ(requestsTo("/identity/refresh").size(), 1u);
  EXPECT_EQ(json::parse(requestsTo("/identity/refresh").at(0).body)["refresh_token"], "refresh-old");
  EXPECT_EQ(requestsTo("/identity/refresh").at(0).header("authorization"), nullptr);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].first, 1);
  EXPECT_EQ(answers[1].first, 2);
  for (const auto& [caller, outcome] : answers) {
    EXPECT_EQ(outcome.result.code, 200);
    EXPECT_EQ(outcome.tokens.access_token, fresh["access_token"]);
    EXPECT_EQ(outcome.tokens.id_token, "id-new");
  }
  EXPECT_EQ(store->fetch(), "refresh-new");
}

TEST_F(IdentityClient, ExpiryMarginIsSixtySeconds) {
  signedIn("margin", true);
  now += 3600 - 60;
  EXPECT_FALSE(client->is_expired());
  now += 1;
  EXPECT_TRUE(client->is_expired());
}

TEST_F(IdentityClient, RefreshOutcomesDecideWhatStays) {
  struct Case {
    const char* name;
    int status;
    std::string reply;
    int code;
    const char* messageStart;
    bool signedInAfter;
    const char* storedAfter;
  } cases[] = {
      {"rejected", 401, "{}", 401, "HTTP401 ", false, ""},
      {"server error", 500, "down", 500, "HTTP500 down", true, "refresh-kept"},
      {"no refresh token in reply", 200, json{{"id_token", "i"}, {"access_token", ""}}.dump(), 600,
       "CIDP024 response json exception, ", true, "refresh-kept"},
      {"other client", 200,
       json{{"id_token", "i"}, {"access_token", accessToken(kStart, 600, "x", testing::kOtherClient)},
            {"refresh_token", "r"}}.dump(),
       401, "client_id_updated", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    client->deactivate();
    store = std::make_shared<InMemoryKeyStore>("refresh-kept");
    client->key_store(store);  // restores the signed-in state of an earlier run
    ASSERT_FALSE(client->is_logged_out());
    const std::size_t before = server.requests().size();
    server.reply("/identity/refresh", {c.status, c.reply, {}, false});

    const TokenOutcome outcome = getId();

    EXPECT_EQ(server.requests().size(), before + 1);
    EXPECT_EQ(outcome.result.code, c.code);
    EXPECT_TRUE(outcome.result.message.starts_with(c.messageStart)) << outcome.result.message;
    EXPECT_TRUE(outcome.tokens.access_token.empty());
    EXPECT_EQ(!client->is_logged_out(), c.signedInAfter);
    EXPECT_EQ(store->fetch(), c.storedAfter);
    if (c.signedInAfter) {
      EXPECT_EQ(client->cached_refresh_token(), "refresh-kept");
    }
  }
}

TEST_F(IdentityClient, RefreshAnsweredAfterTheSessionEndedChangesNothing) {
  struct Case {
    const char* name;
    int status;
    bool signInAgain;  // else sign out
    int code;
  } cases[] = {
      {"tokens after sign-out", 200, false, 601},
      {"rejection after a new sign-in", 401, true, 401},
      {"tokens after a new sign-in", 200, true, 601},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    signedIn(std::string("first-") + c.name, true);
    now += 3600;
    server.reply("/identity/refresh", {c.status, tokenReply("late").dump(), {}, true});
    server.reply("/identity/signout", {200, "", {}, false});
    Awaited<TokenOutcome> refreshed;
    const std::size_t before = server.requests().size();
    client->get_id([&](const cidp::result& r, const cidp::token& t) { refreshed.set({r, t, false, {}}); });
    ASSERT_TRUE(server.waitForRequests(before + 1));  // the refresh, held
    const std::string expectedRefresh = c.signInAgain ? std::string("refresh-second-") + c.name : "";
    if (c.signInAgain) {
      signedIn(std::string("second-") + c.name, true);  // answered while the refresh is held
    } else {
      signOut();
    }
    server.releaseHeld();
    const TokenOutcome outcome = refreshed.get();
    EXPECT_EQ(outcome.result.code, c.code);
    EXPECT_TRUE(outcome.tokens.access_token.empty());
    EXPECT_EQ(client->cached_refresh_token(), expectedRefresh);
    EXPECT_EQ(store->fetch(), expectedRefresh);
    now -= 3600;
  }
}

TEST_F(IdentityClient, SignInAnsweredAfterTheSessionEndedSignsNobodyIn) {
  for (const bool signInAgain : {false, true}) {
    SCOPED_TRACE(signInAgain ? "a new sign-in" : "sign-out");
    server.reply("/identity/signin", {200, [&] {
                   json late = tokenReply(signInAgain ? "late-again" : "late-out");
                   late["email_verified"] = true;
                   return late.dump();
                 }(), {}, true});
    server.reply("/identity/signout", {200, "", {}, false});
    Awaited<TokenOutcome> first;
    const std::size_t before = server.requests().size();
    client->login(cidp::credentials(kEmail, kPassword),
                  [&](const cidp::result& r, const cidp::token& t, bool f) { first.set({r, t, f, {}}); });
    ASSERT_TRUE(server.waitForRequests(before + 1));  // the sign-in, held
    std::string expectedRefresh;
    if (signInAgain) {
      EXPECT_EQ(signedIn("again", false).result.code, 200);  // answered while the first is held
      expectedRefresh = "refresh-again";
    } else {
      signOut();
    }
    server.releaseHeld();
    const TokenOutcome outcome = first.get();
    EXPECT_EQ(outcome.result.code, 601);
    EXPECT_TRUE(outcome.tokens.access_token.empty());
    EXPECT_FALSE(outcome.flag);
    EXPECT_EQ(client->cached_refresh_token(), expectedRefresh);
    EXPECT_EQ(store->fetch(), expectedRefresh);
    EXPECT_FALSE(client->is_email_verified());
    EXPECT_EQ(client->is_logged_out(), !signInAgain);
    signOut();
  }
}

TEST_F(IdentityClient, WithoutRefreshTokenAnswersAtOnceAndSendsNothing) {
  const TokenOutcome outcome = getId();
  EXPECT_EQ(outcome.result.code, 601);
  EXPECT_EQ(outcome.result.message, "CIDP030 no refresh token");
  EXPECT_EQ(outcome.thread, std::this_thread::get_id());
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(IdentityClient, AccessTokenThatIsNoReadableJwtCountsAsExpired) {
  for (const char* unreadable : {"opaque-token", "a.b.c", "e30.e30.", "e30.W10."}) {
    SCOPED_TRACE(unreadable);
    client->cache_tokens("id", unreadable, "refresh-r");
    EXPECT_TRUE(client->is_expired());
  }
  server.reply("/identity/refresh", {200, tokenReply("readable").dump(), {}, false});
  const TokenOutcome outcome = getId();
  EXPECT_EQ(outcome.result.code, 200);
  EXPECT_EQ(requestsTo("/identity/refresh").size(), 1u);
  EXPECT_FALSE(client->is_expired());
}

TEST_F(IdentityClient, StoreAttachedAfterSignInReceivesTheRefreshToken) {
  client->key_store(nullptr);
  signedIn("early", true);
  auto later = std::make_shared<InMemoryKeyStore>("stale");
  client->key_store(later);
  EXPECT_EQ(later->fetch(), "refresh-early");
  EXPECT_TRUE(store->stored().empty());  // detached before the sign-in
}

TEST_F(IdentityClient, ValidateRefreshesEvenAFreshToken) {
  signedIn("v1", true);
  server.reply("/identity/refresh", {200, tokenReply("v2").dump(), {}, false});
  Awaited<TokenOutcome> done;
  client->validate([&](const cidp::result& r, const cidp::token& t) { done.set({r, t, false, {}}); });
  const TokenOutcome outcome = done.get();
  EXPECT_EQ(outcome.result.code, 200);
  EXPECT_EQ(outcome.tokens.id_token, "id-v2");
  EXPECT_EQ(requestsTo("/identity/refresh").size(), 1u);
}

TEST_F(IdentityClient, LogoutSendsThePreviousAccessTokenAndCallsBackWhateverTheAnswer) {
  for (int status : {200, 500}) {
    SCOPED_TRACE(status);
    const std::string serial = "out" + std::to_string(status);
    const json reply = tokenReply(serial);
    signedIn(serial, true);
    server.reply("/identity/signout", {status, "", {}, false});
    Awaited<bool> done;
    client->logout([&] { done.set(true); });
    EXPECT_TRUE(client->is_logged_out());  // before the service answers
    EXPECT_TRUE(done.get());
    const auto sent = requestsTo("/identity/signout").back();
    EXPECT_EQ(*sent.header("authorization"), "Bearer " + reply["access_token"].get<std::string>());
    EXPECT_EQ(store->fetch(), "");
  }
}

TEST_F(IdentityClient, SocialSignInRetriesOnceWithCreateAfter401) {
  secrets.insert(secrets.end(), {"prov-id-Quell", "prov-access-Quell"});
  struct Case {
    const char* name;
    std::vector<std::pair<int, std::string>> replies;
    int code;
    bool flag;
    std::size_t requests;
  } cases[] = {
      {"created on retry", {{401, "{}"}, {200, [&] {
                                           json r = tokenReply("soc");
                                           r["resetPassword"] = true;
                                           return r.dump();
                                         }()}},
       200, true, 2},
      {"refused twice", {{401, "no"}, {401, "still no"}}, 401, false, 2},
      {"signed in at once", {{200, tokenReply("soc2").dump()}}, 200, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = requestsTo("/identity/signin").size();
    for (const auto& [status, body] : c.replies) server.reply("/identity/signin", {status, body, {}, false});
    Awaited<TokenOutcome> done;
    client->login(cidp::social("google", "prov-id-Quell", "prov-access-Quell"),
                  [&](const cidp::result& r, const cidp::token& t, bool f) { done.set({r, t, f, {}}); });
    const TokenOutcome outcome = done.get();
    EXPECT_EQ(outcome.result.code, c.code);
    EXPECT_EQ(outcome.flag, c.flag);
    EXPECT_EQ(!client->is_logged_out(), c.code == 200);
    const auto sent = requestsTo("/identity/signin");
    ASSERT_EQ(sent.size(), before + c.requests);
    const json first = json::parse(sent[before].body);
    EXPECT_EQ(first["social"], json({{"provider", "google"}, {"id_token", "prov-id-Quell"},
                                     {"access_token", "prov-access-Quell"}}));
    EXPECT_FALSE(first.contains("create"));
    if (c.requests == 2) {
      json second = json::parse(sent[before + 1].body);
      EXPECT_EQ(second["create"], true);
      second.erase("create");
      EXPECT_EQ(second, first);
    }
  }
}

TEST_F(IdentityClient, WebSignInSendsCodeAndVerifierButNeverTheChallenge) {
  secrets.insert(secrets.end(), {"code-Ambry-5", "verifier-Ambry-5"});
  json reply = tokenReply("web");
  reply["resetPassword"] = "not a flag";
  server.reply("/identity/oauth2/token", {200, reply.dump(), {}, false});
  Awaited<TokenOutcome> done;
  client->login_web_sso(cidp::web_sso("code-Ambry-5", "verifier-Ambry-5", "challenge-Ambry-5"),
                        [&](const cidp::result& r, const cidp::token& t, bool f) { done.set({r, t, f, {}}); });
  const TokenOutcome outcome = done.get();
  EXPECT_EQ(outcome.result.code, 200);
  EXPECT_FALSE(outcome.flag);
  EXPECT_FALSE(client->is_email_verified());
  EXPECT_EQ(store->fetch(), "refresh-web");
  const auto sent = requestsTo("/identity/oauth2/token").at(0);
  EXPECT_EQ(sent.body, "code=code-Ambry-5&grant_type=authorization_code&code_verifier=verifier-Ambry-5&redirect_uri="
                       "com.corvane.brivel%3A%2F%2Fcidpauth&client_id=" + kClient);
  EXPECT_EQ(sent.body.find("challenge"), std::string::npos);
}

TEST_F(IdentityClient, CreateSendsOnlyTheNamesGiven) {
  struct Case {
    cidp::claims names;
    json expectedNames;
  } cases[] = {
      {{"", ""}, json::object()},
      {{"Tamsin", ""}, {{"given_name", "Tamsin"}}},
      {{"Tamsin", "Vell"}, {{"given_name", "Tamsin"}, {"family_name", "Vell"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expectedNames.dump());
    server.reply("/identity/signin", {200, tokenReply("new-account").dump(), {}, false});
    Awaited<TokenOutcome> done;
    client->create(cidp::credentials(kEmail, kPassword), c.names,
                   [&](const cidp::result& r, const cidp::token& t) { done.set({r, t, false, {}}); });
    EXPECT_EQ(done.get().result.code, 200);
    json sent = json::parse(requestsTo("/identity/signin").back().body);
    EXPECT_EQ(sent["create"], true);
    EXPECT_EQ(sent["verify_email"], true);
    json names = json::object();
    for (const char* key : {"given_name", "family_name"}) {
      if (sent.contains(key)) names[key] = sent[key];
    }
    EXPECT_EQ(names, c.expectedNames);
    EXPECT_FALSE(client->is_email_verified());
  }
}

TEST_F(IdentityClient, UserInformationIsCachedForAVerifiedUserOnly) {
  signedIn("info", false);
  json info = {{"email_verified", false}, {"email", kEmail}, {"given_name", ""}, {"family_name", ""},
               {"firstname", "Tamsin"}, {"lastname", "Vell"}, {"sub", "sub-Quill-1"}};
  server.reply("/identity/userinfo", {200, info.dump(), {}, false});
  InfoOutcome first = userInfo();
  EXPECT_EQ(first.result.code, 200);
  EXPECT_FALSE(first.verified);
  EXPECT_EQ(first.info.given_name, "Tamsin");
  EXPECT_EQ(first.info.family_name, "Vell");
  EXPECT_EQ(first.info.sub, "sub-Quill-1");
  EXPECT_EQ(requestsTo("/identity/userinfo").size(), 1u);

  info["email_verified"] = true;
  info["given_name"] = "Tam";
  server.reply("/identity/userinfo", {200, info.dump(), {}, false});
  InfoOutcome second = userInfo();  // unverified: asked again
  EXPECT_TRUE(second.verified);
  EXPECT_EQ(second.info.given_name, "Tam");
  EXPECT_EQ(second.info.family_name, "");  // one name given: nothing replaced
  EXPECT_EQ(requestsTo("/identity/userinfo").size(), 2u);

  InfoOutcome third = userInfo();  // verified: from the cache
  EXPECT_EQ(third.result.code, 200);
  EXPECT_EQ(third.info.given_name, "Tam");
  EXPECT_EQ(requestsTo("/identity/userinfo").size(), 2u);
  const auto sent = requestsTo("/identity/userinfo").at(0);
  EXPECT_EQ(sent.query, "client_id=" + kClient);
  EXPECT_NE(sent.header("authorization"), nullptr);
}

TEST_F(IdentityClient, UserInformationReplyWithoutVerifiedFlagIsAJsonError) {
  signedIn("info2", false);
  server.reply("/identity/userinfo", {200, json{{"email", kEmail}}.dump(), {}, false});
  const InfoOutcome outcome = userInfo();
  EXPECT_EQ(outcome.result.code, 600);
  EXPECT_TRUE(outcome.result.message.starts_with("CIDP023 response json exception, "));
  EXPECT_FALSE(client->is_userinfo_fetched());
}

TEST_F(IdentityClient, ResendAsksForUserInformationFirst) {
  signedIn("resend", false);
  server.reply("/identity/userinfo", {502, "gateway", {}, false});
  EXPECT_EQ(resultOf(&cidp_impl::resend).code, 502);
  EXPECT_TRUE(requestsTo("/identity/resendVerificationEmail").empty());

  server.reply("/identity/userinfo", {200, json{{"email_verified", false}, {"sub", "sub-Quill-2"}}.dump(), {}, false});
  server.reply("/identity/resendVerificationEmail", {429, "later", {}, false});
  const cidp::result sent = resultOf(&cidp_impl::resend);
  EXPECT_EQ(sent.code, 429);
  EXPECT_EQ(json::parse(requestsTo("/identity/resendVerificationEmail").at(0).body), json({{"id", "sub-Quill-2"}}));
}

TEST_F(IdentityClient, DeleteAccountAnswersOnlyAfterTheSignOutReply) {
  signedIn("gone", true);
  server.reply("/identity/userinfo", {200, json{{"email_verified", true}, {"sub", "sub-Quill-3"}}.dump(), {}, false});
  server.reply("/identity/delete", {200, "", {}, false});
  server.reply("/identity/signout", {503, "", {}, true});
  std::atomic<bool> answered{false};
  Awaited<cidp::result> done;
  client->delete_account([&](const cidp::result& r) {
    answered = true;
    done.set(r);
  });
  ASSERT_TRUE(server.waitForRequests(4));  // sign-in, user information, deletion, sign-out
  EXPECT_EQ(server.requests().back().path, "/identity/signout");
  EXPECT_FALSE(answered.load());
  EXPECT_TRUE(client->is_logged_out());
  server.releaseHeld();
  const cidp::result outcome = done.get();
  EXPECT_EQ(outcome.code, 200);
  EXPECT_EQ(json::parse(requestsTo("/identity/delete").at(0).body)["sub"], "sub-Quill-3");
}

TEST_F(IdentityClient, FailedDeletionKeepsTheUserSignedIn) {
  signedIn("stays", true);
  server.reply("/identity/userinfo", {200, json{{"email_verified", true}, {"sub", "sub-Quill-4"}}.dump(), {}, false});
  server.reply("/identity/delete", {409, "busy", {}, false});
  const cidp::result outcome = resultOf(&cidp_impl::delete_account);
  EXPECT_EQ(outcome.code, 409);
  EXPECT_FALSE(client->is_logged_out());
  EXPECT_TRUE(requestsTo("/identity/signout").empty());
}

TEST_F(IdentityClient, ForgotLeavesTheStateAlone) {
  const TokenOutcome signedInOutcome = signedIn("keep", true);
  const std::size_t storedBefore = store->stored().size();
  server.reply("/identity/forgotPassword", {200, "", {}, false});
  Awaited<cidp::result> done;
  client->forgot(kEmail, [&](const cidp::result& r) { done.set(r); });
  EXPECT_EQ(done.get().code, 200);
  EXPECT_EQ(json::parse(requestsTo("/identity/forgotPassword").at(0).body)["email"], kEmail);
  EXPECT_EQ(requestsTo("/identity/forgotPassword").at(0).header("authorization"), nullptr);
  EXPECT_EQ(client->cached_access_token(), signedInOutcome.tokens.access_token);
  EXPECT_EQ(store->stored().size(), storedBefore);
  EXPECT_FALSE(client->is_logged_out());
}

TEST_F(IdentityClient, ConcurrentGetIdRefreshAndLogoutEachAnswerOnce) {
  std::atomic<int> serial{0};
  server.handle("/identity/refresh", [&](const corv::testing::RecordedRequest&) {
    const int n = ++serial;
    return corv::testing::ScriptedReply{
        200,
        json{{"id_token", "id-c" + std::to_string(n)},
             {"access_token", accessToken(kStart, 30, "c" + std::to_string(n))},  // within the margin: expired
             {"refresh_token", "refresh-c" + std::to_string(n)}}
            .dump(),
        {},
        false};
  });
  server.reply("/identity/signout", {200, "", {}, false});
  signedIn("conc", true);
  constexpr int kThreads = 4;
  constexpr int kRounds = 6;
  std::atomic<int> answers{0};
  Awaited<bool> all;
  const int expected = kThreads * kRounds * 3;
  auto answered = [&] {
    if (++answers == expected) all.set(true);
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        client->get_id([&](const cidp::result&, const cidp::token&) { answered(); });
        client->validate([&](const cidp::result&, const cidp::token&) { answered(); });
        if ((round + t) % 3 == 0) {
          client->logout(answered);
        } else {
          client->key_store(std::make_shared<InMemoryKeyStore>("refresh-restored"));
          answered();
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_TRUE(all.get());
  EXPECT_EQ(answers.load(), expected);
}

}  // namespace
}  // namespace corv::sso
