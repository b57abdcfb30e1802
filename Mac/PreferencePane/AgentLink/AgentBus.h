#pragma once
// What the agent link needs of the bus: find the agent by its registered name, tell
// whether the owner found still serves (and learn when it stops), call its methods and
// hear its device notifications. A link is the owner's unique name: calls go to that
// name only, so a new agent is reached through a new link, never by an old one.
//
// DBusAgentBus is the session bus; tests hand in a scripted one.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Platform/plist/Value.h"

namespace sdbus {
class Message;
}

namespace prefpane {

class AgentBus {
 public:
  using Writer = std::function<void(sdbus::Message&)>;
  using Reader = std::function<void(sdbus::Message&)>;

  virtual ~AgentBus() = default;

  // The bus's address, for the window's other connections to the agent to open on the same
  // bus; empty: the session bus of the environment.
  virtual std::string address() const = 0;

  // The unique name that owns the agent's name now, or nullopt when none does.
  // Throws when the bus cannot be asked.
  virtual std::optional<std::string> lookUpAgent() = 0;
  // Whether `owner`'s object offers the window's protocol (the new-software interface).
  virtual bool speaksProtocol(const std::string& owner) = 0;
  // Whether `owner` still holds the agent's name.
  virtual bool isCurrentOwner(const std::string& owner) const = 0;
  // `died` runs on the loop once `owner` has lost the name (replaces an earlier watch).
  virtual void watchOwner(const std::string& owner, std::function<void()> died) = 0;

  // A call to `owner`: waits for the answer (until the link's time-out), or with `oneway`
  // sends without asking for one. Throws std::exception for every failure.
  virtual void call(const std::string& owner, const std::string& interface, const std::string& method,
                    const Writer& write, const Reader& read, bool oneway) = 0;

  // A call that waits at most `bound` for its answer (whatever the link's time-out); throws
  // as call() does, also when the bound passes. A bus without bounds waits as call() does.
  virtual void callWithin(const std::string& owner, const std::string& interface, const std::string& method,
                          const Writer& write, const Reader& read, std::chrono::milliseconds /*bound*/) {
    call(owner, interface, method, write, read, false);
  }

  // Device notifications sent by `sender` only (replaces an earlier sender); each user
  // info reaches `handler` on the loop.
  virtual void listenToDeviceNotificationsFrom(const std::string& sender,
                                               std::function<void(const plist::Dictionary&)> handler) = 0;

  // The account messages ("com.corvane.manager.sso.messaging", whether broadcast or addressed
  // to this connection, and "com.corvane.manager.sso.event") sent by `sender` only (replaces
  // an earlier sender); each reaches `handler` with its name and user info on the loop. A
  // bus that carries no account messages keeps the default, which hears none.
  using AccountHandler = std::function<void(const std::string& name, const plist::Dictionary& userInfo)>;
  virtual void listenToAccountNotificationsFrom(const std::string& /*sender*/, AccountHandler /*handler*/) {}
};

}  // namespace prefpane
