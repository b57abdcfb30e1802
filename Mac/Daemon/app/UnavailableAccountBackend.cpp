/*
 * Answers account requests from a fixed table. The general request and the three direct calls get
 * their payload from replyFor, which finds the operation by name and adds the info keys that its
 * kind of failure calls for. The reply runs inside the call, before it returns, so a caller must
 * be ready for it by then. An empty reply is skipped.
 */
#include "Mac/Daemon/app/UnavailableAccountBackend.h"

#include "Mac/Daemon/Utils/AgentLog.h"
#include "Platform/ipc/LogText.h"

namespace agent {

namespace {

// What a failed reply's info holds besides "trigger".
enum class Failure {
  kResultCode,       // "error_code" 600, "error_msg" "Network Failure"
  kDevice,           // "model_id", "unit_id" (a failed token check)
  kDeviceAndResult,  // both
  kTriggerOnly,
};

struct Operation {
  const char* name;     // the operation the settings server hands on
  const char* trigger;  // nullptr: the store reason's trigger
  Failure failure;
  bool succeeds;  // answered as done (sign-out never fails; a session check counts 600 as valid)
};

// The name asked for and the trigger reported can differ: both social sign-ins report
// "signInWithSocial", and "deleteBackUpAtPath" reports "deleteBackupAtPath" with a small u. Names
// must stay unique, because the first match wins.
constexpr Operation kOperations[] = {
    {"signUpWithEmail", "signUpWithEmail", Failure::kResultCode, false},
    {"signInWithEmail", "signInWithEmail", Failure::kResultCode, false},
    {"signInWithWebSSO", "signInWithWebSSO", Failure::kResultCode, false},
    {"signInWithFacebook", "signInWithSocial", Failure::kResultCode, false},
    {"signInWithGoogle", "signInWithSocial", Failure::kResultCode, false},
    {"getInfo", "getInfo", Failure::kResultCode, false},
    {"validateLoggedInSession", "validateLoggedInSession", Failure::kResultCode, true},
    {"forgotPassword", "forgotPassword", Failure::kTriggerOnly, false},
    {"resend", "resend", Failure::kTriggerOnly, false},
    {"signOut", "signOut", Failure::kTriggerOnly, true},
    {"settingsChangedForDevice", "settingsChangedForDevice", Failure::kDevice, false},
    {"storeBackUpForDevice", nullptr, Failure::kDevice, false},
    {"listBackUpsForRequest", "listBackUpsForRequest", Failure::kTriggerOnly, false},
    {"deleteBackUpAtPath", "deleteBackupAtPath", Failure::kTriggerOnly, false},
    {"restoreBackUpForDevice", "restoreBackupForDevice", Failure::kDeviceAndResult, false},
    {"subscribeToEmailNotifications", "subscribeToEmailNotifications", Failure::kTriggerOnly, false},
    {"emailSubscriptionStatus", "emailSubscriptionStatus", Failure::kResultCode, false},
};

// Store reason codes and their triggers; 0 and every code above 5 back up by hand.
struct StoreReason {
  std::uint64_t reason;
  const char* trigger;
};
constexpr StoreReason kStoreReasons[] = {
    {1, "accountVerification"}, {2, "timeOut"}, {3, "deviceSelector"}, {4, "userInterfaceBackupPage"},
    {5, "userInterfaceClosed"},
};

// A missing argument or one that is not an unsigned number reads as 0, so a store request without
// a third argument counts as a manual backup.
std::uint64_t unsignedArgument(const plist::Array& arguments, std::size_t index) {
  if (index >= arguments.size()) return 0;
  if (auto value = arguments[index].asUInt64()) return *value;
  return 0;
}

}  // namespace

// The result is a string literal: it stays valid and must not be freed.
const char* UnavailableAccountBackend::storeTrigger(std::uint64_t reason) {
  for (const StoreReason& entry : kStoreReasons)
    if (entry.reason == reason) return entry.trigger;
  return "manualBackup";
}

std::optional<plist::Dictionary> UnavailableAccountBackend::replyFor(const std::string& operation,
                                                                     const plist::Array& arguments) {
  for (const Operation& entry : kOperations) {
    if (operation != entry.name) continue;
    // The store request is the one entry without a trigger of its own. Its arguments 5, 9 and 2
    // give the trigger "timeOut" with model_id 5 and unit_id 9.
    plist::Dictionary info{{"trigger", entry.trigger ? entry.trigger : storeTrigger(unsignedArgument(arguments, 2))}};
    if (entry.failure == Failure::kDevice || entry.failure == Failure::kDeviceAndResult) {
      info.set("model_id", unsignedArgument(arguments, 0));
      info.set("unit_id", unsignedArgument(arguments, 1));
    }
    if (entry.failure == Failure::kResultCode || entry.failure == Failure::kDeviceAndResult) {
      info.set("error_code", kNetworkFailureCode);
      info.set("error_msg", kNetworkFailure);
    }
    if (operation == "signOut") {
      info.set("clear_cache", true);
      // Signing out leaves here, before the "error" key is added, so its reply carries no error at
      // all.
      return plist::Dictionary{{"succeeded", true}, {"info", info}};
    }
    // A session check gets "succeeded" true together with the error text and code 600, so callers
    // have to read "succeeded" and not take the presence of "error" for a failure.
    return plist::Dictionary{{"succeeded", entry.succeeds}, {"info", info}, {"error", kNetworkFailure}};
  }
  return std::nullopt;
}

void UnavailableAccountBackend::request(const std::string& operation, const plist::Array& arguments,
                                        const std::string& requestId, Reply reply) {
  auto payload = replyFor(operation, arguments);
  if (!payload) {
    agentLog("QBSSOBackend", 0, "[SSO] unknown request %s (%s)", ipc::quotedForLog(operation).c_str(),
             ipc::quotedForLog(requestId).c_str());
    // An unknown operation still gets a failed reply, with its own name as the trigger, so the
    // caller is not left waiting.
    payload = plist::Dictionary{{"succeeded", false}, {"info", plist::Dictionary{{"trigger", operation}}},
                                {"error", kNetworkFailure}};
  }
  // The request id is the caller's text.
  agentLog("QBSSOBackend", 1, "[SSO] %s (%s): no account service in this system", ipc::quotedForLog(operation).c_str(),
           ipc::quotedForLog(requestId).c_str());
  if (reply) reply(*payload);
}

void UnavailableAccountBackend::validateLoggedInSession(Reply reply) {
  // The dereference relies on the name being in kOperations, as do the two calls below; renaming
  // or removing such an entry would leave an empty optional here.
  if (reply) reply(*replyFor("validateLoggedInSession", {}));
}

void UnavailableAccountBackend::getLoggedInUserInfo(Reply reply) {
  if (reply) reply(*replyFor("getInfo", {}));
}

void UnavailableAccountBackend::signOutFromLoggedInSession(Reply reply) {
  if (reply) reply(*replyFor("signOut", {}));
}

}  // namespace agent
