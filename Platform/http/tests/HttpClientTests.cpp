/*
 * Runs the HTTPS client against a local mock server whose certificates come from a test authority.
 * The transport tests vary certificate, scheme and timing, and check that each failure gives
 * status 0 and the right error code. The exchange tests use a fixture with a working server, and
 * compare what the server recorded and what the client returned. Replies are scripted before a
 * request is made, and replies scripted to hang are released at the end of the test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>

#include "Platform/http/HttpClient.h"
#include "testing/https/MockHttpsServer.h"
#include "testing/https/TestCertificates.h"
#include "testing/Patience.h"

namespace corv::http {
namespace {

using corv::testing::MockHttpsServer;
using corv::testing::ScriptedReply;
using corv::testing::TemporaryFile;
using corv::testing::TestCertificateAuthority;

// Made on first use and then shared, so the certificates the servers show and the root the clients
// trust come from the same authority.
TestCertificateAuthority& trustedCa() {
  static TestCertificateAuthority ca("Quillmere Test Root");
  return ca;
}

// An empty caFile leaves the client on the system's certificate store.
Request getOf(const std::string& url, const std::string& caFile) {
  Request request;
  request.url = url;
  request.transport.caFile = caFile;
  return request;
}

// The two bad identities separate the two checks: an unknown issuer fails on the chain, another
// host on the name alone.
enum class ServerIdentity { FromTestCa, FromUnknownCa, ForAnotherHost };

// One row: how the server and the request are set up, then the status and error expected.
struct TransportCase {
  const char* name;
  ServerIdentity identity;
  bool plainHttp;
  std::chrono::milliseconds timeout;
  bool stall;
  long status;
  ErrorCode error;
};

TEST(HttpClientTransport, VerifiesPeersAndRefusesWhatIsNotHttps) {
  const TransportCase cases[] = {
      {"trusted", ServerIdentity::FromTestCa, false, corv::testing::patience(), false, 200, ErrorCode::OK},
      {"unknown CA", ServerIdentity::FromUnknownCa, false, corv::testing::patience(), false, 0,
       ErrorCode::SSL_REMOTE_CERTIFICATE_ERROR},
      {"other host", ServerIdentity::ForAnotherHost, false, corv::testing::patience(), false, 0,
       ErrorCode::SSL_REMOTE_CERTIFICATE_ERROR},
      {"plain http", ServerIdentity::FromTestCa, true, corv::testing::patience(), false, 0,
       ErrorCode::UNSUPPORTED_PROTOCOL},
      {"stalled", ServerIdentity::FromTestCa, false, std::chrono::milliseconds(200), true, 0,
       ErrorCode::OPERATION_TIMEDOUT},
  };
  // This root is never put into caFile, so what it issues cannot be verified.
  TestCertificateAuthority unknownCa("Mallowby Untrusted Root");
  TemporaryFile caFile(trustedCa().certificatePem());
  for (const TransportCase& c : cases) {
    SCOPED_TRACE(c.name);
    const corv::testing::KeyAndCertificate identity =
        c.identity == ServerIdentity::FromUnknownCa    ? unknownCa.issueForLoopback()
        : c.identity == ServerIdentity::ForAnotherHost ? trustedCa().issue({"accounts.quillmere.example"}, {})
                                                       : trustedCa().issueForLoopback();
    MockHttpsServer server(identity);
    server.reply("/ping", ScriptedReply{200, "pong", {}, c.stall});
    std::string url = server.url() + "/ping";
    // Drops the five letters of "https" and keeps the rest, so host, port and path still point at
    // the running server.
    if (c.plainHttp) url = "http" + url.substr(5);
    Request request = getOf(url, caFile.path());
    // Only the stalled row has a short limit, 200 ms; the others get a generous one, so a slow
    // machine does not turn them into time-outs.
    request.transport.timeout = c.timeout;

    const Response response = perform(request);

    EXPECT_EQ(response.status_code, c.status);
    EXPECT_EQ(response.error.code, c.error) << response.error.message;
    if (c.status == 200) {
      EXPECT_EQ(response.text, "pong");
    } else {
      EXPECT_FALSE(response.error.message.empty());
      EXPECT_TRUE(response.text.empty());
    }
    if (c.plainHttp) {
      // Counting connections, not just requests, shows that the refusal came before the network
      // was touched.
      EXPECT_EQ(server.connectionCount(), 0u);
      EXPECT_TRUE(server.requests().empty());
    }
    server.releaseHeld();
  }
}

TEST(HttpClientTransport, RefusesEveryUrlThatIsNotHttpsWithoutConnecting) {
  // Among these are an upper-case HTTP, an address without a scheme, an empty URL and an https URL
  // behind a space. No server is needed, because the scheme is checked before anything else.
  for (const char* url : {"http://127.0.0.1:9/x", "ftp://127.0.0.1/x", "HTTP://127.0.0.1:9/", "127.0.0.1:9", "",
                          "file:///etc/passwd", " https://127.0.0.1:9/"}) {
    SCOPED_TRACE(url);
    const Response response = perform(getOf(url, ""));
    EXPECT_EQ(response.status_code, 0);
    EXPECT_EQ(response.error.code, ErrorCode::UNSUPPORTED_PROTOCOL);
  }
}

TEST(HttpClientTransport, ABoundOnTheTimeWithoutProgressLetsASlowTransferFinishAndEndsAStalledOne) {
  TemporaryFile caFile(trustedCa().certificatePem());
  MockHttpsServer server(trustedCa().issueForLoopback());
  // The slow transfer's bound is one only a hung connection reaches (a loopback handshake,
  // a pause between bytes), and its body, paced, lasts a second longer than the bound
  // however late the server runs: a bound on the whole transfer would end it.
  const auto slowBound = std::chrono::milliseconds(static_cast<long long>(3000 * corv::testing::slowdown()));
  constexpr std::size_t kBytesPerSecond = 10 * 1024;
  // With a slowdown of 1 the bound is 3000 ms, so the body is 4000 * 10240 / 1000 = 40960 bytes.
  // At 10240 bytes a second that takes four seconds, one more than the bound.
  std::string body(static_cast<std::size_t>((slowBound.count() + 1000) * kBytesPerSecond / 1000), 'v');
  ScriptedReply slow{200, body, {}};
  slow.bytesPerSecond = kBytesPerSecond;
  server.reply("/slow", slow);
  // A stalled server ends in a time-out whenever the bound strikes: a short one serves.
  server.reply("/stalled", ScriptedReply{200, "late", {}, /*hold=*/true});
  struct Case {
    const char* path;
    std::chrono::milliseconds stallBound;
    long status;
    ErrorCode error;
  };
  for (const Case& c : {Case{"/slow", slowBound, 200, ErrorCode::OK},
                        Case{"/stalled", std::chrono::milliseconds(1000), 0, ErrorCode::OPERATION_TIMEDOUT}}) {
    SCOPED_TRACE(c.path);
    Request request = getOf(server.url() + c.path, caFile.path());
    // The default limit of 30 s is lifted, so only the stall bound can end these transfers.
    request.transport.timeout = std::chrono::milliseconds(0);
    request.transport.stallTimeout = c.stallBound;
    const Response response = perform(request);
    EXPECT_EQ(response.status_code, c.status);
    EXPECT_EQ(response.error.code, c.error) << response.error.message;
    if (c.status == 200) {
      EXPECT_EQ(response.text.size(), body.size());
      // Compared inside EXPECT_TRUE so that a mismatch does not print both bodies, tens of
      // kilobytes each.
      EXPECT_TRUE(response.text == body) << "the body as it was sent";
    }
  }
  server.releaseHeld();
}

