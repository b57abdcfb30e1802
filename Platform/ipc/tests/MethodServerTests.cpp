#include "Platform/ipc/MethodServer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <map>
#include <memory>
#include <sdbus-c++/sdbus-c++.h>
#include <thread>
#include <vector>

#include "Platform/ipc/BusDriver.h"
#include "Platform/ipc/tests/BusTestSupport.h"
#include "Platform/ipc/tests/ChildProcess.h"
#include "Platform/ipc/tests/DrivenConnection.h"
#include "Platform/ipc/tests/LaidOutBus.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/runloop/AsioRunLoop.h"
#include "testing/Patience.h"

namespace ipc::testing {
namespace {

using namespace std::chrono_literals;

// Look-ups that stay unanswered until the bus is pumped, as the bus's answers wait in the
// connection until it is next processed; the check's end drops the ones still open, as
// closing a bus proxy drops its pending calls.
struct HeldLookUps {
  std::vector<SenderCheck::Verdict> open;
  std::atomic<int> asked{0};
  void answerAll() {
    auto answering = std::move(open);
    open.clear();
    for (auto& verdict : answering) verdict(SenderCredentials(::geteuid()));
  }
};

class HeldSenderCheck final : public SenderCheck {
 public:
  explicit HeldSenderCheck(std::shared_ptr<HeldLookUps> lookUps) : lookUps_(std::move(lookUps)) {}
  ~HeldSenderCheck() override { lookUps_->open.clear(); }
  void lookUp(const std::string&, Verdict done) override {
    lookUps_->open.push_back(std::move(done));
    ++lookUps_->asked;
  }

 private:
  std::shared_ptr<HeldLookUps> lookUps_;
};

// A private bus, and a loop on a thread of its own for the server's connection.
class MethodServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = PrivateBus::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    bus = std::make_unique<PrivateBus>();
    thread = std::thread([this] { loop.run(); });
  }
  void TearDown() override {
    if (!thread.joinable()) return;
    loop.stop();
    thread.join();
  }
  void onLoop(const std::function<void()>& work) {
    std::promise<void> done;
    loop.perform([&] {
      work();
      done.set_value();
    });
    done.get_future().get();
  }

  // A server on a connection of its own, driven on the loop, judging senders by `check`,
  // its lines kept in `lines` and timed by `seconds`; its methods are added by the test.
  void makeLoggingServer(std::unique_ptr<SenderCheck> check) {
    connection = sdbus::createSessionBusConnectionWithAddress(bus->address());
    serverName = connection->getUniqueName();
    driver = std::make_unique<BusDriver>(*connection, loop, [](const std::string&) {});
    server = std::make_unique<MethodServer>(
        *connection, "/com/corvane/test", ::geteuid(), std::move(check), [this] { driver->refresh(); },
        [this](int, const std::string& line) { lines.push_back(line); },
        [this] { return std::chrono::steady_clock::time_point(std::chrono::seconds(seconds.load())); });
  }
  void endLoggingServer() {
    server.reset();
    driver.reset();
    connection.reset();
  }

  std::unique_ptr<PrivateBus> bus;
  runloop::AsioRunLoop loop{runloop::AsioRunLoop::WhenIdle::kKeepRunning};
  std::thread thread;
  std::atomic<std::int64_t> seconds{0};
  std::vector<std::string> lines;  // on the loop
  std::unique_ptr<sdbus::IConnection> connection;
  std::unique_ptr<BusDriver> driver;
  std::unique_ptr<MethodServer> server;
  std::string serverName;
};

