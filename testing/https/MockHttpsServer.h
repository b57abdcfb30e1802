#pragma once
// An HTTPS server for tests, in the test's own process: TLS on a loopback port that the
// system assigns, replies scripted per path, and every request recorded.
//
//   corv::testing::TestCertificateAuthority ca("Test CA");
//   corv::testing::MockHttpsServer server(ca.issueForLoopback());
//   server.reply("/ping", {200, "pong"});
//   ... client against server.url() with ca.certificatePem() as its only trusted CA ...
//   EXPECT_EQ(server.requests().at(0).method, "GET");

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "testing/https/TestCertificates.h"
#include "testing/Patience.h"

namespace corv::testing {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct RecordedRequest {
  std::string method;
  std::string path;   // without the query
  std::string query;  // after "?", as sent (still URL-encoded); empty without one
  HeaderList headers;  // in order, names as the client wrote them
  std::string body;

  // The value of a header, compared without regard to case; null when absent.
  const std::string* header(std::string_view name) const;
};

// Request bodies of up to 64 MiB are taken (chunked ones too).
//
// A reply to HEAD carries no body: its "Content-Length" is the scripted header's, else the
// scripted body's length.
struct ScriptedReply {
  int status = 200;
  std::string body;
  HeaderList headers;
  // Held replies wait until releaseHeld() or the server's end: a stalled server.
  bool hold = false;
  // The connection is closed once the request has arrived, without any reply.
  bool dropConnection = false;
  // The body goes out at about this many bytes a second, in tenths (0: at once): a slow
  // link.
  std::size_t bytesPerSecond = 0;
  // The connection is closed once this many bytes of the body went out, the header
  // having promised them all: a link that breaks mid-transfer.
  std::size_t dropAfterBytes = SIZE_MAX;
};

class MockHttpsServer {
 public:
  explicit MockHttpsServer(const KeyAndCertificate& identity);
  ~MockHttpsServer();
  MockHttpsServer(const MockHttpsServer&) = delete;
  MockHttpsServer& operator=(const MockHttpsServer&) = delete;

  std::uint16_t port() const { return port_; }
  // "https://127.0.0.1:<port>", no trailing slash.
  std::string url() const;

  // Queues a reply for a path; requests take the queued replies in turn and the last one
  // answers every later request until a reply is queued again. A path without a reply
  // answers 404.
  void reply(const std::string& path, ScriptedReply reply);
  // A handler that builds the reply of every request to the path (replaces queued replies).
  void handle(const std::string& path, std::function<ScriptedReply(const RecordedRequest&)> handler);

  std::vector<RecordedRequest> requests() const;
  std::size_t connectionCount() const;
  // Waits until at least `count` requests have arrived (whole, before their reply); false
  // when that did not happen within a generous safety limit.
  bool waitForRequests(std::size_t count, std::chrono::milliseconds limit = corv::testing::patience()) const;
  void releaseHeld();

 private:
  struct Script {
    std::deque<ScriptedReply> replies;
    bool lastUsed = false;  // the last reply has answered: a newly queued one replaces it
    std::function<ScriptedReply(const RecordedRequest&)> handler;
  };
  class Impl;

  ScriptedReply replyFor(const RecordedRequest& request);

  std::unique_ptr<Impl> impl_;
  std::uint16_t port_ = 0;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::map<std::string, Script> scripts_;
  std::vector<RecordedRequest> requests_;
  std::size_t connections_ = 0;
  std::vector<int> openSockets_;
  std::vector<std::thread> connectionThreads_;
  std::uint64_t releaseGeneration_ = 0;
  bool stopping_ = false;
  std::thread acceptThread_;
};

}  // namespace corv::testing
