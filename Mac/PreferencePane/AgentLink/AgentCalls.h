#pragma once
// What a proxy of the agent needs of its bus: calls to the owner it was made for, and
// whether that owner still holds the agent's name.
//
// AgentBus is the loop's full bus; DBusAgentCallsForThread serves one other thread.

#include <chrono>
#include <functional>
#include <string>

namespace sdbus {
class Message;
}

namespace prefpane {

class AgentCalls {
 public:
  using Writer = std::function<void(sdbus::Message&)>;
  using Reader = std::function<void(sdbus::Message&)>;

  virtual ~AgentCalls() = default;

  // Whether `owner` still holds the agent's name.
  virtual bool isCurrentOwner(const std::string& owner) const = 0;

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
};

}  // namespace prefpane
