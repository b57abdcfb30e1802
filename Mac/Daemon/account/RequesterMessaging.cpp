/*
 * Forwards to another notification centre, except that post turns an account message into a
 * directed postTo, its destination looked up from the request id in userInfo.
 */
#include "Mac/Daemon/account/RequesterMessaging.h"

#include "Mac/Daemon/Utils/AgentLog.h"
#include "Mac/Common/OtherAdditions/AgentNotifications.h"
#include "Platform/ipc/LogText.h"

namespace agent {

RequesterMessaging::RequesterMessaging(ipc::NotificationCenter& agent, CallerOf callerOf)
    : agent_(agent), callerOf_(std::move(callerOf)) {}

void RequesterMessaging::post(const std::string& name, const std::string& object, const plist::Dictionary& userInfo) {
  if (name != kNotificationSSOMessaging) {
    agent_.post(name, object, userInfo);
    return;
  }
  const std::string request = userInfo.getString("request");
  const auto caller = callerOf_ ? callerOf_(request) : std::nullopt;
  // An unset lookup function is treated like an unknown request: the message is logged and
  // dropped, because passing it to post would show it to every observer.
  if (!caller || caller->empty()) {
    agentLog("QBSSOBackend", 1, "[SSO] %s message under %s dropped: no caller waits for it",
             ipc::quotedForLog(userInfo.getString("reason")).c_str(), ipc::quotedForLog(request).c_str());
    return;
  }
  agent_.postTo(*caller, name, object, userInfo);
}

void RequesterMessaging::postTo(const std::string& destination, const std::string& name, const std::string& object,
                                const plist::Dictionary& userInfo) {
  // The destination is already named, so no lookup by request id happens here, even for an account
  // message.
  agent_.postTo(destination, name, object, userInfo);
}

ipc::ObserverId RequesterMessaging::addObserver(const std::string& name, runloop::RunLoop& loop, Handler handler) {
  return agent_.addObserver(name, loop, std::move(handler));
}

void RequesterMessaging::removeObserver(ipc::ObserverId id) { agent_.removeObserver(id); }

}  // namespace agent
