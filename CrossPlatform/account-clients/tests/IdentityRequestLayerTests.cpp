/*
 * Runs the client's request layer against a loopback HTTPS server and checks both directions: what
 * each request kind puts on the wire, and what result, reply text and thread its callback gets. A
 * test scripts replies by path, calls send(), which blocks until the callback has delivered, and
 * then compares the Outcome with the requests the server recorded. Further tests cover refused
 * calls, the rate-limit counter, default settings, redirects and the masking of trace lines. The
 * client and the trace capture belong to one test at a time, and the client has to end before the
 * captured text is searched.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "CrossPlatform/account-clients/src/cidp_lib.h"
#include "CrossPlatform/account-clients/tests/IdentityServerFixture.h"

namespace corv::sso {
namespace {

using nlohmann::json;
using testing::Awaited;
using testing::kClient;

// The thread id is taken inside the callback, so a test can tell whether it ran off the calling
// thread. The type must stay default-constructible, because Awaited returns an empty value when no
// callback comes.
struct Outcome {
  cidp::result result;
  std::string reply;
  std::thread::id thread;
};

class IdentityRequestLayer : public testing::IdentityServerTest {
 protected:
  // The base class starts the trace capture, so it goes first and the client's own start-up falls
  // inside it. A new client for each test also means that settings and the rate limit never carry
  // over.
  void SetUp() override {
    IdentityServerTest::SetUp();
    lib = std::make_unique<cidp_lib>();
    lib->set_url(server.url());
    lib->set_client(kClient);
    lib->set_transport(transport());
  }
  void TearDown() override {
    // Resetting an already empty pointer does nothing, so a test may end the client itself
    // beforehand.
    lib.reset();
    IdentityServerTest::TearDown();
  }
  // Turns the callback interface into a blocking call. It also works if the callback runs before
  // perform_cidp_request returns, since the value is then ready when get() looks. If nothing
  // arrives within the time limit, get() records a failure and returns an empty Outcome, so the
  // caller's comparisons still run.
  Outcome send(CIDP_REQUEST kind, json body, const std::string& token = {}) {
    Awaited<Outcome> done;
    lib->perform_cidp_request(
        kind, std::move(body),
        [&done](const cidp::result& result, const std::string& reply) {
          done.set({result, reply, std::this_thread::get_id()});
        },
        token);
    return done.get();
  }
  std::unique_ptr<cidp_lib> lib;
};

// One row pairs what the caller passes (body, token) with what must reach the server; the
// difference is what the client adds or overrides. An empty token means that no Authorization
// header may be sent.
struct KindCase {
  CIDP_REQUEST kind;
  json body;
  std::string token;
  const char* method;
  const char* path;
  json sentBody;       // JSON POST: the exact members sent
  std::string sent;    // GET: the query; form POST: the body
};

// Some rows pass values the client must replace: sign-up passes create=false and has to send true,
// and the claims row passes its own client_id and has to send kClient. The resend row expects no
// client_id at all.
TEST_F(IdentityRequestLayer, EveryKindSendsItsMethodPathBodyAndHeaders) {
  // Compared as plain text, so field order and escaping both count: the code "c0de+1" has to
  // arrive as "c0de%2B1", and "://" as "%3A%2F%2F".
  const std::string form = "code=c0de%2B1&grant_type=authorization_code&code_verifier=v3rifier&redirect_uri=com."
                           "corvane.brivel%3A%2F%2Fcidpauth&client_id=" + kClient;
  // In the ping row the JSON body becomes the query, with members in key order: a, b, c. The text
  // x"y z serialises with outer quotes and an escaped inner one; the quotes are dropped but the
  // backslash stays, which leaves x\y z, sent as x%5Cy%20z.
  const KindCase cases[] = {
      {CIDP_PING, {{"b", 1}, {"a", "x\"y z"}, {"c", true}}, "tok-ping", "GET", "/ping", nullptr,
       "a=x%5Cy%20z&b=1&c=true"},
      {CIDP_KEYS, nullptr, "", "GET", "/identity/keys", nullptr, ""},
      {CIDP_SIGNIN, {{"email", "orla@quillmere.example"}, {"password", "pw-1"}}, "", "POST", "/identity/signin",
       {{"email", "orla@quillmere.example"}, {"password", "pw-1"}, {"client_id", kClient}, {"channel_id", "brivel"},
        {"create", false}, {"verify_email", false}, {"locale", "en"}},
       ""},
      {CIDP_SIGNUP, {{"email", "e"}, {"password", "p"}, {"given_name", "Orla"}, {"create", false}}, "", "POST",
       "/identity/signin",
       {{"email", "e"}, {"password", "p"}, {"given_name", "Orla"}, {"client_id", kClient}, {"channel_id", "brivel"},
        {"create", true}, {"verify_email", true}, {"locale", "en"}},
       ""},
      {CIDP_SIGNIN_SOCIAL, {{"social", {{"provider", "google"}}}}, "", "POST", "/identity/signin",
       {{"social", {{"provider", "google"}}}, {"client_id", kClient}, {"channel_id", "brivel"}, {"locale", "en"}}, ""},
      {CIDP_SIGNOUT, nullptr, "tok-out", "POST", "/identity/signout", {{"client_id", kClient}}, ""},
      {CIDP_USERINFO, nullptr, "tok-info", "GET", "/identity/userinfo", nullptr, "client_id=" + kClient},
      {CIDP_REFRESH, {{"refresh_token", "rt"}}, "", "POST", "/identity/refresh",
       {{"refresh_token", "rt"}, {"client_id", kClient}}, ""},
      {CIDP_RESEND_VERIFICATION, {{"id", "sub-7"}}, "tok-re", "POST", "/identity/resendVerificationEmail",
       {{"id", "sub-7"}}, ""},
      {CIDP_FORGOT_PASSWORD, {{"email", "e"}}, "", "POST", "/identity/forgotPassword",
       {{"email", "e"}, {"client_id", kClient}}, ""},
      {CIDP_DELETE_ACCOUNT, {{"sub", "sub-7"}}, "tok-del", "POST", "/identity/delete",
       {{"sub", "sub-7"}, {"client_id", kClient}}, ""},
      {CIDP_CHANGE_CLAIMS, {{"given_name", "\xC3\x89lan"}, {"client_id", "caller's"}}, "tok-cc", "POST",
       "/identity/changeClaims", {{"given_name", "\xC3\x89lan"}, {"client_id", kClient}}, ""},
      {CIDP_CHANGE_PASSWORD, {{"password", "p2"}}, "", "POST", "/identity/changePassword",
       {{"password", "p2"}, {"client_id", kClient}}, ""},
      {CIDP_TOKEN,
       {{"code", "c0de+1"}, {"grant_type", "authorization_code"}, {"code_verifier", "v3rifier"},
        {"redirect_uri", "com.corvane.brivel://cidpauth"}},
       "tok-never", "POST", "/identity/oauth2/token", nullptr, form},
  };
  for (const KindCase& c : cases) reply(c.path, 200, "{}");
  // Registered before any request goes out; teardown then searches the whole trace for them, along
  // with the client id that the fixture lists from the start.
  secrets.insert(secrets.end(), {"tok-ping", "tok-out", "tok-info", "tok-re", "tok-del", "tok-cc", "pw-1"});

  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.path + std::string(" kind ") + std::to_string(c.kind));
    // The server's record grows through the loop, so the count is taken anew each round. Exactly
    // one more request proves that nothing was repeated, and that back() below is this row's
    // request and not an earlier one.
    const std::size_t before = server.requests().size();
    send(c.kind, c.body, c.token);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), before + 1);
    const auto& sent = requests.back();
    EXPECT_EQ(sent.method, c.method);
    EXPECT_EQ(sent.path, c.path);
    EXPECT_EQ(lib->get_url_for_request(c.kind), server.url() + c.path);
    // The token exchange is tested first because it is a POST whose body is a form, which the JSON
    // branch could not parse. Its row passes "tok-never" to show that the token is dropped for
    // this kind.
    if (c.kind == CIDP_TOKEN) {
      EXPECT_EQ(sent.body, c.sent);
      EXPECT_EQ(*sent.header("content-type"), "application/x-www-form-urlencoded");
      EXPECT_EQ(sent.header("authorization"), nullptr);
    } else if (std::string(c.method) == "GET") {
      EXPECT_EQ(sent.query, c.sent);
      EXPECT_TRUE(sent.body.empty());
      EXPECT_EQ(*sent.header("content-type"), "application/json");
    } else {
      EXPECT_EQ(json::parse(sent.body), c.sentBody);
      EXPECT_EQ(sent.body, c.sentBody.dump());  // compact, UTF-8 as it stands
      EXPECT_EQ(*sent.header("content-type"), "application/json");
    }
    EXPECT_EQ(*sent.header("cache-control"), "no-cache");
    EXPECT_EQ(*sent.header("user-agent"), "corvunknown/1.0");
    if (c.kind != CIDP_TOKEN) {
      if (c.token.empty()) {
        EXPECT_EQ(sent.header("authorization"), nullptr);
      } else {
        // header() gives null for an absent header, so this has to stop the test before the next
        // line dereferences it.
        ASSERT_NE(sent.header("authorization"), nullptr);
        EXPECT_EQ(*sent.header("authorization"), "Bearer " + c.token);
      }
    }
  }
}

// A failing status yields the message "HTTP", the number, a space and the body, so 500 with "oops"
// gives "HTTP500 oops"; status 200 leaves the message empty. The reply text is the body in both
// cases. The change-password path is deliberately absent from the scripted replies: the server
// answers 404 "not found" by itself.
TEST_F(IdentityRequestLayer, OutcomesCarryStatusOrTransportError) {
  reply("/identity/forgotPassword", 500, "oops");
  reply("/identity/signout", 429, "slow down");
  reply("/identity/delete", 200, "{\"ok\":true}");
  struct Case {
    CIDP_REQUEST kind;
    int code;
    const char* message;
    const char* reply;
  } cases[] = {
      {CIDP_FORGOT_PASSWORD, 500, "HTTP500 oops", "oops"},
      {CIDP_SIGNOUT, 429, "HTTP429 slow down", "slow down"},
      {CIDP_DELETE_ACCOUNT, 200, "", "{\"ok\":true}"},
      {CIDP_CHANGE_PASSWORD, 404, "HTTP404 not found", "not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const Outcome outcome = send(c.kind, nullptr);
    EXPECT_EQ(outcome.result.code, c.code);
    EXPECT_EQ(outcome.result.message, c.message);
    EXPECT_EQ(outcome.reply, c.reply);
    EXPECT_NE(outcome.thread, std::this_thread::get_id());
  }
}

TEST_F(IdentityRequestLayer, UnreachableServerAndPlainHttpAreTransportErrorsAndSendNothing) {
  // The inner scope ends the second server, which leaves a well-formed loopback address where
  // nothing listens any more. The URL is copied out first because it is needed after that server
  // is gone.
  std::string closedUrl;
  {
    corv::testing::MockHttpsServer gone(testing::identityTestCa().issueForLoopback());
    closedUrl = gone.url();
  }
  lib->set_url(closedUrl);
  Outcome outcome = send(CIDP_FORGOT_PASSWORD, {{"email", "e"}});
  // 600 lies outside the range of HTTP statuses, so a caller can tell a failed transfer from any
  // answer of the server.
  EXPECT_EQ(outcome.result.code, 600);
  EXPECT_TRUE(outcome.result.message.starts_with("CPR1 ")) << outcome.result.message;
  EXPECT_TRUE(outcome.reply.empty());

  // A misconfigured base URL never carries a password in the clear.
  lib->set_url("http://127.0.0.1:" + std::to_string(server.port()));
  outcome = send(CIDP_SIGNIN, {{"email", "e"}, {"password", "pw-clear"}});
  EXPECT_EQ(outcome.result.code, 600);
  EXPECT_TRUE(outcome.result.message.starts_with("CPR15 ")) << outcome.result.message;
  // Connections are counted, not requests, because a connection that never completes its TLS
  // handshake would leave no recorded request.
  EXPECT_EQ(server.connectionCount(), 0u);
}

// A refresh reply with status 200 is examined further: a token for another client becomes 401
// "client_id_updated", and a reply or token that cannot be read becomes 600 with an empty message.
// An empty access_token passes as it is. The caller gets the reply text unchanged in every row,
// byte-order mark included.
TEST_F(IdentityRequestLayer, RefreshReplyIsCheckedForTheClientId) {
  const std::int64_t now = 1'900'000'000;
  struct Case {
    const char* name;
    std::string reply;
    int code;
    const char* message;
  } cases[] = {
      {"own client", json{{"access_token", testing::accessToken(now, 600, "a1")}}.dump(), 200, ""},
      {"other client", json{{"access_token", testing::accessToken(now, 600, "a2", testing::kOtherClient)}}.dump(),
       401, "client_id_updated"},
      {"empty token", R"({"access_token":""})", 200, ""},
      {"byte-order mark", "\xEF\xBB\xBF" + json{{"access_token", testing::accessToken(now, 600, "a3")}}.dump(), 200,
       ""},
      {"not json", "<html>", 600, ""},
      {"no token", R"({"id_token":"x"})", 600, ""},
      {"token not text", R"({"access_token":5})", 600, ""},
      {"token not a JWT", R"({"access_token":"abc"})", 600, ""},
      {"audience list", json{{"access_token", testing::makeJwt({{"aud", json::array({kClient})}})}}.dump(), 600, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.reply("/identity/refresh", {200, c.reply, {}, false});
    const Outcome outcome = send(CIDP_REFRESH, {{"refresh_token", "rt"}});
    EXPECT_EQ(outcome.result.code, c.code);
    EXPECT_EQ(outcome.result.message, c.message);
    EXPECT_EQ(outcome.reply, c.reply);
  }
  // Another kind's reply is not examined.
  server.reply("/identity/signin", {200, R"({"access_token":"abc"})", {}, false});
  // The same body gives 600 in the "token not a JWT" row above.
  EXPECT_EQ(send(CIDP_SIGNIN, {{"email", "e"}, {"password", "p"}}).result.code, 200);
}

// The steps build on each other, so their order matters. The first sets 5; then 9 is larger, 1
// comes under a lower-case header name, 2 comes with a GET and "many" is no number, so 5 stays. "
// 4 left" is read as 4, and 3 lowers it again.
TEST_F(IdentityRequestLayer, RateLimitKeepsTheSmallestPostValue) {
  struct Step {
    const char* path;
    CIDP_REQUEST kind;
    corv::testing::HeaderList headers;
    std::int32_t after;
  } steps[] = {
      {"/identity/forgotPassword", CIDP_FORGOT_PASSWORD, {{"X-RateLimit-Remaining", "5"}}, 5},
      {"/identity/forgotPassword", CIDP_FORGOT_PASSWORD, {{"X-RateLimit-Remaining", "9"}}, 5},
      {"/identity/forgotPassword", CIDP_FORGOT_PASSWORD, {{"x-ratelimit-remaining", "1"}}, 5},
      {"/identity/userinfo", CIDP_USERINFO, {{"X-RateLimit-Remaining", "2"}}, 5},
      {"/identity/forgotPassword", CIDP_FORGOT_PASSWORD, {{"X-RateLimit-Remaining", "many"}}, 5},
      {"/identity/oauth2/token", CIDP_TOKEN, {{"X-RateLimit-Remaining", " 4 left"}}, 4},
      {"/identity/delete", CIDP_DELETE_ACCOUNT, {{"X-RateLimit-Remaining", "3"}}, 3},
  };
  const json form = {{"code", "c"}, {"grant_type", "g"}, {"code_verifier", "v"}, {"redirect_uri", "r"}};
  // -1 stands for no value seen yet; resetting returns to it.
  EXPECT_EQ(lib->rate_limit(), -1);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.path + std::string(" ") + step.headers.at(0).first + ": " + step.headers.at(0).second);
    server.reply(step.path, {429, "", step.headers, false});
    // The token exchange throws without its four form members and would send nothing, so it alone
    // gets a filled body.
    send(step.kind, step.kind == CIDP_TOKEN ? form : json(nullptr));
    EXPECT_EQ(lib->rate_limit(), step.after);
  }
  lib->reset_rate_limit();
  EXPECT_EQ(lib->rate_limit(), -1);
}

TEST_F(IdentityRequestLayer, UnknownKindAndIncompleteFormAnswerOnTheCallersThreadAndSendNothing) {
  bool called = false;
  cidp::result seen;
  // Starts with a marker text, so the empty string expected below can only have come from the
  // callback.
  std::string reply = "unchanged";
  lib->perform_cidp_request(
      static_cast<CIDP_REQUEST>(14), {{"a", 1}},
      [&](const cidp::result& result, const std::string& text) {
        called = true;
        seen = result;
        reply = text;
      },
      "");
  // Read without waiting: the callback has to run before perform_cidp_request returns, which is
  // also why it may capture these locals by reference.
  EXPECT_TRUE(called);
  EXPECT_EQ(seen.code, 600);
  EXPECT_EQ(seen.message, "CIDP010 Unknown request type");
  EXPECT_EQ(reply, "");
  EXPECT_EQ(lib->get_url_for_request(static_cast<CIDP_REQUEST>(14)), server.url());

  // The first body lacks redirect_uri and the second has a number as its code. Both are reported
  // by an exception instead of the callback, so a caller that only waits for the callback would
  // wait in vain.
  for (const json& body : {json{{"code", "c"}, {"grant_type", "g"}, {"code_verifier", "v"}},
                           json{{"code", 5}, {"grant_type", "g"}, {"code_verifier", "v"}, {"redirect_uri", "r"}}}) {
    called = false;
    EXPECT_THROW(lib->perform_cidp_request(
                     CIDP_TOKEN, body, [&](const cidp::result&, const std::string&) { called = true; }, ""),
                 nlohmann::json::exception);
    EXPECT_FALSE(called);
  }
  EXPECT_EQ(server.connectionCount(), 0u);
}

TEST_F(IdentityRequestLayer, EmptySettingsBringTheDefaultsBack) {
  // Values other than the defaults go in first, or the reset could not be seen; SetUp has already
  // done so for the URL and the client.
  lib->set_useragent("Corvane/2.1");
  lib->set_locale("fr");
  EXPECT_EQ(lib->get_useragent(), "Corvane/2.1");
  EXPECT_EQ(lib->get_locale(), "fr");
  // The list compiles only while the four setters share one signature, since all its elements must
  // have the same type.
  for (auto setter : {&cidp_lib::set_url, &cidp_lib::set_client, &cidp_lib::set_useragent, &cidp_lib::set_locale}) {
    (lib.get()->*setter)("");
  }
  EXPECT_EQ(lib->get_url(), cidp_default_url);
  EXPECT_EQ(lib->get_client(), cidp_default_client);
  EXPECT_EQ(lib->get_useragent(), "corvunknown/1.0");
  EXPECT_EQ(lib->get_locale(), "en");
}

// Status 307 asks a client to repeat the same method and body at the new address, which would hand
// the password, refresh token or code to another place. The target would answer 200, so a followed
// redirect would show in the result code as well as in the server's record.
TEST_F(IdentityRequestLayer, PostsFollowNoRedirect) {
  reply("/elsewhere", 200, "{}");
  struct Case {
    CIDP_REQUEST kind;
    const char* path;
    json body;
  };
  const Case cases[] = {
      {CIDP_SIGNIN, "/identity/signin", {{"email", "tamsin.vell@quillmere.example"}, {"password", "Marrowlake-pass-77"}}},
      {CIDP_REFRESH, "/identity/refresh", {{"refresh_token", "refresh-Vellum-7"}}},
      {CIDP_TOKEN, "/identity/oauth2/token",
       {{"code", "code-Vellum-7"}, {"grant_type", "authorization_code"}, {"code_verifier", "verifier-Vellum-7"},
        {"redirect_uri", "com.corvane.brivel://cidpauth"}}},
  };
  for (const Case& c : cases) {
    reply(c.path, 307, "", {{"Location", server.url() + "/elsewhere"}});
    const Outcome outcome = send(c.kind, c.body);
    EXPECT_EQ(outcome.result.code, 307) << c.path;
    EXPECT_EQ(requestsTo(c.path).size(), 1u) << c.path;
  }
  EXPECT_TRUE(requestsTo("/elsewhere").empty());
}

TEST_F(IdentityRequestLayer, TraceLinesMaskAuthorizationTokensAndClientId) {
  const std::string access = testing::accessToken(1'900'000'000, 600, "secret-jti");
  secrets.insert(secrets.end(), {access, "refresh-Vellum-42", "id-Vellum-42", "bearer-Vellum-42", "cookie-Vellum-42",
                                 "header-token-Vellum-42", "challenge-Vellum-42"});
  reply("/identity/refresh", 200,
        json{{"access_token", access}, {"refresh_token", "refresh-Vellum-42"}, {"id_token", "id-Vellum-42"}}.dump(),
        {{"Set-Cookie", "sid=cookie-Vellum-42; Secure"},
         {"X-Session-Token", "header-token-Vellum-42"},
         {"WWW-Authenticate", "Bearer realm=challenge-Vellum-42"},
         {"X-Served-By", "loopback-Vellum"}});
  // A failing reply matters separately because its body also becomes part of the result message,
  // so it gets a token and the client id to mask.
  reply("/identity/userinfo", 500, json{{"refresh_token", "refresh-Vellum-42"}, {"echo", kClient}}.dump());
  send(CIDP_REFRESH, {{"refresh_token", "refresh-Vellum-42"}}, "bearer-Vellum-42");
  send(CIDP_USERINFO, nullptr, "bearer-Vellum-42");
  // The secrets were on the wire; the fixture checks they are in no trace line.
  EXPECT_EQ(requestsTo("/identity/userinfo").at(0).query, "client_id=" + kClient);
  // The test needs the captured text itself, so it does the teardown's work early and in the same
  // order: first the client, then the capture. Setting traces to null makes the fixture's later
  // check return at once.
  lib.reset();
  const std::string captured = traces->finish();
  delete traces;
  traces = nullptr;
  // These two finds show that response headers really were traced and that ordinary ones stay
  // readable; without them, an empty trace would pass the search for secrets.
  EXPECT_NE(captured.find("Set-Cookie:***"), std::string::npos) << captured;
  EXPECT_NE(captured.find("X-Served-By:loopback-Vellum"), std::string::npos) << captured;
  // Repeats the fixture's search, which no longer runs for this test.
  for (const std::string& secret : secrets) EXPECT_EQ(captured.find(secret), std::string::npos) << secret;
}

}  // namespace
}  // namespace corv::sso
