#pragma once
// The account backend of a system without the account service: every request is answered
// at once, as the service answers when it cannot be reached, so the settings window never
// waits for a reply that does not come. Sign-in and account requests fail with 600
// "Network Failure"; backup and subscription requests fail as after a failed token check;
// signing out succeeds (it only clears the cache). The reply payloads are those of the
// account front: {"succeeded", "info" with "trigger" and the failure's keys, "error"}.

#include <optional>
#include <string>

#include "Mac/Daemon/app/Neighbours.h"

namespace agent {

class UnavailableAccountBackend : public AccountBackend {
 public:
  static constexpr std::int64_t kNetworkFailureCode = 600;
  static constexpr const char* kNetworkFailure = "Network Failure";

  void request(const std::string& operation, const plist::Array& arguments, const std::string& requestId,
               Reply reply) override;
  void validateLoggedInSession(Reply reply) override;
  void getLoggedInUserInfo(Reply reply) override;
  void signOutFromLoggedInSession(Reply reply) override;

  // The reply to a request of `operation` with its arguments in order; none for an
  // operation the account front does not know.
  static std::optional<plist::Dictionary> replyFor(const std::string& operation, const plist::Array& arguments);
  // The trigger of a store request's reason code.
  static const char* storeTrigger(std::uint64_t reason);
};

}  // namespace agent
