#pragma once
// A test's own bus connection driven by hand, and a wait until the bus has forgotten a
// connection (after which nobody can ask the bus for its user). Each wait is bounded by
// the test's patience (testing/Patience.h): a hang guard only, nothing here measures time.

#include <poll.h>

#include <chrono>
#include <functional>
#include <string>

#include <sdbus-c++/sdbus-c++.h>

#include "testing/Patience.h"

namespace ipc::testing {

// Processes `connection` until `done` holds; false when the guard ran out first.
inline bool driveUntil(sdbus::IConnection& connection, const std::function<bool()>& done) {
  for (auto until = std::chrono::steady_clock::now() + corv::testing::patience();
       std::chrono::steady_clock::now() < until;) {
    if (done()) return true;
    const auto poll = connection.getEventLoopPollData();
    pollfd ready{poll.fd, short(poll.events), 0};
    ::poll(&ready, 1, 10);
    while (connection.processPendingRequest()) {
    }
  }
  return done();
}

// Returns once the bus at `address` no longer knows the connection `name`; false when the
// guard ran out first.
inline bool waitUntilTheBusForgets(const std::string& address, const std::string& name) {
  auto connection = sdbus::createSessionBusConnectionWithAddress(address);
  auto bus = sdbus::createProxy(*connection, "org.freedesktop.DBus", "/org/freedesktop/DBus");
  for (auto until = std::chrono::steady_clock::now() + corv::testing::patience();
       std::chrono::steady_clock::now() < until;) {
    bool known = false;
    bus->callMethod("NameHasOwner").onInterface("org.freedesktop.DBus").withArguments(name).storeResultsTo(known);
    if (!known) return true;
  }
  return false;
}

}  // namespace ipc::testing
