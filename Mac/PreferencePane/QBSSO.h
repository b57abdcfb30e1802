#pragma once
// The window's account controller, in the least form the shell needs until the account
// pages arrive: it takes the web sign-in's redirect (keeping its "code" for the sign-in),
// reports the signed-out state, and answers backup requests with a failure. It never logs
// a redirect address or its query.

#include <functional>
#include <optional>
#include <string>

#include "Platform/plist/Value.h"

namespace prefpane {

class QBSSODelegate {
 public:
  virtual ~QBSSODelegate() = default;
  virtual void updateLoggedInUI(bool signedIn) = 0;
};

class QBSSO {
 public:
  using Response = std::function<void(bool success, const plist::Dictionary& result, const std::string& error)>;

  explicit QBSSO(QBSSODelegate* delegate) : delegate_(delegate) {}
  virtual ~QBSSO() = default;

  static const char* webSSORedirectURL();

  // Splits the redirect address's query into key=value pairs and keeps "code".
  virtual void handleWebSSOURL(const std::string& url);
  virtual void daemonConnected() {}
  virtual void checkEmailSubscription() {}
  virtual bool isSignedIn() const { return false; }
  // Stores a settings backup for `reason`; signed out, there is nothing to back up.
  virtual void storeBackUpforReason(int reason, const Response& response);
  // Tell the account service that the active device's settings changed or were reset;
  // signed out, there is no account to tell.
  virtual void settingsChanged(const Response& response) { storeBackUpforReason(-1, response); }
  virtual void settingsReset(const Response& response) { storeBackUpforReason(-1, response); }

  const std::optional<std::string>& pendingSignInCode() const { return code_; }
  int redirectsReceived() const { return redirects_; }
  QBSSODelegate* delegate() const { return delegate_; }

 private:
  QBSSODelegate* delegate_;
  std::optional<std::string> code_;
  int redirects_ = 0;
};

}  // namespace prefpane
