#pragma once
// What the agent link needs of the bus: find the agent by its registered name, tell
// whether the owner found still serves (and learn when it stops), call its methods and
// hear its device notifications. A link is the owner's unique name: calls go to that
// name only, so a new agent is reached through a new link, never by an old one.
//
// DBusAgentBus is the session bus; tests hand in a scripted one.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Mac/PreferencePane/AgentLink/AgentCalls.h"
#include "Platform/plist/Value.h"

namespace prefpane {

class AgentBus : public AgentCalls {
 public:
  // The unique name that owns the agent's name now, or nullopt when none does.
  // Throws when the bus cannot be asked.
  virtual std::optional<std::string> lookUpAgent() = 0;
  // Whether `owner`'s object offers the window's protocol (the new-software interface).
  // kAsked: the answer is not in yet; the owner was asked without waiting, and its watch
  // runs once the answer is in (the next check gives it) or once it stops answering. Throws
  // when the owner could not tell.
  enum class Protocol { kSpoken, kNotSpoken, kAsked };
  virtual Protocol checkProtocol(const std::string& owner) = 0;
  // `lookAgain` runs on the loop once `owner` has lost the name, has stopped answering (a
  // call to it found no answer within its time-out) or, silent, answers again, whichever
  // comes first; once (replaces an earlier watch). An owner that stopped answering is no
  // longer the current owner, and the protocol check fails at once without waiting on it,
  // until it answers again.
  virtual void watchOwner(const std::string& owner, std::function<void()> lookAgain) = 0;

  // Calls on the same bus with the same time-out for one thread other than the loop's,
  // over a connection of their own (they follow no owner and hear no notifications); null:
  // this bus offers none.
  virtual std::unique_ptr<AgentCalls> callsForAnotherThread() const { return nullptr; }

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
