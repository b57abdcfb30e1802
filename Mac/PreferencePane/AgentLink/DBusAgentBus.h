#pragma once
// The agent link's bus: one session-bus connection of the window, driven by the window's
// main loop. Looks the agent up with GetNameOwner, follows NameOwnerChanged, checks the
// protocol by introspection without waiting on the loop (the answer runs the owner's
// watch, and the next check gives it), and receives the device notification (the distributed
// notification signal) only through a match rule whose sender= is the agent's unique name,
// renewed whenever the owner changes, so another process of the user cannot pose as the
// agent. Calls wait at most the time-out (a setting), and with an answer watch no longer
// than its ping does. An owner that lets a call go unanswered has stopped answering: its watch runs, and calls that wait for an answer and
// the protocol check fail at once; the check asks it with a ping instead, which does not
// wait on the loop, and once it answers its watch runs again. With an answer watch the watched owner is also
// asked, without waiting on the loop, whether it still answers (the bus's peer ping),
// so that an agent that stops while nothing calls it is found too.

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "Mac/PreferencePane/AgentLink/AgentBus.h"
#include "Platform/runloop/RunLoop.h"

namespace sdbus {
class IConnection;
class IProxy;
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
  // The longest the protocol check's question and the answer watch's ping wait for an answer.
  static constexpr std::chrono::milliseconds kFirstWordBound{5000};
  // How often the window's answer watch asks the agent whether it still answers.
  static constexpr std::chrono::milliseconds kAnswerWatchInterval{2000};

  // `address` empty: the session bus. `answerWatch`: how often the watched owner is asked
  // whether it answers (none: only the calls made find out). Throws sdbus::Error when the
  // bus cannot be reached.
  DBusAgentBus(runloop::RunLoop& loop, std::string address, std::chrono::milliseconds timeout,
               std::optional<std::chrono::milliseconds> answerWatch = std::nullopt);
  ~DBusAgentBus() override;

  std::optional<std::string> lookUpAgent() override;
  Protocol checkProtocol(const std::string& owner) override;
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
  // `owner` let a call or a ping go unanswered.
  void stoppedAnswering(const std::string& owner);
  // The watch's `died`, once, on the loop.
  void ownerDied();
  void askWhetherOwnerAnswers();
  // Asks `owner` without waiting whether it answers.
  void ping(const std::string& owner);
  // Asks `owner` without waiting for its object's interfaces.
  void askProtocol(const std::string& owner);
  std::chrono::milliseconds pingBound() const { return std::min(timeout_, kFirstWordBound); }
  // How long a call that waits for its answer waits. A call blocks the loop, and with it
  // the answer watch: with a watch, a call waits no longer than the watch's ping would, so
  // an agent that stops answering holds the window no longer than the watch takes to find
  // it silent, whatever the time-out.
  std::chrono::milliseconds callBound() const { return answerWatch_ ? pingBound() : timeout_; }
  // An answer of `owner`'s to the protocol check is in, and no check has taken it yet.
  bool answerWaits(const std::string& owner) const {
    return checked_ == owner && !checkPending_ && (checkedSpeaks_ || checkFailure_);
  }

  runloop::RunLoop& loop_;
  const std::string address_;
  std::unique_ptr<sdbus::IConnection> connection_;
  std::unique_ptr<ipc::BusDriver> driver_;
  std::chrono::milliseconds timeout_;
  std::optional<std::string> owner_;  // as NameOwnerChanged last told
  std::optional<std::string> silent_;  // the owner that last let a call go unanswered
  std::string watched_;
  std::function<void()> died_;
  std::optional<std::chrono::milliseconds> answerWatch_;
  runloop::SourceRef answerTimer_;
  // The ping's proxy (it holds the pending ping) and the owner it asks.
  std::unique_ptr<sdbus::IProxy> pingProxy_;
  std::string pinged_;
  bool pingPending_ = false;
  // The protocol check's proxy (it holds the pending question), the owner it asks, and its
  // answer until the next check takes it: whether the owner speaks the protocol, or why it
  // could not tell.
  std::unique_ptr<sdbus::IProxy> checkProxy_;
  std::string checked_;
  bool checkPending_ = false;
  std::optional<bool> checkedSpeaks_;
  std::optional<std::string> checkFailure_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  // sdbus::Slot: the match stays while it is held.
  using BusSlot = std::unique_ptr<void, std::function<void(void*)>>;
  BusSlot ownerMatch_;
  BusSlot notificationMatch_;
  BusSlot accountMatch_;
};

}  // namespace prefpane
