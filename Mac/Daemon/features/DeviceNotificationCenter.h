#pragma once
// The agent's in-process notifications about device objects ("...device.connected",
// "...device.removed", ...): observers are called at once, on the posting (main) thread,
// in the order they registered. The agent's feature services hold the one centre of the
// agent (QBFeatureServices::deviceNotifications()); the device objects post to the centre
// of the services they were handed, and the rooms that follow them are handed it.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/plist/Value.h"

class QBDravikDevice;

inline constexpr const char* kDeviceConnectedNotification = "com.corvane.manager.daemon.device.connected";
inline constexpr const char* kDeviceDisconnectedNotification = "com.corvane.manager.daemon.device.disconnected";
inline constexpr const char* kDeviceRemovedNotification = "com.corvane.manager.daemon.device.removed";
inline constexpr const char* kProfileRemovedNotification = "com.corvane.manager.daemon.profile.removed";
inline constexpr const char* kStartUsingFeatureNotification = "com.corvane.manager.daemon.start.using.feature";

class DeviceNotificationCenter {
 public:
  using Handler = std::function<void(const std::string& name, QBDravikDevice* object, const plist::Dictionary& userInfo)>;
  using ObserverId = std::uint64_t;

  ObserverId addObserver(const std::string& name, Handler handler);
  void removeObserver(ObserverId id);
  void post(const std::string& name, QBDravikDevice* object, const plist::Dictionary& userInfo);

 private:
  std::mutex mutex_;
  ObserverId next_ = 1;
  std::map<ObserverId, std::pair<std::string, Handler>> observers_;
};