// A server torn down while calls wait for their sender's check: each is answered, and the
// bus pumped by those answers hands no look-up back into the server being torn down.
TEST_F(MethodServerTest, CallsWaitingForTheirSendersCheckAreAnsweredWhenTheServerGoes) {
  auto lookUps = std::make_shared<HeldLookUps>();
  std::unique_ptr<sdbus::IConnection> connection;
  std::unique_ptr<BusDriver> driver;
  std::unique_ptr<MethodServer> server;
  std::string serverName;
  onLoop([&] {
    connection = sdbus::createSessionBusConnectionWithAddress(bus->address());
    serverName = connection->getUniqueName();
    driver = std::make_unique<BusDriver>(*connection, loop, [](const std::string&) {});
    server = std::make_unique<MethodServer>(*connection, "/com/corvane/test", ::geteuid(),
                                            std::make_unique<HeldSenderCheck>(lookUps), [&] {
                                              driver->refresh();
                                              lookUps->answerAll();
                                            });
    server->add({"com.corvane.test", "Ping", "", "s", false, [](const IncomingCallRef& call) {
                   call->replyWith([](sdbus::Message& m) { m << std::string("pong"); });
                 }});
    server->finishRegistration();
    driver->refresh();
  });

  auto client = sdbus::createSessionBusConnectionWithAddress(bus->address());
  auto proxy = sdbus::createProxy(*client, serverName, "/com/corvane/test");
  std::vector<std::string> answers;
  for (int i = 0; i < 3; ++i)
    proxy->callMethodAsync("Ping").onInterface("com.corvane.test").uponReplyInvoke(
        [&](const sdbus::Error* error, const std::string& text) { answers.push_back(error ? error->getName() : text); });
  const auto drive = [&] {
    const auto poll = client->getEventLoopPollData();
    pollfd ready{poll.fd, short(poll.events), 0};
    ::poll(&ready, 1, 10);
    client->processPendingRequest();
  };
  // The bus library answers a Peer.Ping sent behind the calls only once the server's
  // connection has dispatched them: then all three wait for the look-up.
  bool pinged = false;
  proxy->callMethodAsync("Ping").onInterface("org.freedesktop.DBus.Peer").uponReplyInvoke(
      [&](const sdbus::Error*) { pinged = true; });
  for (auto until = std::chrono::steady_clock::now() + corv::testing::patience();
       (lookUps->asked.load() == 0 || !pinged) && std::chrono::steady_clock::now() < until;)
    drive();
  ASSERT_TRUE(pinged);
  ASSERT_EQ(lookUps->asked.load(), 1);  // one look-up for the sender, three calls waiting for it

  onLoop([&] { server.reset(); });
  for (auto until = std::chrono::steady_clock::now() + corv::testing::patience();
       answers.size() < 3 && std::chrono::steady_clock::now() < until;)
    drive();
  EXPECT_EQ(answers, std::vector<std::string>(3, "org.freedesktop.DBus.Error.Failed"));
  onLoop([&] {
    driver.reset();
    connection.reset();
  });
}

// Another user's caller sending two thousand calls within the minute (a fake clock) costs
// one line per method; its first call after the minute tells the count of the others. Each
// call is still refused.
TEST_F(MethodServerTest, RefusedCallsOfASenderAreOneLineAMinutePerMethodWithTheirCount) {
  int served = 0;
  onLoop([&] {
    makeLoggingServer(std::make_unique<ForeignSenderCheck>(std::vector<std::string>{}));
    for (const char* name : {"Ping", "Pong"})
      server->add({"com.corvane.test", name, "s", "", false, [&](const IncomingCallRef& call) {
                     ++served;
                     call->reply();
                   }});
    server->finishRegistration();
    driver->refresh();
  });

  auto client = sdbus::createSessionBusConnectionWithAddress(bus->address());
  const std::string caller = client->getUniqueName();
  auto proxy = sdbus::createProxy(*client, serverName, "/com/corvane/test");
  // `count` calls of `method`, a hundred at a time (the bus holds at most 128 a caller
  // waits for), their answers' error names counted.
  const auto callMany = [&](const char* method, int count) {
    std::map<std::string, int> answers;
    int sent = 0, answered = 0;
    for (auto until = std::chrono::steady_clock::now() + corv::testing::patience(); answered < count && std::chrono::steady_clock::now() < until;) {
      for (; sent < count && sent - answered < 100; ++sent)
        proxy->callMethodAsync(method)
            .onInterface("com.corvane.test")
            .withArguments(std::string("a\nforged"))
            .uponReplyInvoke([&](const sdbus::Error* error) {
              ++answers[error ? error->getName() : "served"];
              ++answered;
            });
      const auto poll = client->getEventLoopPollData();
      pollfd ready{poll.fd, short(poll.events), 0};
      ::poll(&ready, 1, 10);
      while (client->processPendingRequest()) {
      }
    }
    return answers;
  };
  const std::map<std::string, int> allRefused{{"org.freedesktop.DBus.Error.AccessDenied", 2000}};
  EXPECT_EQ(callMany("Ping", 2000), allRefused);
  EXPECT_EQ(callMany("Pong", 1), (std::map<std::string, int>{{"org.freedesktop.DBus.Error.AccessDenied", 1}}));
  const std::string why = ": its connection is of user " + std::to_string(::geteuid() + 1000) + ", not of user " +
                          std::to_string(::geteuid());
  std::vector<std::string> logged;
  onLoop([&] { logged = lines; });
  EXPECT_EQ(logged, (std::vector<std::string>{"refused Ping from " + caller + why, "refused Pong from " + caller + why}));

  seconds = 60;
  EXPECT_EQ(callMany("Ping", 1).size(), 1u);
  onLoop([&] {
    logged = lines;
    EXPECT_EQ(server->refusedCalls(), 2002u);
    EXPECT_EQ(served, 0);
    endLoggingServer();
  });
  ASSERT_EQ(logged.size(), 3u);
  EXPECT_EQ(logged[2], "refused Ping from " + caller + why + " (and 1999 more calls in the minute before)");
}

