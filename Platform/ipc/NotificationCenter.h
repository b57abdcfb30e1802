#pragma once
// Distributed notifications between the processes of one user.
//
// Implementations: DBusNotificationCenter (the session bus) and InProcessNotificationCenter
// (unit tests). Darwin-notify style names ride the same notifications (DarwinNotifyCenter).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "Platform/ipc/Notification.h"
#include "Platform/plist/Value.h"
#include "Platform/runloop/RunLoop.h"

namespace ipc {

using ObserverId = std::uint64_t;
inline constexpr ObserverId kNoObserver = 0;

class NotificationCenter {
 public:
  using Handler = std::function<void(const Notification&)>;

  virtual ~NotificationCenter() = default;

  // Posts to every observer of `name` in every process of this user, this one included.
  // Safe from any thread; returns before delivery. What has no wire form throws
  // std::invalid_argument: text that is not UTF-8 or holds NUL, a null value in the user
  // info, nesting deeper than kMaxUserInfoDepth, more than kMaxUserInfoBytes.
  virtual void post(const std::string& name, const std::string& object, const plist::Dictionary& userInfo) = 0;
  void post(const std::string& name) { post(name, {}, {}); }

  // Posts to the observers of one connection only, named by its unique bus name (":1.42"),
  // with the same checks as post. A centre without addressed delivery (an in-process one,
  // whose observers all live in this process) hands it to its observers of the name.
  virtual void postTo(const std::string& destination, const std::string& name, const std::string& object,
                      const plist::Dictionary& userInfo) {
    (void)destination;
    post(name, object, userInfo);
  }

  // Calls `handler` on `loop` for each notification named `name`, in the order they were
  // received. Safe from any thread; notifications posted after the call returns reach the
  // observer. The loop must outlive the observation.
  virtual ObserverId addObserver(const std::string& name, runloop::RunLoop& loop, Handler handler) = 0;

  // Ends an observation; once this has returned on the observer's loop thread, its
  // handler never runs again. Unknown ids are ignored.
  virtual void removeObserver(ObserverId id) = 0;
};

// Deepest nesting of containers a user info may hold on the wire (the user info itself is
// level 1). D-Bus allows 64 levels of containers in a message, and each level of a
// dictionary costs an array, a dict entry and a variant; the bus disconnects a sender of
// a deeper message, so deeper user infos are refused before they are sent.
inline constexpr int kMaxUserInfoDepth = 20;

// Largest user info, in bytes of its contents, that is sent. A bus disconnects a sender of
// a message above its limit (32 MiB unless its configuration says otherwise).
inline constexpr std::size_t kMaxUserInfoBytes = 16u << 20;

// Most values (dictionary entries and array elements, at every level) a received user info
// may hold: no user info within kMaxUserInfoBytes holds more. A message with more is
// dropped unread past this bound.
inline constexpr std::size_t kMaxUserInfoValues = 1u << 20;

}  // namespace ipc
