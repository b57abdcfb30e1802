#pragma once
// One call of the agent's protocol on an sd-bus connection, to the owner's unique name and
// the agent's object: the window's bus and the connections for other threads send alike.

#include <chrono>
#include <memory>
#include <string>

#include "Mac/PreferencePane/AgentLink/AgentCalls.h"

namespace sdbus {
class IConnection;
}

namespace prefpane {

// A connection to the bus at `address` (empty: the environment's session bus); throws
// sdbus::Error when it cannot be reached.
std::unique_ptr<sdbus::IConnection> openAgentBusConnection(const std::string& address);

// Waits at most `timeout` for the answer unless `oneway`; throws sdbus::Error for every failure.
void callAgentOn(sdbus::IConnection& connection, const std::string& owner, const std::string& interface,
                 const std::string& method, const AgentCalls::Writer& write, const AgentCalls::Reader& read,
                 bool oneway, std::chrono::milliseconds timeout);

}  // namespace prefpane
