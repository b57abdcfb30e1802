#pragma once
// Distributed notifications over the D-Bus session bus.
//
// A notification is the signal com.corvane.DistributedNotification.Posted(s name,
// s object, a{sv} userInfo) on /com/corvane/DistributedNotifications (user info as in
// UserInfoCodec.h). Each observed name adds one match rule on arg0, so the bus sends a
// process only the names it observes (names with a quote or backslash share one rule
// without arg0). A notification is delivered only when its sender is a connection of this
// user (org.freedesktop.DBus.GetConnectionUnixUser and GetConnectionUnixProcessID, cached
// per unique name); a sender that left the bus before it could be asked counts as this
// user's only on a bus no other user can reach (BusReach.h). Others are dropped and logged,
// a line a minute per user with the count of its refused notifications (RefusalLog.h). A
// delivered notification carries the process that posted it when the bus told it. Notifications reach observers in the
// order the bus sent them.
//
// The connection lives on a thread of the center's own, driven by a run loop through
// sd-bus's poll data; nothing blocks the callers' loops beyond addObserver's one round
// trip to the bus daemon for a name not observed before.

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>

#include "Platform/ipc/NotificationCenter.h"
#include "Platform/ipc/ObserverRegistry.h"
#include "Platform/ipc/RefusalLog.h"
#include "Platform/ipc/SenderCheck.h"
#include "Platform/runloop/SerialQueue.h"

namespace ipc {

class DBusNotificationCenter final : public NotificationCenter {
 public:
  struct Options {
    std::string address;            // empty: the session bus (DBUS_SESSION_BUS_ADDRESS)
    uid_t acceptedUid;              // senders must run as this user (default: our effective uid)
    SenderCheckFactory senderCheck;  // empty: ask the bus
    std::function<void(const std::string&)> log;  // empty: standard error
    RefusalLog::Clock clock;                      // times the refusals' lines; empty: steady clock
    Options();
  };

  // Connects to the bus; throws std::runtime_error when it cannot be reached.
  DBusNotificationCenter();
  explicit DBusNotificationCenter(Options options);
  ~DBusNotificationCenter() override;

  void post(const std::string& name, const std::string& object, const plist::Dictionary& userInfo) override;
  using NotificationCenter::post;
  void postTo(const std::string& destination, const std::string& name, const std::string& object,
              const plist::Dictionary& userInfo) override;
  ObserverId addObserver(const std::string& name, runloop::RunLoop& loop, Handler handler) override;
  void removeObserver(ObserverId id) override;

  // This connection's unique bus name (":1.42").
  const std::string& uniqueName() const { return uniqueName_; }

 private:
  class Bus;

  Options options_;
  ObserverRegistry observers_;
  runloop::SerialQueue queue_{"corv-ipc-bus"};
  std::unique_ptr<Bus> bus_;  // created, used and destroyed on queue_
  std::string uniqueName_;
};

}  // namespace ipc
