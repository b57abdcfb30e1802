#pragma once
// The agent's notification centre as QBDaemonAPI and the application delegate post through
// it: every notification leaves from the connection that owns the agent's bus name, so the
// settings window can take the device notification
// ("com.corvane.manager.daemon.device_notification") from that owner alone (a match rule on
// the owner's unique name), and the agent's notifications reach everyone in the order the
// agent posted them (the notice of its stop before "stopped"). Observations go to the
// centre underneath. Posts from other threads are sent on the connection's loop.

#include <memory>
#include <string>

#include "Platform/ipc/NotificationCenter.h"
#include "Platform/runloop/RunLoop.h"

namespace sdbus {
class IConnection;
class IObject;
}  // namespace sdbus

namespace agent {

class DeviceNotificationPoster final : public ipc::NotificationCenter {
 public:
  // `afterSend` runs after each signal sent (re-arms the connection's driver).
  DeviceNotificationPoster(ipc::NotificationCenter& inner, sdbus::IConnection& owner, runloop::RunLoop& loop,
                           std::function<void()> afterSend);
  ~DeviceNotificationPoster() override;

  void post(const std::string& name, const std::string& object, const plist::Dictionary& userInfo) override;
  using NotificationCenter::post;
  void postTo(const std::string& destination, const std::string& name, const std::string& object,
              const plist::Dictionary& userInfo) override;
  ipc::ObserverId addObserver(const std::string& name, runloop::RunLoop& loop, Handler handler) override;
  void removeObserver(ipc::ObserverId id) override;

 private:
  // To every observer, or, with a destination, to that connection only.
  void emit(const std::string& name, const std::string& object, const plist::Dictionary& userInfo,
            const std::string& destination = {});

  ipc::NotificationCenter& inner_;
  runloop::RunLoop& loop_;
  std::function<void()> afterSend_;
  std::unique_ptr<sdbus::IObject> emitter_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace agent
