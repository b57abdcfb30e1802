#pragma once
// What the bus tests share: a private bus, a loop to receive on, a log that can be waited
// for, a sender check that calls chosen connections foreign and one that can tell nobody.

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/ipc/DBusNotificationCenter.h"
#include "Platform/ipc/SenderCheck.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/runloop/AsioRunLoop.h"
#include "testing/Patience.h"

namespace ipc::testing {

using namespace std::chrono_literals;

// Reports every sender but the listed ones as a connection of another user.
class ForeignSenderCheck final : public SenderCheck {
 public:
  explicit ForeignSenderCheck(std::vector<std::string> trusted) : trusted_(std::move(trusted)) {}
  void lookUp(const std::string& sender, Verdict done) override {
    for (const auto& name : trusted_)
      if (name == sender) return done(::geteuid());
    done(::geteuid() + 1000);
  }

 private:
  std::vector<std::string> trusted_;
};

// A check that cannot tell any sender's user, as for senders gone before they are asked.
class UnknownSenderCheck final : public SenderCheck {
 public:
  void lookUp(const std::string&, Verdict done) override { done(std::nullopt); }
};

class BusTest : public ::testing::Test {
 protected:
  void SetUp() override { startBus(PrivateBus::Users::kOwnerOnly); }

  void startBus(PrivateBus::Users users) {
    if (auto why = PrivateBus::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    bus = std::make_unique<PrivateBus>(users);
  }

  DBusNotificationCenter::Options options() {
    DBusNotificationCenter::Options options;
    options.address = bus->address();
    options.log = [this](const std::string& line) {
      std::lock_guard lock(logMutex);
      logLines.push_back(line);
      loop.perform([this] { onLog(); });
    };
    return options;
  }

  std::unique_ptr<DBusNotificationCenter> makeCenter() { return std::make_unique<DBusNotificationCenter>(options()); }

  // Runs the receiving loop until a handler stops it; false when the guard ran out first
  // (a hang guard only: nothing here measures time).
  bool runUntilStopped(std::chrono::milliseconds guard = corv::testing::patience()) {
    bool timedOut = false;
    auto timer = loop.addTimer(guard, [&] {
      timedOut = true;
      loop.stop();
    });
    loop.run();
    timer->cancel();
    if (timedOut)
      for (const auto& line : logged()) ADD_FAILURE() << "center log: " << line;
    return !timedOut;
  }

  std::vector<std::string> logged() {
    std::lock_guard lock(logMutex);
    return logLines;
  }

  runloop::AsioRunLoop loop;
  std::unique_ptr<PrivateBus> bus;
  std::function<void()> onLog = [] {};

 private:
  std::mutex logMutex;
  std::vector<std::string> logLines;
};

}  // namespace ipc::testing