TEST(HttpClientTransport, UnreachableServerIsAConnectionFailure) {
  // A port that was just free: bind, read it, close.
  std::uint16_t port;
  {
    // The server goes away at the end of this block, which leaves its port with nobody listening.
    MockHttpsServer server(trustedCa().issueForLoopback());
    port = server.port();
  }
  TemporaryFile caFile(trustedCa().certificatePem());
  // The URL is https and passes the scheme check, so the failure has to come from the attempt to
  // connect.
  const Response response = perform(getOf("https://127.0.0.1:" + std::to_string(port) + "/", caFile.path()));
  EXPECT_EQ(response.status_code, 0);
  EXPECT_EQ(response.error.code, ErrorCode::CONNECTION_FAILURE);
}

// googletest builds a new fixture for each test, so each starts with its own server and an empty
// record of requests.
class HttpClientExchange : public ::testing::Test {
 protected:
  MockHttpsServer server{trustedCa().issueForLoopback()};
  TemporaryFile caFile{trustedCa().certificatePem()};
  Request to(const std::string& path) { return getOf(server.url() + path, caFile.path()); }
};

TEST_F(HttpClientExchange, GetSendsEncodedQueryAndHeadersAndKeepsReplyHeaderOrderAndCase) {
  // A status of 201 rather than the usual 200 shows that the server's number is passed on.
  server.reply("/q", ScriptedReply{201, "made", {{"X-RateLimit-Remaining", "7"}, {"x-second", "b"}}, false});
  Request request = to("/q");
  // The ampersand in a value must be encoded, or it would start another parameter. The accented
  // letter is two UTF-8 bytes and becomes %C3%A9, and the slash becomes %2F.
  request.parameters = {{"name", "a b&c"}, {"id", "\xC3\xA9/"}};
  request.headers = {{"User-Agent", "corvtest/1.0"}, {"Authorization", "Bearer abc"}};

  const Response response = perform(request);

  EXPECT_EQ(response.status_code, 201);
  EXPECT_EQ(response.text, "made");
  // The reported URL includes the query that perform appended.
  EXPECT_EQ(response.url, server.url() + "/q?name=a%20b%26c&id=%C3%A9%2F");
  ASSERT_EQ(server.requests().size(), 1u);
  const auto recorded = server.requests().at(0);
  EXPECT_EQ(recorded.method, "GET");
  EXPECT_EQ(recorded.query, "name=a%20b%26c&id=%C3%A9%2F");
  // Checked before it is dereferenced. The header was sent as Authorization and is looked up here
  // in lower case.
  ASSERT_NE(recorded.header("authorization"), nullptr);
  EXPECT_EQ(*recorded.header("authorization"), "Bearer abc");
  EXPECT_EQ(*recorded.header("user-agent"), "corvtest/1.0");
  // The reply's own headers, in order, with the server's case.
  std::vector<std::string> names;
  for (const auto& [name, value] : response.header) names.push_back(name);
  // Only the relative order of the two scripted headers is compared, so others may stand around
  // them.
  const auto rate = std::find(names.begin(), names.end(), "X-RateLimit-Remaining");
  ASSERT_NE(rate, names.end());
  const auto second = std::find(names.begin(), names.end(), "x-second");
  ASSERT_NE(second, names.end());
  EXPECT_LT(rate, second);
  EXPECT_EQ(*findField(response.header, "x-ratelimit-remaining"), "7");
}

