/*
 * Sends one method call and, unless it is one-way, hands the reply to the reader before returning,
 * so both callbacks may capture the caller's locals by reference.
 */
#include "Mac/PreferencePane/AgentLink/DBusAgentCall.h"

#include <sdbus-c++/sdbus-c++.h>

#include "Platform/ipc/DaemonAccessClient.h"

namespace prefpane {

std::unique_ptr<sdbus::IConnection> openAgentBusConnection(const std::string& address) {
  return address.empty() ? sdbus::createSessionBusConnection() : sdbus::createSessionBusConnectionWithAddress(address);
}

void callAgentOn(sdbus::IConnection& connection, const std::string& owner, const std::string& interface,
                 const std::string& method, const AgentCalls::Writer& write, const AgentCalls::Reader& read,
                 bool oneway, std::chrono::milliseconds timeout) {
  auto proxy = sdbus::createProxy(connection, owner, ipc::DaemonAccessClient::kObjectPath);
  auto message = proxy->createMethodCall(interface, method);
  if (write) write(message);
  if (oneway) message.dontExpectReply();
  // sd-bus counts the time-out in microseconds: 5000 ms becomes 5,000,000.
  auto reply = proxy->callMethod(message, std::chrono::duration_cast<std::chrono::microseconds>(timeout).count());
  // A one-way call has no reply body to read, so a reader is skipped even when one is given.
  if (!oneway && read) read(reply);
}

}  // namespace prefpane