// Reports the connections in `second` as those of a second other user, and every other
// one as a connection of the first.
class TwoUsersSenderCheck final : public SenderCheck {
 public:
  static constexpr uid_t kFirst = 61000, kSecond = 61001;
  explicit TwoUsersSenderCheck(std::shared_ptr<const std::string> second) : second_(std::move(second)) {}
  void lookUp(const std::string& sender, Verdict done) override { done(sender == *second_ ? kSecond : kFirst); }

 private:
  std::shared_ptr<const std::string> second_;
};

// Another user opening a connection for each call costs no more lines than one connection
// does: a line a minute per user and method, with the count of all its connections' calls.
TEST_F(MethodServerTest, RefusedCallsOfManyConnectionsOfOneUserAreOneLineAMinuteWithTheirCount) {
  constexpr int kConnections = 300;
  auto secondUser = std::make_shared<std::string>();
  onLoop([&] {
    makeLoggingServer(std::make_unique<TwoUsersSenderCheck>(secondUser));
    server->add({"com.corvane.test", "Ping", "s", "", false, [&](const IncomingCallRef& call) { call->reply(); }});
    server->finishRegistration();
    driver->refresh();
  });
  // One call from a connection of its own, which leaves once the answer is in; its name.
  const auto callFromANewConnection = [&](bool ofTheSecondUser) {
    auto client = sdbus::createSessionBusConnectionWithAddress(bus->address());
    const std::string name = client->getUniqueName();
    if (ofTheSecondUser) onLoop([&] { *secondUser = name; });
    auto proxy = sdbus::createProxy(*client, serverName, "/com/corvane/test");
    try {
      proxy->callMethod("Ping").onInterface("com.corvane.test").withArguments(std::string("x"));
      ADD_FAILURE() << "served";
    } catch (const sdbus::Error& error) {
      EXPECT_EQ(error.getName(), "org.freedesktop.DBus.Error.AccessDenied");
    }
    return name;
  };
  const auto logged = [&] {
    std::vector<std::string> copy;
    onLoop([&] { copy = lines; });
    return copy;
  };
  const auto why = [](uid_t uid) {
    return ": its connection is of user " + std::to_string(uid) + ", not of user " + std::to_string(::geteuid());
  };

  const std::string first = callFromANewConnection(false);
  for (int i = 1; i < kConnections; ++i) callFromANewConnection(false);
  const std::string second = callFromANewConnection(true);
  EXPECT_EQ(logged(), (std::vector<std::string>{"refused Ping from " + first + why(TwoUsersSenderCheck::kFirst),
                                                "refused Ping from " + second + why(TwoUsersSenderCheck::kSecond)}));

  seconds = 60;
  const std::string later = callFromANewConnection(false);
  const auto after = logged();
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[2], "refused Ping from " + later + why(TwoUsersSenderCheck::kFirst) + " (and " +
                          std::to_string(kConnections - 1) + " more calls in the minute before)");
  onLoop([&] {
    EXPECT_EQ(server->refusedCalls(), std::uint64_t(kConnections + 2));
    endLoggingServer();
  });
}

