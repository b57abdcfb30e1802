#pragma once
// A connection to a test's bus, driven by a run loop on a thread of its own as the agent
// drives its connection; work for the connection's objects goes to the loop with onLoop().

#include <sdbus-c++/sdbus-c++.h>

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "Platform/ipc/BusDriver.h"
#include "Platform/runloop/AsioRunLoop.h"

namespace desktop::testing {

class ConnectionOnLoop {
 public:
  explicit ConnectionOnLoop(const std::string& address) {
    thread_ = std::thread([this] { loop.run(); });
    onLoop([&] {
      connection = sdbus::createSessionBusConnectionWithAddress(address);
      driver = std::make_unique<ipc::BusDriver>(*connection, loop, [](const std::string&) {});
    });
  }
  // `cleanUp` runs on the loop before the connection goes (objects that use it).
  void stop(const std::function<void()>& cleanUp = {}) {
    if (!thread_.joinable()) return;
    onLoop([&] {
      if (cleanUp) cleanUp();
      driver.reset();
      connection.reset();
    });
    loop.stop();
    thread_.join();
  }
  ~ConnectionOnLoop() { stop(); }

  void onLoop(const std::function<void()>& work) {
    std::promise<void> done;
    loop.perform([&] {
      work();
      done.set_value();
    });
    done.get_future().get();
  }
  std::function<void()> rearm() {
    return [this] { driver->rearm(); };
  }

  runloop::AsioRunLoop loop{runloop::AsioRunLoop::WhenIdle::kKeepRunning};
  std::unique_ptr<sdbus::IConnection> connection;
  std::unique_ptr<ipc::BusDriver> driver;

 private:
  std::thread thread_;
};

}  // namespace desktop::testing