TEST_F(HttpClientExchange, FollowsRedirectsToHttpsOnly) {
  server.reply("/moved", ScriptedReply{302, "", {{"Location", server.url() + "/here"}}, false});
  server.reply("/here", ScriptedReply{200, "arrived", {{"X-Final", "1"}}, false});
  // Same host, port and path as a working redirect; only the scheme differs, so only the scheme
  // can be the reason for the refusal.
  server.reply("/downgrade", ScriptedReply{302, "", {{"Location", "http://127.0.0.1:" + std::to_string(server.port()) + "/here"}}, false});

  const Response followed = perform(to("/moved"));
  EXPECT_EQ(followed.status_code, 200);
  EXPECT_EQ(followed.text, "arrived");
  EXPECT_EQ(followed.url, server.url() + "/here");
  // The final reply's own headers only.
  EXPECT_NE(findField(followed.header, "X-Final"), nullptr);
  // Location came with the 302, and its headers were cleared when the status line of the next
  // reply arrived.
  EXPECT_EQ(findField(followed.header, "Location"), nullptr);

  const std::size_t before = server.requests().size();
  const Response refused = perform(to("/downgrade"));
  // The 302 had been received, but a transfer that ends in an error reports no status.
  EXPECT_EQ(refused.status_code, 0);
  EXPECT_EQ(refused.error.code, ErrorCode::UNSUPPORTED_PROTOCOL);
  EXPECT_EQ(server.requests().size(), before + 1);  // the redirect itself, nothing after it

  // A request that follows none gets the redirect as its reply.
  Request unfollowed = to("/moved");
  unfollowed.followRedirects = false;
  const std::size_t hereBefore = server.requests().size();
  // Not following is no error: the 302 counts as a complete reply, and its Location is there for
  // the caller to act on.
  const Response kept = perform(unfollowed);
  EXPECT_EQ(kept.status_code, 302);
  EXPECT_EQ(kept.url, server.url() + "/moved");
  ASSERT_NE(findField(kept.header, "Location"), nullptr);
  EXPECT_EQ(server.requests().size(), hereBefore + 1);
}