// Short-lived callers of this user's bus, each on a connection of its own, whose user the
// bus cannot tell: served, and a line a minute per method with their count, not a line each.
TEST_F(MethodServerTest, CallsServedOnTrustAreOneLineAMinutePerMethodWithTheirCount) {
  constexpr int kCallers = 300;
  int served = 0;
  onLoop([&] {
    makeLoggingServer(std::make_unique<UnknownSenderCheck>());
    server->add({"com.corvane.test", "Ping", "s", "", false, [&](const IncomingCallRef& call) {
                   ++served;
                   call->reply();
                 }});
    server->finishRegistration();
    driver->refresh();
  });
  const auto callFromANewConnection = [&] {
    auto client = sdbus::createSessionBusConnectionWithAddress(bus->address());
    const std::string name = client->getUniqueName();
    auto proxy = sdbus::createProxy(*client, serverName, "/com/corvane/test");
    proxy->callMethod("Ping").onInterface("com.corvane.test").withArguments(std::string("x"));
    return name;
  };
  const auto logged = [&] {
    std::vector<std::string> copy;
    onLoop([&] { copy = lines; });
    return copy;
  };
  const auto line = [](const std::string& caller) {
    return "served Ping from " + caller +
           ", whose user the bus cannot tell (it may have left the bus): only this user reaches the bus";
  };

  const std::string first = callFromANewConnection();
  for (int i = 1; i < kCallers; ++i) callFromANewConnection();
  EXPECT_EQ(logged(), std::vector<std::string>{line(first)});

  seconds = 60;
  const std::string later = callFromANewConnection();
  EXPECT_EQ(logged(), (std::vector<std::string>{
                          line(first), line(later) + " (and " + std::to_string(kCallers - 1) +
                                           " more calls in the minute before)"}));
  onLoop([&] {
    EXPECT_EQ(served, kCallers + 1);
    EXPECT_EQ(server->refusedCalls(), 0u);
    endLoggingServer();
  });
}

// A known sender that pipelines one-way calls, which the handler answers later: no more
// than the bound of them wait at once, its connection read no further meanwhile (the bus
// holds them all before the server reads one); each time the waiting ones are answered (on
// the loop's next turn), the next ones are read, and every call is taken once.
TEST_F(MethodServerTest, ASendersCallsWaitingForTheirAnswerAreBoundedAndAllTaken) {
  constexpr int kCalls = 1000;
  std::vector<IncomingCallRef> waiting;
  std::size_t most = 0;
  int taken = 0;
  std::promise<void> allTaken;
  onLoop([&] {
    connection = sdbus::createSessionBusConnectionWithAddress(bus->address());
    serverName = connection->getUniqueName();
    driver = std::make_unique<BusDriver>(*connection, loop, [](const std::string&) {});
    server = std::make_unique<MethodServer>(
        *connection, "/com/corvane/test", ::geteuid(),
        std::make_unique<BusSenderCheck>(*connection, [this] { driver->refresh(); }), [this] { driver->refresh(); });
    server->add({"com.corvane.test", "Later", "u", "", true, [&](const IncomingCallRef& call) {
                   call->u32();
                   call->answerLater();
                   waiting.push_back(call);
                   most = std::max(most, waiting.size());
                   ++taken;
                   if (waiting.size() > 1) return;
                   loop.perform([&] {
                     auto answering = std::move(waiting);
                     waiting.clear();
                     for (auto& c : answering) c->reply();
                     if (taken == kCalls) allTaken.set_value();
                   });
                 }});
    server->add({"com.corvane.test", "Ping", "", "", false, [](const IncomingCallRef& call) { call->reply(); }});
    server->finishRegistration();
    driver->refresh();
  });

  auto client = sdbus::createSessionBusConnectionWithAddress(bus->address());
  auto proxy = sdbus::createProxy(*client, serverName, "/com/corvane/test");
  proxy->callMethod("Ping").onInterface("com.corvane.test");  // the server knows its user now
  onLoop([&] {
    // Sent while the server's loop is busy here: the bus has relayed them all once it
    // answers the round trip behind them.
    for (std::uint32_t i = 0; i < kCalls; ++i) {
      auto call = proxy->createMethodCall("com.corvane.test", "Later");
      call << i;
      call.dontExpectReply();
      proxy->callMethod(call);
    }
    auto busProxy = sdbus::createProxy(*client, "org.freedesktop.DBus", "/org/freedesktop/DBus");
    std::string id;
    busProxy->callMethod("GetId").onInterface("org.freedesktop.DBus").storeResultsTo(id);
  });
  ASSERT_EQ(allTaken.get_future().wait_for(corv::testing::patience()), std::future_status::ready);
  onLoop([&] {
    EXPECT_EQ(taken, kCalls);
    EXPECT_LE(most, MethodServer::kMaxWaitingCalls);
    EXPECT_GT(most, 1u);
    endLoggingServer();
  });
}

