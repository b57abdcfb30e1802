#pragma once
// Where distributed notifications travel on the bus.

namespace ipc::bus {

inline constexpr const char* kInterface = "com.corvane.DistributedNotification";
inline constexpr const char* kSignal = "Posted";  // (s name, s object, a{sv} userInfo)
inline constexpr const char* kPath = "/com/corvane/DistributedNotifications";

}  // namespace ipc::bus
