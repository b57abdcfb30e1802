#pragma once
// The window link's calls for one thread other than the loop's (the popup's list
// computations): a connection of their own on the link's bus, opened at the first call on
// the thread that uses them, and the link's time-out. They do not follow the agent's name:
// every owner counts as current, and a call to one that is gone fails as any call does.
// One thread at a time only.

#include <chrono>
#include <memory>
#include <string>

#include "Mac/PreferencePane/AgentLink/AgentCalls.h"

namespace sdbus {
class IConnection;
}

namespace prefpane {

class DBusAgentCallsForThread final : public AgentCalls {
 public:
  // `address` empty: the session bus.
  DBusAgentCallsForThread(std::string address, std::chrono::milliseconds timeout);
  ~DBusAgentCallsForThread() override;

  bool isCurrentOwner(const std::string& /*owner*/) const override { return true; }
  void call(const std::string& owner, const std::string& interface, const std::string& method, const Writer& write,
            const Reader& read, bool oneway) override;
  void callWithin(const std::string& owner, const std::string& interface, const std::string& method,
                  const Writer& write, const Reader& read, std::chrono::milliseconds bound) override;

 private:
  // Throws sdbus::Error when the bus cannot be reached.
  sdbus::IConnection& connection();

  const std::string address_;
  const std::chrono::milliseconds timeout_;
  std::unique_ptr<sdbus::IConnection> connection_;
};

}  // namespace prefpane