TEST_F(HttpClientExchange, PostSendsBodyAsItStandsAndFormEncodesFields) {
  server.reply("/p", ScriptedReply{200, "{}", {}, false});
  Request json = to("/p");
  json.method = Method::Post;
  // Quotes and the two bytes of the accented letter must arrive unchanged; nothing encodes a body
  // on the way.
  json.body = "{\"a\":\"\xC3\xA9\"}";
  json.headers = {{"content-type", "application/json"}};
  Request form = to("/p");
  form.method = Method::Post;
  // A bare plus in a form is read as a space, so it has to travel as %2B.
  form.body = encodeFields({{"code", "x+y=z"}, {"redirect_uri", "com.corvane.brivel://cidpauth"}});

  EXPECT_EQ(perform(json).status_code, 200);
  EXPECT_EQ(perform(form).status_code, 200);

  // Taken once, after both requests, and indexed in the order they were sent.
  const auto recorded = server.requests();
  ASSERT_EQ(recorded.size(), 2u);
  EXPECT_EQ(recorded[0].method, "POST");
  EXPECT_EQ(recorded[0].body, json.body);
  EXPECT_EQ(*recorded[0].header("Content-Type"), "application/json");
  EXPECT_EQ(recorded[1].body, "code=x%2By%3Dz&redirect_uri=com.corvane.brivel%3A%2F%2Fcidpauth");
}

TEST_F(HttpClientExchange, HeadAndRangeGetIntoADescriptor) {
  // Status and bytes are fixed by the script. What is tested is the range header sent and where
  // the body goes, not the cutting of a file.
  server.reply("/file", ScriptedReply{206, "bcd", {{"Content-Range", "bytes 1-3/6"}}, false});
  Request head = to("/file");
  head.method = Method::Head;
  // The script has a body, but a HEAD transfer must finish without waiting for one.
  EXPECT_EQ(perform(head).status_code, 206);

  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  Request range = to("/file");
  range.range = "1-3";
  range.outputFd = pipeFds[1];
  // Nobody reads the pipe while this runs. That works because three bytes fit into its buffer; a
  // body larger than the buffer would block the write in onBody for good.
  const Response response = perform(range);
  ::close(pipeFds[1]);
  char buffer[16] = {};
  // The write end is closed by now, so if nothing had been written this would return 0 instead of
  // waiting.
  const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
  ::close(pipeFds[0]);

  EXPECT_EQ(response.status_code, 206);
  // With a descriptor set, the body goes there and is not kept in the response as well.
  EXPECT_TRUE(response.text.empty());
  EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0), "bcd");
  const auto recorded = server.requests();
  ASSERT_EQ(recorded.size(), 2u);
  EXPECT_EQ(recorded[0].method, "HEAD");
  // The request gives only "1-3"; libcurl adds the unit.
  EXPECT_EQ(*recorded[1].header("Range"), "bytes=1-3");
}

TEST_F(HttpClientExchange, ProgressThatSaysStopAndTheAbortFlagEndTheTransfer) {
  // The reply is held back, so without a stop these transfers would run into the time-out.
  server.reply("/slow", ScriptedReply{200, "late", {}, true});
  Request byProgress = to("/slow");
  int calls = 0;
  // Returns true for calls 1 and 2 and false for call 3, which stops the transfer.
  byProgress.progress = [&](std::int64_t, std::int64_t, std::int64_t, std::int64_t) { return ++calls < 3; };
  Request byFlag = to("/slow");
  // The flag is set before the transfer starts, so the first look at it ends the transfer.
  byFlag.abort = std::make_shared<std::atomic<bool>>(true);

  for (const Request* request : {&byProgress, &byFlag}) {
    const Response response = perform(*request);
    EXPECT_EQ(response.status_code, 0);
    EXPECT_EQ(response.error.code, ErrorCode::INTERNAL_ERROR);
  }
  // Exactly three: after the refusal the function is not called again.
  EXPECT_EQ(calls, 3);
  server.releaseHeld();
}

TEST_F(HttpClientExchange, AsyncRequestsRunOnTheirOwnThreadsAndCallBack) {
  server.reply("/a", ScriptedReply{200, "one", {}, false});
  // Both transfers are started before either is waited for.
  auto plain = performAsync(to("/a"));
  std::thread::id callbackThread;
  std::string text;
  // The callback writes to locals of this test through references, so the test must wait for it
  // before they go out of scope.
  auto withCallback = performAsync(to("/a"), [&](Response response) {
    callbackThread = std::this_thread::get_id();
    text = response.text;
  });
  EXPECT_EQ(plain.get().text, "one");
  // Waits until the callback has returned. Reading text and callbackThread before this would race
  // with the other thread.
  withCallback.get();
  EXPECT_EQ(text, "one");
  EXPECT_NE(callbackThread, std::this_thread::get_id());
}

}  // namespace
}  // namespace corv::http