// A caller that sent a call without waiting and left the bus before the server asked who it
// was (the bus has forgotten it by then, so its user cannot be told): served on a bus only
// this user reaches; refused, with a line saying why, on a bus that admits every user and
// that the caller reached through a link out of a closed folder or at a second address
// (where the test runs as root, the caller there is of user 65534).
TEST_F(MethodServerTest, ACallerGoneBeforeItsLookUpIsServedOnlyOnABusNoOtherUserReaches) {
  for (const Layout layout : {Layout::kClosedFolder, Layout::kLinkToAnOpenFolder, Layout::kSecondAddressInAnOpenFolder,
                              Layout::kSecondAbstractAddress}) {
    SCOPED_TRACE(describe(layout));
    const bool closed = layout == Layout::kClosedFolder;
    LaidOutBus laidOut(layout);
    int served = 0;
    onLoop([&] {
      connection = sdbus::createSessionBusConnectionWithAddress(laidOut.address());
      serverName = connection->getUniqueName();
      driver = std::make_unique<BusDriver>(*connection, loop, [](const std::string&) {});
      server = std::make_unique<MethodServer>(
          *connection, "/com/corvane/test", ::geteuid(),
          std::make_unique<BusSenderCheck>(*connection, [this] { driver->refresh(); }), [this] { driver->refresh(); },
          [this](int, const std::string& line) { lines.push_back(line); });
      server->add({"com.corvane.test", "Later", "", "", true, [&](const IncomingCallRef&) { ++served; }});
      server->finishRegistration();
      driver->refresh();
    });
    // The caller runs, leaves and is forgotten while the server's loop is busy here.
    std::string caller;
    onLoop([&] {
      int output[2];
      ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
      std::optional<uid_t> as;
      if (!closed && ::geteuid() == 0) as = 65534;  // nobody
      const pid_t child =
          startChildProcess({CORV_IPC_ONEWAY_CALLER, closed ? laidOut.address() : laidOut.otherAddress(), serverName,
                             "/com/corvane/test", "com.corvane.test", "Later"},
                            as, -1, output[1]);
      ::close(output[1]);
      char buffer[128];
      for (ssize_t got; (got = ::read(output[0], buffer, sizeof buffer)) > 0;) caller.append(buffer, size_t(got));
      ::close(output[0]);
      int status = -1;
      ASSERT_GT(child, 0);
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      ASSERT_FALSE(caller.empty());
      caller.pop_back();  // its line's end
      ASSERT_TRUE(waitUntilTheBusForgets(laidOut.address(), caller));
    });
    const std::string refusal = "refused Later from " + caller + ": the bus cannot tell its user";
    bool decided = false;
    for (auto until = std::chrono::steady_clock::now() + corv::testing::patience();
         !decided && std::chrono::steady_clock::now() < until;)
      onLoop([&] {
        decided = served > 0 || std::any_of(lines.begin(), lines.end(),
                                            [&](const std::string& line) { return line.rfind(refusal, 0) == 0; });
      });
    onLoop([&] {
      EXPECT_EQ(served, closed ? 1 : 0);
      ASSERT_EQ(lines.size(), 1u);
      if (closed) {
        EXPECT_EQ(lines[0].rfind("served Later from " + caller, 0), 0u) << lines[0];
      } else {
        EXPECT_EQ(lines[0].rfind(refusal + " (it may have left the bus) and ", 0), 0u) << lines[0];
        EXPECT_EQ(server->refusedCalls(), 1u);
      }
      lines.clear();
      endLoggingServer();
    });
  }
}

}  // namespace
}  // namespace ipc::testing
