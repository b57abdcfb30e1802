#pragma once
// The agent link's bus: one session-bus connection of the window, driven by the window's
// main loop. Looks the agent up with GetNameOwner, follows NameOwnerChanged, checks the
// protocol by introspection, and receives the device notification (the distributed
// notification signal) only through a match rule whose sender= is the agent's unique name,
// renewed whenever the owner changes, so another process of the user cannot pose as the
// agent. Calls wait at most the time-out (a setting).

#include <chrono>
#include <functional>
#include <map>
#include <memory>

#include "Mac/PreferencePane/AgentLink/AgentBus.h"
#include "Platform/runloop/RunLoop.h"

namespace sdbus {
class IConnection;
}  // namespace sdbus

namespace ipc {
class BusDriver;
}

namespace prefpane {

class DBusAgentBus final : public AgentBus {
 public:
  static constexpr const char* kDeviceNotification = "com.corvane.manager.daemon.device_notification";
  static constexpr const char* kAccountMessaging = "com.corvane.manager.sso.messaging";
  static constexpr const char* kAccountEvent = "com.corvane.manager.sso.event";
  // The longest the protocol check waits for the agent.
  static constexpr std::chrono::milliseconds kFirstWordBound{5000};

  // `address` empty: the session bus. Throws sdbus::Error when it cannot be reached.
  DBusAgentBus(runloop::RunLoop& loop, std::string address, std::chrono::milliseconds timeout);
  ~DBusAgentBus() override;

  std::optional<std::string> lookUpAgent() override;
  bool speaksProtocol(const std::string& owner) override;
  bool isCurrentOwner(const std::string& owner) const override;
  void watchOwner(const std::string& owner, std::function<void()> died) override;
  std::unique_ptr<AgentCalls> callsForAnotherThread() const override;
  void call(const std::string& owner, const std::string& interface, const std::string& method,
            const Writer& write, const Reader& read, bool oneway) override;
  void callWithin(const std::string& owner, const std::string& interface, const std::string& method,
                  const Writer& write, const Reader& read, std::chrono::milliseconds bound) override;
  void listenToDeviceNotificationsFrom(const std::string& sender,
                                       std::function<void(const plist::Dictionary&)> handler) override;
  void listenToAccountNotificationsFrom(const std::string& sender, AccountHandler handler) override;

  sdbus::IConnection& connection() { return *connection_; }

 private:
  void send(const std::string& owner, const std::string& interface, const std::string& method, const Writer& write,
            const Reader& read, bool oneway, std::chrono::milliseconds timeout);
  void ownerChanged(sdbus::Message& message);

  runloop::RunLoop& loop_;
  const std::string address_;
  std::unique_ptr<sdbus::IConnection> connection_;
  std::unique_ptr<ipc::BusDriver> driver_;
  std::chrono::milliseconds timeout_;
  std::optional<std::string> owner_;  // as NameOwnerChanged last told
  std::string watched_;
  std::function<void()> died_;
  // sdbus::Slot: the match stays while it is held.
  using BusSlot = std::unique_ptr<void, std::function<void(void*)>>;
  BusSlot ownerMatch_;
  BusSlot notificationMatch_;
  BusSlot accountMatch_;
};

}  // namespace prefpane
