/*
 * Keeps the code that a web sign-in redirect carries, answers both backup requests with one shared
 * failure before they return, and for the account sheet only counts, logs and runs the completion.
 */
#include "Mac/PreferencePane/QBSSO.h"

#include <QUrl>
#include <QUrlQuery>

#include "Mac/PreferencePane/PaneLog.h"
#include "Mac/PreferencePane/WebSignInCallback.h"

namespace prefpane {

const char* QBSSO::webSSORedirectURL() { return WebSignInCallback::kWebSSORedirectURL; }

// Every call counts as a redirect, with or without a code; one without leaves an earlier code_ in
// place.
void QBSSO::handleWebSSOURL(const std::string& url) {
  ++redirects_;
  const QUrlQuery query(QUrl(QString::fromStdString(url)));
  if (query.hasQueryItem("code")) {
    // FullyDecoded undoes percent escapes, so %2F is stored as a slash.
    code_ = query.queryItemValue("code", QUrl::FullyDecoded).toStdString();
    paneLog("SSO", 3, "web sign-in redirect received with a code");
  } else {
    paneLog("SSO", 0, "web sign-in redirect without a code");
  }
}

void QBSSO::notSignedIn(const Response& response) {
  plist::Dictionary result;
  result.set("error_code", plist::Value(401));
  if (response) response(false, result, "not signed in");
}

void QBSSO::storeBackUpforReason(int, const Response& response) { notSignedIn(response); }

void QBSSO::storeBackUpForDeviceSerialReasonResponse(std::uint32_t, std::uint32_t, int, const Response& response) {
  notSignedIn(response);
}

void QBSSO::openInParentWindowCompletionBlock(QWidget*, const std::function<void()>& completion) {
  ++sheetsOpened_;
  paneLog("SSO", 3, "the account sheet is not available in this build");
  if (completion) completion();
}

}  // namespace prefpane
