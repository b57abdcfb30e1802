#pragma once
// What the device objects ask of the application plug-in host (the plug-in manager):
// which plug-in serves an application, its manifest values and task names, and the
// button and foreground events it forwards to a connected plug-in. The agent's
// composition hands its host to the device objects as a wire of theirs
// (DeviceObjectWiring). This class itself is a host without plug-ins: no application has
// one.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/plist/Value.h"

class IVaridivo;

class QBPluginHost {
 public:
  struct PluginInfo {
    std::string friendlyName;
    std::string guid;
    bool whitelisted = false;
    bool native = false;
  };

  virtual ~QBPluginHost() = default;


  virtual std::optional<PluginInfo> HasPluginWithExecutablePath(const std::string& /*path*/) { return std::nullopt; }
  virtual bool HasRegisteredPluginWithExecutablePath(const std::string& /*path*/) { return false; }
  virtual int GetProfileApplicationPathCount(const std::string& /*guid*/) { return 0; }
  // The application path and name of a profile index; none when there is none.
  struct ProfileInfo {
    std::string applicationPath;
    std::string applicationName;
    std::string label;
  };
  virtual std::optional<ProfileInfo> GetPluginProfileInfo(const std::string& /*guid*/, int /*index*/) {
    return std::nullopt;
  }
  virtual std::optional<std::int64_t> ManifestIntValue(const std::string& /*manifest*/, std::uint32_t /*modelId*/,
                                                       const std::string& /*guid*/,
                                                       const std::vector<std::string>& /*keyPath*/) {
    return std::nullopt;
  }
  virtual std::string TaskNameForTaskId(const std::string& /*guid*/, std::uint32_t /*modelId*/, int /*taskId*/) {
    return {};
  }
  // A thumbwheel step for the plug-in of the foreground application ("thumbwheel_turn_event").
  enum class GestureState : std::uint8_t { kUnknown = 0, kStart = 1, kContinue = 2, kStop = 3 };
  struct Event2150Info {
    GestureState state = GestureState::kUnknown;
    int delta = 0;
    bool ratchet = false;  // false: the host filters the delta
    int period = 0;        // ms
    int minimumSensitivity = 0;
    int maximumSensitivity = 0;
    int sensitivity = 0;
  };
  virtual void Feature2150Event(std::uint32_t /*modelId*/, std::uint32_t /*unitId*/, const std::string& /*taskName*/,
                                const Event2150Info& /*event*/) {}
  // A device with a thumbwheel disconnected: the host forgets its turns' state.
  virtual void DeviceDisconnected(std::uint32_t /*modelId*/, std::uint32_t /*unitId*/) {}
  // One dial event of a device: rotation state (0 inactive, 1 start, 2 progress, 3 stop),
  // free-wheel and ratchet amounts, proximity, touch (1 start, 3 lift), tap, press (1 start,
  // 3 long, 5 stop) and speed.
  struct VantorEventData {
    std::uint8_t rotate = 0;
    std::int32_t slot = 0;
    std::int32_t ratchet = 0;
    std::uint8_t proximity = 0;
    std::uint8_t touch = 0;
    std::uint8_t tap = 0;
    std::uint8_t press = 0;
    std::int32_t speed = 0;
    bool operator==(const VantorEventData&) const = default;
  };
  virtual void Feature4600Event(std::uint32_t /*modelId*/, std::uint32_t /*unitId*/, const VantorEventData& /*event*/) {}
  // Whether application profiles backed by plug-ins are on for some device.
  virtual void ProfilesEnabled(bool /*enabled*/) {}
  // Button event states: 0 inactive, 1 press, 2 repeat, 3 release.
  virtual void Feature1b04Event(std::uint32_t /*modelId*/, std::uint32_t /*unitId*/, int /*state*/,
                                const std::string& /*taskName*/) {}
  // Records whether a notice about an application's plug-in was shown.
  virtual void rememberPluginNotificationAlreadyPresentedFor(const std::string& /*applicationName*/,
                                                             const std::string& /*key*/, bool /*presented*/) {}
  // Requests the installation of plug-ins: {"modelId", "pluginGUID", "whitelisted"} each.
  virtual void installPlugins(const plist::Array& /*plugins*/) {}
  virtual void registerNativePluginIfNeeded(const std::string& /*applicationPath*/) {}
  // A profile of the application was removed: its native plug-in is no longer needed.
  virtual void unregisterPluginIfNeeded(const std::string& /*applicationPath*/) {}
  virtual void ApplicationDidGoToForeground(const std::string& /*path*/, std::uint32_t /*pid*/) {}
  // The host's on-screen overlay renderer; none before the host is initialised.
  virtual std::shared_ptr<IVaridivo> varidivo() { return nullptr; }
};
