// QBSSO: the sign-in in the user's browser (OAuth 2.0 authorization code with PKCE, S256).
// The browser is sent to the account service's authorization page with a fresh challenge;
// its redirect "com.corvane.brivel://cidpauth?code=..." comes back through the host, and
// code, verifier and challenge go to the agent, which redeems them. Neither the redirect,
// its code nor the verifier is ever logged.

#include <QUrl>

#include "Mac/Common/Analytics/QBAnalytics.h"
#include "Mac/CorvUIControls/SystemLinks.h"
#include "Mac/PreferencePane/Account/AccountWindow.h"
#include "Mac/PreferencePane/Account/QBSSO.h"
#include "Mac/PreferencePane/Account/QBSSOFailureViewController.h"
#include "Mac/PreferencePane/Account/QBSSOSheet.h"
#include "Mac/PreferencePane/Account/QBSSOSuccessViewController.h"
#include "Mac/PreferencePane/Account/WebSignInPKCE.h"
#include "Mac/PreferencePane/Account/WebSignInSettings.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Sheets/ModalNotificationQueue.h"
#include "Mac/PreferencePane/Sheets/NotificationSettings.h"
#include "Mac/PreferencePane/Helpers/WebSignInCallback.h"
#include "Platform/defaults/UserDefaults.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "QBSSO";
constexpr int kWebSSOLoginMode = 3;
constexpr int kOriginationAppFooter = 0;
constexpr int kUIErrorInvalidCredentials = 1;
constexpr int kUIErrorFieldsEmpty = 5;
constexpr int kUIErrorCustom = 8;
constexpr int kUIErrorNetwork = 9;
// The agent's code for a sign-in that no secret store of this computer kept.
constexpr std::int64_t kSignInNotKeptCode = 602;

}  // namespace

const char* QBSSO::webSSORedirectURL() { return WebSignInCallback::kWebSSORedirectURL; }

std::string QBSSO::webSSOAuthorizationURL(const std::string& challenge) const {
  AccountWindow* owner = shell();
  if (defaults::UserDefaults* defaults = owner ? owner->hostDefaults() : nullptr) {
    defaults->reload();
    if (auto override = defaults->stringForKey(kWebSSOURLOverrideKey)) {
      const QUrl url(QString::fromStdString(*override));
      // An override that is not https or has no host is logged and passed over, and the installed
      // settings give the address instead.
      if (url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty()) {
        std::string address = *override;
        // Only the first "%@" is replaced: with the challenge "abc", "c=%@" becomes "c=abc". An
        // override without the mark is used as it stands.
        if (auto at = address.find("%@"); at != std::string::npos) address.replace(at, 2, challenge);
        return address;
      }
      paneLog(kTag, 0, "QBSSO: the web sign-in address override is not an https address: ignored");
    }
  }
  return WebSignInSettings::installed().authorizationURL(challenge, webSSORedirectURL());
}

void QBSSO::openWebSSOBrowser() {
  // Comes before the steps that can fail, so it holds even when no browser opens.
  if (auto agent = proxy()) agent->setAutomaticallySignout(false);
  auto verifier = WebSignInPKCE::newVerifier();
  if (!verifier) {
    paneLog(kTag, 0, "QBSSO: no secure random bytes for the sign-in's verifier; the browser is not opened");
    return;
  }
  // The pair is kept until the redirect comes back. Only the challenge goes into the browser's
  // address; the verifier stays here. Each new start replaces the pair, so a redirect is matched
  // with the latest one.
  verifier_ = *verifier;
  challenge_ = WebSignInPKCE::challengeForVerifier(verifier_);
  const std::string address = webSSOAuthorizationURL(challenge_);
  if (!links_.openLink(QUrl(QString::fromStdString(address)))) {
    paneLog(kTag, 0, "QBSSO: the browser could not be opened for the sign-in");
    showBrowserNotOpenedNotice();
  }
}

// The user sees why nothing happened: a notice through the window's queue.
void QBSSO::showBrowserNotOpenedNotice() {
  AccountWindow* owner = shell();
  if (!owner) return;
  auto notice = owner->modalQueue().modalNotificationDialog(NotificationSettings::settingsWithClassTitleInfoCancelButtonTitle(
      resources_, "GenericModalNotificationViewController", "", kBrowserNotOpenedTextKey, "OK"));
  if (!notice) return;
  owner->modalQueue().scheduleModalNotificationWithViewControllerWithCompletionBlock(
      std::move(notice), [](QWidget*, std::int64_t, std::optional<bool>) {});
}

// Splits the query at '&' and each piece at '=': "code=a1&state=b2" gives code "a1" and state
// "b2". A piece without '=' is dropped, and of a repeated name the last value stays.
std::map<std::string, std::string> QBSSO::redirectParameters(const std::string& url) {
  std::map<std::string, std::string> parameters;
  const QUrl parsed(QString::fromStdString(url));
  // Left percent-encoded, so an escaped "%26" within a value is not taken for a separator. The
  // values keep their escapes.
  const std::string query = parsed.query(QUrl::FullyEncoded).toStdString();
  std::size_t start = 0;
  // With `<=` an empty query still runs once, on an empty piece that adds nothing. The last piece
  // ends at the query's size, which puts `start` one past it and ends the loop.
  while (start <= query.size()) {
    const std::size_t end = std::min(query.find('&', start), query.size());
    const std::string piece = query.substr(start, end - start);
    const auto first = piece.find('=');
    if (first != std::string::npos) parameters[piece.substr(0, first)] = piece.substr(piece.rfind('=') + 1);
    start = end + 1;
  }
  return parameters;
}

