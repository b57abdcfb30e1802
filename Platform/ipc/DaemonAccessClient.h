#pragma once
// The client side of the agent's settings interface on the session bus: what the settings
// window and the tools call. Calls block the calling thread until the agent answers (or
// the time-out passes: sdbus::Error); the client owns its own connection, so it may be
// used from any one thread at a time.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/plist/Value.h"

namespace sdbus {
class IConnection;
class IProxy;
class Message;
}  // namespace sdbus

namespace ipc {

class DaemonAccessClient {
 public:
  static constexpr const char* kBusName = "com.corvane.manager.Daemon";
  static constexpr const char* kObjectPath = "/com/corvane/manager/Daemon";
  static constexpr const char* kInterface = "com.corvane.manager.DaemonAccess3";
  static constexpr const char* kNewSoftwareInterface = "com.corvane.manager.DaemonAccess3NewSoftware";

  // `address` empty: the session bus. Throws sdbus::Error when it cannot be reached.
  explicit DaemonAccessClient(std::string address = {},
                              std::chrono::milliseconds timeout = std::chrono::seconds(30));
  ~DaemonAccessClient();

  std::vector<plist::Dictionary> getDeviceInfoList();
  std::optional<plist::Dictionary> getDeviceInfoByPid(std::uint32_t pid);
  plist::Dictionary getDeviceSettingsUnitId(std::uint32_t pid, std::uint32_t unitId);
  void setDeviceSettingsUnitIdSettings(std::uint32_t pid, std::uint32_t unitId, const plist::Dictionary& settings);
  plist::Dictionary getDefaultDeviceSettings(std::uint32_t pid);
  std::string getDaemonVersion();

  // Any method of either interface: `write` appends the arguments, `read` takes the results.
  void call(const std::string& interface, const std::string& method,
            const std::function<void(sdbus::Message&)>& write, const std::function<void(sdbus::Message&)>& read);

  // Result readers for `read`.
  static std::vector<plist::Dictionary> readDictionaries(sdbus::Message& message);  // aa{sv}
  static plist::Dictionary readDictionary(sdbus::Message& message);                 // a{sv}
  static std::optional<plist::Dictionary> readOptionalDictionary(sdbus::Message& message);  // ba{sv}
  static std::optional<std::string> readOptionalString(sdbus::Message& message);          // bs

 private:
  std::unique_ptr<sdbus::IConnection> connection_;
  std::unique_ptr<sdbus::IProxy> proxy_;
  std::chrono::milliseconds timeout_;
};

}  // namespace ipc
