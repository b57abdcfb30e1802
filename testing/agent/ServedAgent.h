#pragma once
// The fake agent of the settings window's tests and the agent's bus tests: the real
// settings-interface server (QBDaemonAPI over an AgentRig's fakes) on a thread of its own,
// as the agent runs it: one connection driven by the loop, the bus name, the object. It
// writes down every method call that reaches it and, on demand, sends device
// notifications from the connection that owns the agent's name, as the agent does.

#include <sdbus-c++/sdbus-c++.h>
#include <unistd.h>

#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Mac/Common/OtherAdditions/AgentNotifications.h"
#include "Mac/Daemon/app/DaemonAccessServer.h"
#include "Mac/Daemon/app/tests/AgentRig.h"
#include "Platform/ipc/BusDriver.h"
#include "Platform/ipc/BusNames.h"
#include "Platform/ipc/UserInfoCodec.h"
#include "Platform/runloop/AsioRunLoop.h"

namespace agent::testing {

// Calls every sender a connection of another user.
class ServedAgent {
 public:
  ServedAgent(const std::string& address, std::unique_ptr<ipc::SenderCheck> check = nullptr,
              std::function<void(Neighbours&)> configure = {});
  ~ServedAgent();

  template <class F>
  void onLoop(F f) {
    std::promise<void> done;
    loop_.perform([&] {
      f();
      done.set_value();
    });
    done.get_future().get();
  }

  AgentRig& rig() { return *rig_; }

  // A call as it reached the agent: the method and its arguments (numbers, strings,
  // booleans, reals and dictionaries; the record stops at an argument of another type).
  struct RecordedCall {
    std::string method;
    std::vector<plist::Value> arguments;
  };

  // The methods called so far, in the order they arrived, and a fresh start of the record.
  std::vector<std::string> calls() {
    std::vector<std::string> names;
    for (const RecordedCall& call : recordedCalls()) names.push_back(call.method);
    return names;
  }
  std::vector<RecordedCall> recordedCalls() {
    std::lock_guard lock(callsMutex_);
    return calls_;
  }
  std::vector<RecordedCall> recordedCalls(const std::string& method) {
    std::vector<RecordedCall> out;
    for (RecordedCall& call : recordedCalls())
      if (call.method == method) out.push_back(std::move(call));
    return out;
  }
  void clearCalls() {
    std::lock_guard lock(callsMutex_);
    calls_.clear();
  }

  // Sends the distributed notification `name` from the agent's own connection.
  void postNotification(const std::string& name, const plist::Dictionary& userInfo) {
    onLoop([&] {
      if (!emitter_) emitter_ = sdbus::createObject(*connection_, ipc::bus::kPath);
      auto signal = emitter_->createSignal(ipc::bus::kInterface, ipc::bus::kSignal);
      signal << name << std::string();
      ipc::UserInfoCodec::write(signal, userInfo);
      emitter_->emitSignal(signal);
      driver_->refresh();
    });
  }
  // The agent's device notification ("com.corvane.manager.daemon.device_notification").
  void postDeviceNotification(const plist::Dictionary& userInfo) { postNotification(kNotificationDeviceNotification, userInfo); }

  std::uint64_t refused() {
    std::uint64_t n = 0;
    onLoop([&] { n = server_->refusedCalls(); });
    return n;
  }

 private:
  // Reads the arguments, then rewinds the message for the object that serves it.
  static std::vector<plist::Value> readArguments(sdbus::Message& m);

  runloop::AsioRunLoop loop_{runloop::AsioRunLoop::WhenIdle::kKeepRunning};
  std::thread thread_;
  std::unique_ptr<AgentRig> rig_;
  std::unique_ptr<sdbus::IConnection> connection_;
  std::unique_ptr<ipc::BusDriver> driver_;
  std::unique_ptr<DaemonAccessServer> server_;
  std::unique_ptr<sdbus::IObject> emitter_;
  std::unique_ptr<void, std::function<void(void*)>> callRecord_;  // sdbus::Slot
  std::mutex callsMutex_;
  std::vector<RecordedCall> calls_;
};

}  // namespace agent::testing
