/*
 * Runs a whole agent server on a private loop thread while the test stays on its own thread and
 * acts as a client of the bus at the given address. The rig, connection, driver and server are
 * built, read and destroyed through onLoop, which hands work to the loop and waits for it. The
 * constructor thus returns only once the name is requested and the server installed.
 */
#pragma once
// The agent's settings-interface server on a thread of its own, as the agent runs it: one
// connection driven by the loop, the bus name, the object, over an AgentRig.

#include <sdbus-c++/sdbus-c++.h>
#include <unistd.h>

#include <future>
#include <thread>

#include "Mac/Daemon/app/AgentNotifications.h"
#include "Mac/Daemon/app/DaemonAccessServer.h"
#include "Mac/Daemon/app/tests/AgentRig.h"
#include "Platform/ipc/BusDriver.h"
#include "Platform/runloop/AsioRunLoop.h"

namespace agent::testing {

// Calls every sender a connection of another user.
class ForeignUser final : public ipc::SenderCheck {
 public:
  // Gives its verdict before returning, with a user id that differs from the one the server is
  // constructed with.
  void lookUp(const std::string&, Verdict done) override { done(::geteuid() + 1000); }
};

class ServedAgent {
 public:
  ServedAgent(const std::string& address, std::unique_ptr<ipc::SenderCheck> check = nullptr,
              std::function<void(Neighbours&)> configure = {}) {
    // The thread must run before the first onLoop, which would otherwise wait for a loop that
    // nobody drives.
    thread_ = std::thread([this] { loop_.run(); });
    onLoop([&] {
      rig_ = std::make_unique<AgentRig>(&loop_, configure);
      connection_ = sdbus::createSessionBusConnectionWithAddress(address);
      driver_ = std::make_unique<ipc::BusDriver>(*connection_, loop_, [](const std::string&) {});
      connection_->requestName(kDaemonBusName);
      // The default check needs the connection, which exists only from here on, so a caller passes
      // null to get it.
      if (!check) check = std::make_unique<ipc::BusSenderCheck>(*connection_, [this] { driver_->refresh(); });
      server_ = std::make_unique<DaemonAccessServer>(*rig_->api, *connection_, ::geteuid(), std::move(check),
                                                     [this] { driver_->refresh(); });
      server_->install();
      driver_->refresh();
    });
  }

  ~ServedAgent() {
    // Takes things down in reverse order of making, since the server refers to the connection and
    // the rig's api. This happens on the loop thread, so the loop is stopped only afterwards, and
    // the join comes before the members go.
    onLoop([&] {
      server_.reset();
      driver_.reset();
      connection_.reset();
      rig_.reset();
    });
    loop_.stop();
    thread_.join();
  }

  template <class F>
  void onLoop(F f) {
    // Blocks until f has run, so f may capture the caller's locals by reference, as refused() does
    // with its count.
    std::promise<void> done;
    loop_.perform([&] {
      f();
      done.set_value();
    });
    done.get_future().get();
  }

  AgentRig& rig() { return *rig_; }
  std::uint64_t refused() {
    std::uint64_t n = 0;
    onLoop([&] { n = server_->refusedCalls(); });
    return n;
  }

 private:
  runloop::AsioRunLoop loop_{runloop::AsioRunLoop::WhenIdle::kKeepRunning};
  std::thread thread_;
  std::unique_ptr<AgentRig> rig_;
  std::unique_ptr<sdbus::IConnection> connection_;
  std::unique_ptr<ipc::BusDriver> driver_;
  std::unique_ptr<DaemonAccessServer> server_;
};

}  // namespace agent::testing
