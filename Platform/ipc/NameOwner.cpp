/*
 * Finds a bus name's owner and that owner's user, in two steps: the name gives the unique name,
 * and the unique name gives the user. One function blocks for both answers, the other chains
 * callbacks.
 */
#include "Platform/ipc/NameOwner.h"

#include <sdbus-c++/sdbus-c++.h>

#include "Platform/ipc/SenderCheck.h"

namespace ipc {

namespace {
constexpr const char* kBusName = "org.freedesktop.DBus";
constexpr const char* kBusPath = "/org/freedesktop/DBus";
}  // namespace

std::optional<NameOwner> ownerOfName(sdbus::IConnection& connection, const std::string& name) {
  auto bus = sdbus::createProxy(connection, kBusName, kBusPath);
  NameOwner owner{};
  try {
    bus->callMethod("GetNameOwner").onInterface(kBusName).withArguments(name).storeResultsTo(owner.uniqueName);
  } catch (const sdbus::Error& e) {
    // Having no owner is an ordinary result; other errors go to the caller.
    if (e.getName() == "org.freedesktop.DBus.Error.NameHasNoOwner") return std::nullopt;
    throw;
  }
  std::uint32_t uid = 0;
  // Asks about the unique name, as the well-known one could change hands between the calls.
  bus->callMethod("GetConnectionUnixUser").onInterface(kBusName).withArguments(owner.uniqueName).storeResultsTo(uid);
  owner.uid = static_cast<uid_t>(uid);
  return owner;
}

void lookUpOwnerOfName(sdbus::IProxy& busProxy, SenderCheck& check, const std::string& name,
                       std::chrono::microseconds timeout, NameOwnerFound done) {
  busProxy.callMethodAsync("GetNameOwner")
      .onInterface(kBusName)
      .withTimeout(timeout)
      .withArguments(name)
      .uponReplyInvoke([&check, done](const sdbus::Error* error, const std::string& owner) {
        if (error) return done(error, std::string(), std::nullopt);
        check.lookUp(owner, [done, owner](std::optional<SenderCredentials> credentials) {
          done(nullptr, owner, credentials ? std::optional<uid_t>(credentials->uid) : std::nullopt);
        });
      });
}

}  // namespace ipc
