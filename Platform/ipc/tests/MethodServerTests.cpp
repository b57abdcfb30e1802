#include "Platform/ipc/MethodServer.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <memory>
#include <sdbus-c++/sdbus-c++.h>
#include <thread>
#include <vector>

#include "Platform/ipc/BusDriver.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/runloop/AsioRunLoop.h"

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

// A server torn down while calls wait for their sender's check: each is answered, and the
// bus pumped by those answers hands no look-up back into the server being torn down.
TEST(MethodServer, CallsWaitingForTheirSendersCheckAreAnsweredWhenTheServerGoes) {
  if (auto why = PrivateBus::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  PrivateBus bus;
  runloop::AsioRunLoop loop(runloop::AsioRunLoop::WhenIdle::kKeepRunning);
  std::thread thread([&] { loop.run(); });
  const auto onLoop = [&](const std::function<void()>& work) {
    std::promise<void> done;
    loop.perform([&] {
      work();
      done.set_value();
    });
    done.get_future().get();
  };
  auto lookUps = std::make_shared<HeldLookUps>();
  std::unique_ptr<sdbus::IConnection> connection;
  std::unique_ptr<BusDriver> driver;
  std::unique_ptr<MethodServer> server;
  std::string serverName;
  onLoop([&] {
    connection = sdbus::createSessionBusConnectionWithAddress(bus.address());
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

  auto client = sdbus::createSessionBusConnectionWithAddress(bus.address());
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
  for (auto until = std::chrono::steady_clock::now() + 30s;
       (lookUps->asked.load() == 0 || !pinged) && std::chrono::steady_clock::now() < until;)
    drive();
  ASSERT_TRUE(pinged);
  ASSERT_EQ(lookUps->asked.load(), 1);  // one look-up for the sender, three calls waiting for it

  onLoop([&] { server.reset(); });
  for (auto until = std::chrono::steady_clock::now() + 30s;
       answers.size() < 3 && std::chrono::steady_clock::now() < until;)
    drive();
  EXPECT_EQ(answers, std::vector<std::string>(3, "org.freedesktop.DBus.Error.Failed"));
  onLoop([&] {
    driver.reset();
    connection.reset();
  });
  loop.stop();
  thread.join();
}

}  // namespace
}  // namespace ipc::testing
