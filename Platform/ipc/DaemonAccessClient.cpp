/*
 * Turns each agent method into one request and one reply over a private bus connection. The typed
 * methods differ only in the two callbacks they hand to call(): one appends the arguments, the
 * other takes the results off the reply. Messages are read and written strictly in sequence, so
 * both callbacks must follow the order and types of the method's D-Bus signature.
 */
#include "Platform/ipc/DaemonAccessClient.h"

#include <sdbus-c++/sdbus-c++.h>

#include "Platform/ipc/MethodServer.h"
#include "Platform/ipc/UserInfoCodec.h"

namespace ipc {

// The proxy is built on *connection_, so the connection must exist first and outlive it; the
// header's member order ensures both.
DaemonAccessClient::DaemonAccessClient(std::string address, std::chrono::milliseconds timeout)
    : connection_(address.empty() ? sdbus::createSessionBusConnection()
                                  : sdbus::createSessionBusConnectionWithAddress(address)),
      proxy_(sdbus::createProxy(*connection_, kBusName, kObjectPath)),
      timeout_(timeout) {}

// Defined here because the header only forward-declares the sdbus types, and unique_ptr needs them
// complete to delete them.
DaemonAccessClient::~DaemonAccessClient() = default;

void DaemonAccessClient::call(const std::string& interface, const std::string& method,
                              const std::function<void(sdbus::Message&)>& write,
                              const std::function<void(sdbus::Message&)>& read) {
  // An empty callback means no arguments, or no results to take.
  auto message = proxy_->createMethodCall(interface, method);
  if (write) write(message);
  // The count goes over in microseconds: the default 30 seconds becomes 30000000.
  auto reply = proxy_->callMethod(message, std::chrono::duration_cast<std::chrono::microseconds>(timeout_).count());
  if (read) read(reply);
}

std::vector<plist::Dictionary> DaemonAccessClient::readDictionaries(sdbus::Message& message) {
  std::vector<plist::Dictionary> out;
  message.enterContainer("a{sv}");
  for (;;) {
    std::string type, contents;
    message.peekType(type, contents);
    // An empty type marks the end of the array. With two dictionaries the loop peeks three times
    // and reads twice; an empty array gives an empty vector.
    if (type.empty() || type[0] == '\0') break;
    out.push_back(UserInfoCodec::read(message));
  }
  message.exitContainer();
  return out;
}

plist::Dictionary DaemonAccessClient::readDictionary(sdbus::Message& message) { return UserInfoCodec::read(message); }

std::optional<plist::Dictionary> DaemonAccessClient::readOptionalDictionary(sdbus::Message& message) {
  bool present = false;
  message >> present;
  // The dictionary follows the flag on the wire even when the flag is false, so it is read either
  // way and then dropped.
  auto value = UserInfoCodec::read(message);
  return present ? std::optional(std::move(value)) : std::nullopt;
}

std::optional<std::string> DaemonAccessClient::readOptionalString(sdbus::Message& message) {
  bool present = false;
  std::string value;
  message >> present >> value;
  return present ? std::optional(std::move(value)) : std::nullopt;
}

std::vector<plist::Dictionary> DaemonAccessClient::getDeviceInfoList() {
  std::vector<plist::Dictionary> out;
  call(kInterface, "getDeviceInfoList", {}, [&](sdbus::Message& m) { out = readDictionaries(m); });
  return out;
}

std::optional<plist::Dictionary> DaemonAccessClient::getDeviceInfoByPid(std::uint32_t pid) {
  std::optional<plist::Dictionary> out;
  call(kInterface, "getDeviceInfoByPid", [&](sdbus::Message& m) { m << pid; },
       [&](sdbus::Message& m) { out = readOptionalDictionary(m); });
  return out;
}

plist::Dictionary DaemonAccessClient::getDeviceSettingsUnitId(std::uint32_t pid, std::uint32_t unitId) {
  plist::Dictionary out;
  call(kInterface, "getDeviceSettingsUnitId", [&](sdbus::Message& m) { m << pid << unitId; },
       [&](sdbus::Message& m) { out = readDictionary(m); });
  return out;
}

void DaemonAccessClient::setDeviceSettingsUnitIdSettings(std::uint32_t pid, std::uint32_t unitId,
                                                         const plist::Dictionary& settings) {
  call(kInterface, "setDeviceSettingsUnitIdSettings",
       [&](sdbus::Message& m) {
         // Same order as the getter's arguments, with the settings last.
         m << pid << unitId;
         writeDictionary(m, settings);
       },
       {});
}

plist::Dictionary DaemonAccessClient::getDefaultDeviceSettings(std::uint32_t pid) {
  plist::Dictionary out;
  call(kInterface, "getDefaultDeviceSettings", [&](sdbus::Message& m) { m << pid; },
       [&](sdbus::Message& m) { out = readDictionary(m); });
  return out;
}

std::string DaemonAccessClient::getDaemonVersion() {
  std::string out;
  call(kInterface, "getDaemonVersion", {}, [&](sdbus::Message& m) { m >> out; });
  return out;
}

}  // namespace ipc
