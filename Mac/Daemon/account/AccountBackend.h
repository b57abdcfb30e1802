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
  // Runs `work` on the main loop once the account's stored secrets are read and taken up,
  // so that whether they sign a user in is known then (at once where it is; a locked
  // keyring defers it until the keyring is unlocked). Dropped where a sign-in or sign-out
  // decided the account first: the stored secrets no longer count then.
  virtual void whenSecretsRead(std::function<void()> work) { work(); }
};

}  // namespace agent
