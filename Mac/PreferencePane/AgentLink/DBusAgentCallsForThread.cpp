/*
 * Both kinds of call go through connection(), which opens the bus on first use, and then to
 * callAgentOn; they differ only in how long they wait and whether they may be one-way.
 */
#include "Mac/PreferencePane/AgentLink/DBusAgentCallsForThread.h"

#include <sdbus-c++/sdbus-c++.h>

#include <algorithm>

#include "Mac/PreferencePane/AgentLink/DBusAgentCall.h"

namespace prefpane {

DBusAgentCallsForThread::DBusAgentCallsForThread(std::string address, std::chrono::milliseconds timeout)
    : address_(std::move(address)), timeout_(timeout) {}

DBusAgentCallsForThread::~DBusAgentCallsForThread() = default;

sdbus::IConnection& DBusAgentCallsForThread::connection() {
  // If opening throws, connection_ stays null and the next call tries again.
  if (!connection_) connection_ = openAgentBusConnection(address_);
  return *connection_;
}

void DBusAgentCallsForThread::call(const std::string& owner, const std::string& interface, const std::string& method,
                                   const Writer& write, const Reader& read, bool oneway) {
  callAgentOn(connection(), owner, interface, method, write, read, oneway, timeout_);
}

void DBusAgentCallsForThread::callWithin(const std::string& owner, const std::string& interface,
                                         const std::string& method, const Writer& write, const Reader& read,
                                         std::chrono::milliseconds bound) {
  // The bound can only shorten the wait: with a time-out of 5000 ms, a bound of 500 waits 500 and
  // one of 8000 waits 5000.
  callAgentOn(connection(), owner, interface, method, write, read, false, std::min(bound, timeout_));
}

}  // namespace prefpane
