// The agent link's account requests: the request id is the last argument of each, and the
// answer comes back as an account message, so nothing here waits for the agent.

#include <sdbus-c++/sdbus-c++.h>

#include "Mac/PreferencePane/AgentLink/QBDaemonProxy.h"
#include "Platform/ipc/DaemonAccessClient.h"

namespace prefpane {

namespace {
constexpr const char* kAccess = ipc::DaemonAccessClient::kInterface;
}  // namespace

// Sends one-way and with no reader, so true means only that the message was handed over without an
// exception, not that the agent carried it out. False means that sending threw and invoke logged
// it.
bool QBDaemonProxy::accountRequest(const char* method, const AgentCalls::Writer& write) {
  return invoke(kAccess, method, write, {}, true);
}

bool QBDaemonProxy::SSOValidateLogin(const std::string& request) {
  return accountRequest("SSOValidateLogin", [&](sdbus::Message& m) { m << request; });
}

bool QBDaemonProxy::SSOGetInfo(const std::string& request) {
  return accountRequest("SSOGetInfo", [&](sdbus::Message& m) { m << request; });
}

// The request id goes first here and the flag after it, so the body is a string and then a boolean
// (sb). The order is part of the wire format.
bool QBDaemonProxy::SSOSignOutManualAction(const std::string& request, bool manual) {
  return accountRequest("SSOSignOutManualAction", [&](sdbus::Message& m) { m << request << manual; });
}

bool QBDaemonProxy::SSOResend(const std::string& request) {
  return accountRequest("SSOResend", [&](sdbus::Message& m) { m << request; });
}

bool QBDaemonProxy::SSOListBackUps(const std::string& request) {
  return accountRequest("SSOListBackUps", [&](sdbus::Message& m) { m << request; });
}

// Both arguments are strings, so swapping them would still give the signature ss and no type check
// would notice.
bool QBDaemonProxy::SSODeleteBackUpAtPathWithRequest(const std::string& path, const std::string& request) {
  return accountRequest("SSODeleteBackUpAtPathWithRequest", [&](sdbus::Message& m) { m << path << request; });
}

// The body is uuss: two unsigned 32-bit numbers, then the path, then the request id.
bool QBDaemonProxy::SSORestoreBackUpForDeviceSerialPathRequest(std::uint32_t pid, std::uint32_t unitId,
                                                               const std::string& path, const std::string& request) {
  return accountRequest("SSORestoreBackUpForDeviceSerialPathRequest",
                        [&](sdbus::Message& m) { m << pid << unitId << path << request; });
}

bool QBDaemonProxy::SSOStoreBackUpForDeviceSerialReasonRequest(std::uint32_t pid, std::uint32_t unitId,
                                                               std::uint32_t reason, const std::string& request) {
  return accountRequest("SSOStoreBackUpForDeviceSerialReasonRequest",
                        [&](sdbus::Message& m) { m << pid << unitId << reason << request; });
}

// The flag has to be written as a bool: that gives uubs, while an integer in its place would give
// uuus, the signature of the store request above.
bool QBDaemonProxy::SSOSettingsChangedForDeviceSerialResetRequest(std::uint32_t pid, std::uint32_t unitId, bool reset,
                                                                  const std::string& request) {
  return accountRequest("SSOSettingsChangedForDeviceSerialResetRequest",
                        [&](sdbus::Message& m) { m << pid << unitId << reset << request; });
}

// All four arguments are strings (ssss), so only their order tells them apart on the wire.
bool QBDaemonProxy::SSOSignInWithWebSSOCodeVerifierChallangeRequest(const std::string& code,
                                                                    const std::string& verifier,
                                                                    const std::string& challenge,
                                                                    const std::string& request) {
  return accountRequest("SSOSignInWithWebSSOCodeVerifierChallangeRequest",
                        [&](sdbus::Message& m) { m << code << verifier << challenge << request; });
}

// The result of sending is dropped: a cancel that could not be sent shows only in the log.
void QBDaemonProxy::SSORequestCancelOperation(const std::string& request) {
  accountRequest("SSORequestCancelOperation", [&](sdbus::Message& m) { m << request; });
}

// Unlike the requests above, this one waits for the reply, and a failed call gives false just as
// an answer of false does.
bool QBDaemonProxy::SSOIsUserLoggedIn() { return boolResult("SSOIsUserLoggedIn"); }

// Waits as well; an empty dictionary may be the agent's answer or the sign of a failed call.
plist::Dictionary QBDaemonProxy::SSOCachedAccountInfo() { return dictionaryResult("SSOCachedAccountInfo"); }

// Carries no request id and goes out one-way, so a failure is logged but not reported to the
// caller.
void QBDaemonProxy::setAutomaticallySignout(bool on) {
  invoke(kAccess, "setAutomaticallySignout", [&](sdbus::Message& m) { m << on; }, {}, true);
}

void QBDaemonProxy::resetNotificationEntryForKey(const std::string& key) {
  invoke(kAccess, "resetNotificationEntryForKey", [&](sdbus::Message& m) { m << key; }, {}, true);
}

}  // namespace prefpane
