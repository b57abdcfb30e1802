#pragma once
// The window's account controller, in the least form the shell needs until the account
// pages arrive: it takes the web sign-in's redirect (keeping its "code" for the sign-in),
// reports the signed-out, unverified state, answers backup and information requests with
// the account service's "not signed in" failure (error code 401), and has no sheet to show:
// opening it logs that and ends at once. It never logs a redirect address or its query.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Platform/plist/Value.h"

class QWidget;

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
  virtual bool isVerified() const { return false; }
  // Asks the account service to check the sign-in; signed out, there is nothing to check.
  virtual void IsValidLoggedInSession() {}
  // The signed-in user's information.
  virtual void getInfo(const Response& response) { notSignedIn(response); }
  // Opens the account sheet over `window`; `completion` runs when it closes.
  virtual void openInParentWindowCompletionBlock(QWidget* window, const std::function<void()>& completion);
  // Ends the account sheet, if one is open, and clears busy.
  virtual void close() { busy_ = false; }
  bool busy() const { return busy_; }
  void setBusy(bool busy) { busy_ = busy; }
  // Stores a backup of one device's settings; reason 0 always goes to the account service,
  // other reasons only for a verified account.
  virtual void storeBackUpForDeviceSerialReasonResponse(std::uint32_t pid, std::uint32_t unitId, int reason,
                                                        const Response& response);
  // Stores a settings backup for `reason`; signed out, there is nothing to back up.
  virtual void storeBackUpforReason(int reason, const Response& response);
  // Tell the account service that the active device's settings changed or were reset;
  // signed out, there is no account to tell.
  virtual void settingsChanged(const Response& response) { storeBackUpforReason(-1, response); }
  virtual void settingsReset(const Response& response) { storeBackUpforReason(-1, response); }

  const std::optional<std::string>& pendingSignInCode() const { return code_; }
  int sheetsOpened() const { return sheetsOpened_; }
  int redirectsReceived() const { return redirects_; }
  QBSSODelegate* delegate() const { return delegate_; }

 protected:
  static void notSignedIn(const Response& response);

 private:
  QBSSODelegate* delegate_;
  bool busy_ = false;
  int sheetsOpened_ = 0;
  std::optional<std::string> code_;
  int redirects_ = 0;
};

}  // namespace prefpane
