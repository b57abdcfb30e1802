#pragma once
// What the agent application and its server call of the account room (one of the agent's
// neighbours, see app/Neighbours.h); the base answers "nothing there".

#include <functional>
#include <string>

#include "Platform/plist/Value.h"

namespace agent {

// The account backend. Each request stores `reply` and calls it once, from any thread,
// with the payload {"succeeded", "info", "error"}.
class AccountBackend {
 public:
  using Reply = std::function<void(const plist::Dictionary& payload)>;
  virtual ~AccountBackend() = default;
  virtual bool isUserLoggedIn() { return false; }
  virtual bool isVerified() { return false; }
  // `operation` names the backend operation; `arguments` its arguments in order. Secrets
  // arrive enciphered and are never logged.
  virtual void request(const std::string& /*operation*/, const plist::Array& /*arguments*/, const std::string&,
                       Reply) {}
  virtual void cancelOperation(const std::string&) {}
  virtual plist::Dictionary cachedAccountInfo() { return {}; }
  virtual bool didAutomaticallySignout() { return false; }
  virtual void setAutomaticallySignout(bool) {}
  virtual void validateLoggedInSession(Reply) {}
  virtual void getLoggedInUserInfo(Reply) {}
  virtual void signOutFromLoggedInSession(Reply) {}
};

}  // namespace agent
