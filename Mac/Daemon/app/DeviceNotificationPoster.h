#pragma once
// The agent's notification centre as QBDaemonAPI posts through it: the device notification
// ("com.corvane.manager.daemon.device_notification") leaves from the connection that owns
// the agent's bus name, so the settings window can take it from that owner alone (a match
// rule on the owner's unique name); every other notification, and every observation, goes
// to the centre underneath. Posts from other threads are sent on the connection's loop.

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
  // `afterSend` runs after each signal sent (the connection's driver refresh).
  DeviceNotificationPoster(ipc::NotificationCenter& inner, sdbus::IConnection& owner, runloop::RunLoop& loop,
                           std::function<void()> afterSend);
  ~DeviceNotificationPoster() override;

  void post(const std::string& name, const std::string& object, const plist::Dictionary& userInfo) override;
  using NotificationCenter::post;
  ipc::ObserverId addObserver(const std::string& name, runloop::RunLoop& loop, Handler handler) override;
  void removeObserver(ipc::ObserverId id) override;

 private:
  void emit(const std::string& name, const std::string& object, const plist::Dictionary& userInfo);

  ipc::NotificationCenter& inner_;
  runloop::RunLoop& loop_;
  std::function<void()> afterSend_;
  std::unique_ptr<sdbus::IObject> emitter_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace agent
