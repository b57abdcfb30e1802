#pragma once
// The notification centre of the restore import filter: an account message it posts under a
// request id ("com.corvane.manager.sso.messaging", such as "extraTime") goes to the
// connection that made the request alone, as the request's reply does; with no such
// connection waiting it goes to no one. Every other notification, and every observation,
// is the agent's centre's.

#include <functional>
#include <optional>
#include <string>

#include "Platform/ipc/NotificationCenter.h"

namespace agent {

class RequesterMessaging final : public ipc::NotificationCenter {
 public:
  // The unique bus name of the connection waiting for the request's reply.
  using CallerOf = std::function<std::optional<std::string>(const std::string& requestId)>;
  RequesterMessaging(ipc::NotificationCenter& agent, CallerOf callerOf);

  void post(const std::string& name, const std::string& object, const plist::Dictionary& userInfo) override;
  using ipc::NotificationCenter::post;
  void postTo(const std::string& destination, const std::string& name, const std::string& object,
              const plist::Dictionary& userInfo) override;
  ipc::ObserverId addObserver(const std::string& name, runloop::RunLoop& loop, Handler handler) override;
  void removeObserver(ipc::ObserverId id) override;

 private:
  ipc::NotificationCenter& agent_;
  CallerOf callerOf_;
};

}  // namespace agent