void QBSSO::handleWebSSOURL(const std::string& url) {
  // Counts the ignored redirects as well.
  ++redirects_;
  const auto parameters = redirectParameters(url);
  const auto code = parameters.find("code");
  code_ = code != parameters.end() ? std::optional(code->second) : std::nullopt;
  AccountWindow* owner = shell();
  auto agent = proxy();
  // Leaving here keeps the verifier and challenge, so a later redirect can still be redeemed with
  // them.
  if (!owner || !owner->isPageShown() || !agent) {
    paneLog(kTag, 3, "QBSSO: a sign-in redirect while no page is shown or the agent is away: ignored");
    return;
  }
  const plist::Dictionary global = agent->getDeviceSettingsUnitId(kGlobalSettingsId, kGlobalSettingsId);
  // This reply only feeds the analytics; the block holds the analytics pointer and not this
  // object.
  if (global.getBool(kOnboardingHasRunKey))
    getInfo([a = analytics()](bool success, const plist::Dictionary&, const std::string&) {
      if (!success && a) a->SSOLoginOrigination(kOriginationAppFooter);
    });
  // The members are passed by reference and cleared only after the call; the request takes its own
  // copies. Clearing makes the pair good for one redirect: a second one, with no new start in the
  // browser, finds an empty verifier and ends in the failure sheet.
  loginWithWebSSOVerifierChallangeWindow(code_.value_or(""), verifier_, challenge_, owner->pageWindow());
  code_.reset();
  verifier_.clear();
  challenge_.clear();
}

void QBSSO::loginWithWebSSOVerifierChallangeWindow(const std::string& code, const std::string& verifier,
                                                   const std::string& challenge, QWidget* window) {
  parent_ = window;
  if (auto* a = analytics()) a->userAttemptedSSOLogin(kWebSSOLoginMode);
  // The attempt is already counted at this point, so a redirect without a code shows up in the
  // analytics as an attempt and as a failure.
  if (code.empty() || verifier.empty() || challenge.empty()) {
    if (auto* a = analytics()) a->SSOLoginPrerequiteFailureWithUIError(kUIErrorFieldsEmpty);
    showFailureViewNotKept(false);
    return;
  }
  // The drape goes up before the request, and webSignInReply() takes it down. The check above has
  // to cover the values the next call refuses, since that call returns without a reply and the
  // drape would stay up.
  drapeUpForWindow(window);
  signInWitWebSSOVerifierChallangeResponse(
      code, verifier, challenge,
      [this, alive = std::weak_ptr<bool>(alive_)](bool success, const plist::Dictionary& info, const std::string&) {
        // The reply may come after this object is gone; the weak pointer is tried first, and no
        // member is touched if it has expired.
        if (alive.lock()) webSignInReply(success, info);
      });
}

void QBSSO::signInWitWebSSOVerifierChallangeResponse(const std::string& code, const std::string& verifier,
                                                     const std::string& challenge, const Response& response) {
  // Returns without calling `response`, so a caller that waits for an answer must check its values
  // first.
  if (code.empty() || verifier.empty() || challenge.empty() || !response) return;
  sendRequest("signInWitWebSSO", "SSOSignInWithWebSSOCode:verifier:challange:request", response,
              [code, verifier, challenge](QBDaemonProxy& agent, const std::string& id) {
                return agent.SSOSignInWithWebSSOCodeVerifierChallangeRequest(code, verifier, challenge, id);
              });
}

void QBSSO::webSignInReply(bool success, const plist::Dictionary& info) {
  // Taken down before the outcome is looked at, so neither result sheet is queued with the drape
  // still up.
  drapeDown();
  const std::int64_t code = info.getInteger("error_code");
  if (success) {
    if (auto* a = analytics()) a->SSOLoginResult(static_cast<std::uint64_t>(code));
    if (auto agent = proxy()) agent->resetNotificationEntryForKey(kLoginNotificationPresentedKey);
    if (delegate_) delegate_->updateLoggedInUI(true);
    if (AccountWindow* owner = shell()) owner->updateProfileUnverifiedBadge();
    showSuccessView();
    return;
  }
  // 401 counts as wrong credentials, 600 as the network, and everything else as the custom error.
  // 602 is therefore custom for the analytics, while the sheet gets its own line for it below.
  const int uiError = code == 401 ? kUIErrorInvalidCredentials : code == 600 ? kUIErrorNetwork : kUIErrorCustom;
  if (auto* a = analytics()) a->SSOLoginResultUIError(static_cast<std::uint64_t>(code), uiError);
  showFailureViewNotKept(code == kSignInNotKeptCode);
}

// `prepare` is handed on with the view and not run here, so the view can be set up when its
// sheet's turn comes.
void QBSSO::showResultView(QWidget* view, const Block& prepare) {
  busy_ = true;
  if (!ensureWindow()) return;
  queueSheet(view, {}, prepare);
}

void QBSSO::showSuccessView() { showResultView(successViewController_->view()); }

// Shows the failure with the line it carries now: notKept() is read at this call, not when the
// sheet appears.
void QBSSO::showFailureView() { showFailureViewNotKept(failureViewController_->notKept()); }

// The failure's line says what this result says when its sheet's turn comes, whatever a
// failure shown before it said.
void QBSSO::showFailureViewNotKept(bool notKept) {
  // All failures share one view, so setting its line at once could change the text of a failure
  // sheet still on screen.
  showResultView(failureViewController_->view(), [this, notKept] { failureViewController_->setNotKept(notKept); });
}

}  // namespace prefpane
