/*
 * Runs account sign-in for the preference window: it talks to the agent, keeps the last account
 * data in cache_, and decides whether the user gets a sheet, a notice or the sign-in page in the
 * browser. A request files its callback in requests_ under a fresh id with a timer beside it;
 * response(), timeout() or the not-sent path takes the callback out before calling it, so it is
 * answered once. Opening runs from openInParentWindowCompletionBlock through sessionCheck and
 * openAfterInfo to queueSheet. Sheets wait in the owner's modal queue, while busy_, sheets_ and
 * parent_ record their state. Asynchronous blocks test a weak pointer to alive_ before they touch
 * the controller.
 */
#include "Mac/PreferencePane/Account/QBSSO.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <cctype>

#include "Mac/Common/Analytics/QBAnalytics.h"
#include "Mac/Onboarder/QBOnboarderCore.h"
#include "Mac/CorvUIControls/SystemLinks.h"
#include "Mac/CorvUIControls/CorvaneRoundedButtonView.h"
#include "Mac/PreferencePane/Account/AccountWindow.h"
#include "Mac/PreferencePane/Account/QBSSODrape.h"
#include "Mac/PreferencePane/Account/QBSSOFailureViewController.h"
#include "Mac/PreferencePane/Account/QBSSOSheet.h"
#include "Mac/PreferencePane/Account/QBSSOSuccessViewController.h"
#include "Mac/PreferencePane/Account/QBSSOUserProfile.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Mac/PreferencePane/Helpers/PrefDeviceModel.h"
#include "Mac/PreferencePane/Sheets/GenericModalNotificationViewController.h"
#include "Mac/PreferencePane/Sheets/GenericModalNotificationWithTitleViewController.h"
#include "Mac/PreferencePane/Sheets/ModalNotificationQueue.h"
#include "Mac/PreferencePane/Sheets/ModalSheetViewControllerGenericWrapper.h"
#include "Mac/PreferencePane/Account/QBSSOSheetWrapper.h"
#include "Platform/defaults/UserDefaults.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "QBSSO";
// Page numbers for SSOUIDismissed: recordUIDismissedInAnayltics picks one by the view on display
// when the user dismisses the window.
constexpr int kLoginPage = 3;
constexpr int kSignupPage = 4;
constexpr int kOriginationOnboarding = 3;


// The sign-in onboarding's closing commands, passed on to the controller.
// The opening ends without a sheet of this controller: its caller's block runs now, so that
// whoever waits for the sheet's end (the shell's account button) goes on.
void endWithoutSheet(const QBSSO::Block& completion) {
  // An empty completion is allowed; callers pass theirs on without testing it.
  if (completion) completion();
}

// Forwards the onboarder's close calls to the controller. It holds a plain reference, so the
// controller must outlive it; the controller owns it in onboarderDelegate_.
class OnboardingCloser final : public onboarder::QBOnboarderCoreDelegate {
 public:
  explicit OnboardingCloser(QBSSO& sso) : sso_(sso) {}
  // Nothing to do here: the block given to preloadOnboarding puts the presentation on screen.
  void onboarderReadyForDisplay(onboarder::QBOnboarderCore&) override {}
  void closeOnboarder(onboarder::QBOnboarderCore&) override { sso_.closeOnboarder(); }
  void closeOnboarderHint(onboarder::QBOnboarderCore&, std::int32_t hint) override { sso_.closeOnboarderHint(hint); }

 private:
  QBSSO& sso_;
};
}  // namespace

QBSSO::QBSSO(AccountWindow* window, QBUIDaemonInterface& link, const PaneResources& resources,
             const corv::ui::SystemLinks& links, runloop::RunLoop& loop, OnboarderMaker onboarder,
             corv::QBAnalytics* analytics)
    : delegate_(window),
      shell_(window),
      link_(link),
      loop_(loop),
      onboarderMaker_(std::move(onboarder)),
      resources_(resources),
      links_(links),
      analytics_(analytics) {
  successViewController_ = std::make_unique<QBSSOSuccessViewController>(this);
  failureViewController_ = std::make_unique<QBSSOFailureViewController>(this);
  // Agent messages arrive here for the controller's whole life. The handle is kept so that the
  // destructor can take the observer off link_ again.
  accountObserver_ = link_.addAccountObserver(
      [this, alive = std::weak_ptr<bool>(alive_)](const std::string& name, const plist::Dictionary& info) {
        if (alive.lock()) accountMessage(name, info);
      });
  // Comes last because it needs link_ and fills cache_, from which isSignedIn, isVerified and the
  // name getters answer before any request has been made.
  loadCacheFromDisk();
}

QBSSO::~QBSSO() {
  *alive_ = false;
  // The onboarder holds a raw pointer to onboarderDelegate_, so it goes first, while that delegate
  // still exists.
  onboarder_.reset();
  if (accountObserver_) link_.removeAccountObserver(accountObserver_);
  // Pending requests are dropped without calling their callbacks; the timers are cancelled so that
  // none fires for a controller that is gone.
  for (auto& [id, timer] : requestTimers_)
    if (timer) timer->cancel();
  // Deleting a null pointer does nothing, so widgets that were never made need no test here.
  delete drape_.data();
  delete window_.data();
  delete loginView_.data();
  delete creationView_.data();
  delegate_ = nullptr;
}

std::shared_ptr<QBDaemonProxy> QBSSO::proxy() const { return link_.daemonProxy(); }

runloop::RunLoop& QBSSO::loop() const { return loop_; }

// No value means there is no agent to ask, which callers can tell apart from settings that are
// present but lack a key.
std::optional<plist::Dictionary> QBSSO::globalSettings() const {
  auto agent = proxy();
  if (!agent) return std::nullopt;
  return agent->getDeviceSettingsUnitId(kGlobalSettingsId, kGlobalSettingsId);
}

// Sorts agent messages by name: replies to requests go to response(), account events reload the
// cache, and other names are ignored.
void QBSSO::accountMessage(const std::string& name, const plist::Dictionary& userInfo) {
  if (name == kMessagingNotification) response(userInfo);
  else if (name == kEventNotification) handleSSOEvent();
}

// ---------------------------------------------------------------------------------------
// Shell hooks

void QBSSO::handleSSOEvent() {
  // The reload comes first because isSignedIn() reads cache_; in the other order the footer would
  // show the state before the event.
  loadCacheFromDisk();
  if (delegate_) delegate_->updateLoggedInUI(isSignedIn());
}

void QBSSO::userSignOutUpdateFooter() {
  if (delegate_) delegate_->updateLoggedInUI(false);
}

void QBSSO::checkEmailSubscription() {
  // window() is more than a test: it creates the sheet window if there is none yet.
  if (shell() && proxy() && window()) emailSubscriptionStatus([](bool, const plist::Dictionary&, const std::string&) {});
}

// ---------------------------------------------------------------------------------------
// Account state

bool QBSSO::isSignedIn() const {
  // Judged from cache_ alone, without asking the agent: a token dictionary with a non-empty
  // access_token counts as signed in. isLoggedOut() asks the agent instead, so the two can differ
  // until the cache is refreshed.
  if (!cache_) return false;
  const plist::Dictionary* token = cache_->getDict("token");
  return token && !token->getString("access_token").empty();
}

// Without a cache the account counts as neither locked nor verified.
bool QBSSO::isKeyringLocked() const { return cache_ && cache_->getBool("keyring_locked"); }

bool QBSSO::isVerified() const { return cache_ && cache_->getBool("verified"); }

std::optional<plist::Dictionary> QBSSO::userInfo() const {
  if (!cache_) return std::nullopt;
  const plist::Dictionary* info = cache_->getDict("userinfo");
  return info ? std::optional(*info) : std::nullopt;
}

namespace {
// Keeps "no such text" apart from an empty text: no info, a missing key and a value that is not a
// string all give no value.
std::optional<std::string> userInfoText(const std::optional<plist::Dictionary>& info, const char* key) {
  if (!info) return std::nullopt;
  const plist::Value* value = info->get(key);
  const std::string* text = value ? value->asString() : nullptr;
  return text ? std::optional(*text) : std::nullopt;
}
}  // namespace

std::optional<std::string> QBSSO::firstName() const { return userInfoText(userInfo(), "firstname"); }
std::optional<std::string> QBSSO::lastName() const { return userInfoText(userInfo(), "lastname"); }
std::optional<std::string> QBSSO::email() const { return userInfoText(userInfo(), "email"); }

std::optional<std::string> QBSSO::fullName() const {
  // The space is added only after a first name, so a last name alone, such as "Lee", comes back
  // without a leading blank. With neither name the result is no value, not an empty string.
  const std::string first = firstName().value_or("");
  std::string name = first;
  if (!first.empty()) name += " ";
  name += lastName().value_or("");
  if (name.empty()) return std::nullopt;
  return name;
}

std::optional<std::string> QBSSO::initials() const {
  if (!cache_) return std::nullopt;
  const QString mail = QString::fromStdString(email().value_or(""));
  // The mail address is checked before the names, so an account whose address has fewer than two
  // characters gets no initials even when its names are known.
  if (mail.size() < 2) return std::nullopt;
  static const QString allowed = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.";
  const QString upper = mail.toUpper();
  QString fallback = upper.left(2);
  for (QChar c : upper)
    if (!allowed.contains(c)) {
      fallback = "??";
      break;
    }
  QString result;
  const QString first = QString::fromStdString(firstName().value_or("")).toUpper();
  const QString last = QString::fromStdString(lastName().value_or("")).toUpper();
  // Takes the first letter of each name that is present, in upper case: "Ann" and "Lee" give "AL",
  // a last name "Lee" alone gives "L".
  if (!first.isEmpty()) result += first.front();
  if (!last.isEmpty()) result += last.front();
  return (result.isEmpty() ? fallback : result).toStdString();
}

void QBSSO::loadCacheFromDisk() {
  auto agent = proxy();
  // Without an agent the cache stays as it was, so a lost link does not look like a sign-out.
  if (!agent) return;
  plist::Dictionary cache = agent->SSOCachedAccountInfo();
  // An empty answer clears the cache, so having a value in cache_ means that the agent had account
  // data.
  cache_ = cache.empty() ? std::nullopt : std::optional(std::move(cache));
}

// A link detector's "one mail link over the whole text": an address of one local part and
// a dotted domain, and nothing else around it.
bool QBSSO::_isValidEmail(const std::string& text) {
  if (text.empty() || text.rfind("mailto:", 0) == 0) return false;
  // Static, so the pattern is built once. The domain needs at least one dot and must end in two or
  // more letters: a host name without a dot fails, and so does one ending in ".c" or ".12". No
  // domain label may begin or end with a hyphen.
  static const QRegularExpression address(
      R"(^[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?(?:\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)*\.[A-Za-z]{2,}$)");
  return address.match(QString::fromStdString(text)).hasMatch();
}

// ---------------------------------------------------------------------------------------
// Requests

std::string QBSSO::newRequestId() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString(); }

// Log line for the operations that web sign-in has replaced. Those methods drop their arguments,
// callback included.
void QBSSO::logNotSupported(const char* operation) {
  paneLog(kTag, 3, "QBSSO: %s not supported in WEBSSO mode", operation);
}

// Common path of the agent requests. The send block gets the proxy and the new id and returns
// whether the request went out; operation and method serve the log alone. If it went out, the
// answer comes later through response() or timeout(); if not, the block queued at the end answers
// it.
void QBSSO::sendRequest(const char* operation, const char* method, const Response& response,
                        const std::function<bool(QBDaemonProxy&, const std::string&)>& send) {
  const std::string request = newRequestId();
  if (request.empty()) return;
  // Filed before sending, so that a reply finds its callback however soon it comes.
  requests_[request] = response;
  auto agent = proxy();
  if (agent) {
    // The timer also starts before the send, so a request that goes out has a time limit from the
    // beginning.
    setupTimerForRequestInterval(request, dynamicTimeoutValue());
    paneLog(kTag, 3, "QBSSO: %s: %s: called with request: %s", operation, method, request.c_str());
    if (send(*agent, request)) return;
  } else {
    paneLog(kTag, 0, "QBSSO: %s: no agent link; request %s not sent", operation, request.c_str());
  }
  // Not sent: answered as timed out on the next turn, so that no caller waits without end.
  loop().perform([this, alive = std::weak_ptr<bool>(alive_), request] {
    // The controller may have been destroyed between the queuing of this block and its turn.
    if (!alive.lock()) return;
    auto timer = requestTimers_.find(request);
    if (timer != requestTimers_.end()) {
      // Stopped here so that timeout() does not later ask the agent to cancel a request that never
      // went out.
      if (timer->second) timer->second->cancel();
      requestTimers_.erase(timer);
    }
    auto pending = requests_.find(request);
    // Something else may have answered the request before this turn came; then there is nothing
    // left to do.
    if (pending == requests_.end()) return;
    // Moved out and erased before the call, so that a second answer for the same id finds nothing
    // to call.
    Response callback = std::move(pending->second);
    requests_.erase(pending);
    if (callback) callback(false, plist::Dictionary{{"error_code", kTimedOutCode}}, kTimedOutError);
  });
}

void QBSSO::validateLoggedInSession(const Response& response) {
  // Without a callback nothing is sent, as in the request methods that follow. A caller that does
  // not care about the result must still pass a block, even an empty-bodied one.
  if (!response) return;
  sendRequest("validateLoggedInSession", "SSOValidateLogin", response,
              [](QBDaemonProxy& agent, const std::string& id) { return agent.SSOValidateLogin(id); });
}

void QBSSO::getInfo(const Response& response) {
  if (!response) return;
  sendRequest("getInfo", "SSOGetInfo", response,
              [](QBDaemonProxy& agent, const std::string& id) { return agent.SSOGetInfo(id); });
}

// The manual flag goes to the agent unchanged. The session checks in this controller pass false,
// since there the sign-out follows from an invalid session and not from the user.
void QBSSO::signOutManualAction(const Response& response, bool manual) {
  if (!response) return;
  sendRequest("signOut", "SSOSignOut:manualAction", response, [manual](QBDaemonProxy& agent, const std::string& id) {
    return agent.SSOSignOutManualAction(id, manual);
  });
}

void QBSSO::resend(const Response& response) {
  if (!response) return;
  sendRequest("resend", "SSOResend", response,
              [](QBDaemonProxy& agent, const std::string& id) { return agent.SSOResend(id); });
}

void QBSSO::listBackUps(const Response& response) {
  if (!response) return;
  sendRequest("listBackUps", "SSOListBackUps", response,
              [](QBDaemonProxy& agent, const std::string& id) { return agent.SSOListBackUps(id); });
}

void QBSSO::deleteBackUpAtPathWithResponse(const std::string& path, const Response& response) {
  if (!response) return;
  sendRequest("deleteBackUpAtPath", "SSODeleteBackUpAtPath:withRequest", response,
              [path](QBDaemonProxy& agent, const std::string& id) {
                return agent.SSODeleteBackUpAtPathWithRequest(path, id);
              });
}

void QBSSO::restoreBackUpWithResponse(const std::string& path, const Response& response) {
  if (!response || path.empty()) return;
  AccountWindow* owner = shell();
  // A model id of 0 counts as no device, just like a null pointer; the other methods that work on
  // the active device use the same test.
  const auto device = owner ? owner->activeDevice() : nullptr;
  if (!device || device->modelId == 0) {
    // The callback is kept, but nothing is sent without a device to restore onto.
    requests_[newRequestId()] = response;
    paneLog(kTag, 0, "QBSSO: restoreBackUp: no active device; nothing sent");
    return;
  }
  const std::uint32_t pid = device->modelId, unit = device->unitId;
  sendRequest("restoreBackUp", "SSORestoreBackUpForDevice:serial:path:request", response,
              [pid, unit, path](QBDaemonProxy& agent, const std::string& id) {
                return agent.SSORestoreBackUpForDeviceSerialPathRequest(pid, unit, path, id);
              });
}

void QBSSO::storeBackUpForDeviceSerialReasonResponse(std::uint32_t pid, std::uint32_t unitId, int reason,
                                                     const Response& response) {
  if (!response) return;
  // Reason 0 skips the conditions in this block. Any other reason needs an agent that returns the
  // global settings, a verified account, and automatic backups that have not been switched off.
  if (reason != 0) {
    auto global = globalSettings();
    if (!global || !isVerified()) return;
    const plist::Value* autobackups = global->get(kAutobackupsKey);
    // Just an explicit false stops the backup: a missing key, or a value that is not a boolean,
    // counts as switched on.
    if (autobackups && autobackups->asBool() && !*autobackups->asBool()) return;
  }
  AccountWindow* owner = shell();
  // Holds for every reason, 0 included: no backup is sent unless the window's page is shown. The
  // early returns in this method do not call the response, so a caller must not depend on getting
  // an answer.
  if (!owner || !owner->isPageShown()) return;
  sendRequest("storeBackUpForDevice", "SSOStoreBackUpForDevice:serial:reason:request", response,
              [pid, unitId, reason](QBDaemonProxy& agent, const std::string& id) {
                return agent.SSOStoreBackUpForDeviceSerialReasonRequest(pid, unitId, static_cast<std::uint32_t>(reason),
                                                                        id);
              });
}

void QBSSO::settingsChangedForDeviceSerialResetResponse(std::uint32_t pid, std::uint32_t unitId, bool reset,
                                                        const Response& response) {
  if (!response) return;
  // settingsChanged and settingsReset both end here and differ in the reset flag alone: false for
  // an ordinary change, true for a reset.
  sendRequest("settingsChangedForDevice", "SSOSettingsChangedForDevice:serial:reset:request", response,
              [pid, unitId, reset](QBDaemonProxy& agent, const std::string& id) {
                return agent.SSOSettingsChangedForDeviceSerialResetRequest(pid, unitId, reset, id);
              });
}

void QBSSO::storeBackUpforReason(int reason, const Response& response) {
  AccountWindow* owner = shell();
  const auto device = owner ? owner->activeDevice() : nullptr;
  // Returns without calling the response when there is no active device, so callers must be ready
  // to hear nothing.
  if (!response || !device || device->modelId == 0) return;
  storeBackUpForDeviceSerialReasonResponse(device->modelId, device->unitId, reason, response);
}

void QBSSO::settingsChanged(const Response& response) {
  AccountWindow* owner = shell();
  const auto device = owner ? owner->activeDevice() : nullptr;
  if (!response || !device || device->modelId == 0) return;
  settingsChangedForDeviceSerialResetResponse(device->modelId, device->unitId, false, response);
}

void QBSSO::settingsReset(const Response& response) {
  AccountWindow* owner = shell();
  const auto device = owner ? owner->activeDevice() : nullptr;
  if (!response || !device || device->modelId == 0) return;
  settingsChangedForDeviceSerialResetResponse(device->modelId, device->unitId, true, response);
}

// This and the direct sign-in, sign-up, password and subscription calls below it write a log line
// and return. Their response blocks are never called.
void QBSSO::signInWithEmailPasswordResponse(const std::string&, const std::string&, const Response&) {
  logNotSupported("signInWithEmail");
}
void QBSSO::signUpWithEmailPasswordFirstNameLastNameResponse(const std::string&, const std::string&,
                                                             const std::string&, const std::string&,
                                                             const Response&) {
  logNotSupported("signUpWithEmail");
}
void QBSSO::signInWithFacebookIdAccess(const std::string&, const std::string&, const std::string&) {
  logNotSupported("signInWithFacebook");
}
void QBSSO::signInWithGoogleIdAccess(const std::string&, const std::string&, const std::string&) {
  logNotSupported("signInWithGoogle");
}
void QBSSO::loginWithFaceBookId(const std::string&) { logNotSupported("loginWithFaceBookId"); }
void QBSSO::loginWithGoogleId(const std::string&) { logNotSupported("loginWithGoogleId"); }
void QBSSO::forgotPasswordResponse(const std::string&, const Response&) { logNotSupported("forgotPassword"); }
void QBSSO::subscribeToEmailNotificationsWithResponse(bool, const Response&) {
  logNotSupported("subscribeToEmailNotifications");
}
// Neither asks the agent nor calls the response.
void QBSSO::emailSubscriptionStatus(const Response&) {}

// ---------------------------------------------------------------------------------------
// Replies and time-outs

double QBSSO::dynamicTimeoutValue() const {
  AccountWindow* owner = shell();
  defaults::UserDefaults* defaults = owner ? owner->hostDefaults() : nullptr;
  if (!defaults) return kDefaultTimeoutSeconds;
  // Read afresh for each request, so a changed setting takes effect from the next request on.
  defaults->reload();
  const std::optional<plist::Value> value = defaults->object(kTimeoutKey);
  if (!value) return kDefaultTimeoutSeconds;
  // A stored value that cannot be read as a number falls back to the default, as a missing one
  // does.
  return value->asReal().value_or(kDefaultTimeoutSeconds);
}

void QBSSO::setupTimerForRequestInterval(const std::string& request, double seconds) {
  // At most one timer exists per request: an earlier one is cancelled and replaced, which is how
  // "extraTime" moves a deadline.
  if (auto it = requestTimers_.find(request); it != requestTimers_.end()) {
    if (it->second) it->second->cancel();
    requestTimers_.erase(it);
  }
  // Negative seconds are raised to 0. The step through a duration of double keeps fractions such
  // as 2.5 seconds until the cast to the loop's own unit.
  const auto delay = std::chrono::duration_cast<runloop::Duration>(std::chrono::duration<double>(std::max(0.0, seconds)));
  requestTimers_[request] = loop().addTimer(delay, [this, alive = std::weak_ptr<bool>(alive_), request] {
    if (alive.lock()) timeout(request);
  });
}

void QBSSO::response(const plist::Dictionary& userInfo) {
  // A message carries "request", "reason" and "payload"; the payload holds "succeeded", "error"
  // and an "info" dictionary for a response, or "amount" for extra time. Missing dictionaries are
  // read as empty ones.
  if (userInfo.empty()) return;
  const std::string request = userInfo.getString("request");
  const plist::Dictionary* payloadEntry = userInfo.getDict("payload");
  const plist::Dictionary payload = payloadEntry ? *payloadEntry : plist::Dictionary{};
  const plist::Dictionary* infoEntry = payload.getDict("info");
  // A copy and not a reference, because the clear_cache case below empties it before it goes to
  // the callback.
  plist::Dictionary info = infoEntry ? *infoEntry : plist::Dictionary{};
  paneLog(kTag, 3, "QBSSO: response received for request: %s", request.c_str());
  const std::string reason = userInfo.getString("reason");
  if (reason == "response") {
    if (request.empty()) return;
    auto pending = requests_.find(request);
    // A reply that comes after its request timed out ends here, before it can touch cache_.
    if (pending == requests_.end()) {
      paneLog(kTag, 3, "-- this request has already been removed from the pending requests.");
      return;
    }
    Response callback = std::move(pending->second);
    requests_.erase(pending);
    // The cache is brought up to date before the callback runs, because callbacks such as the one
    // in sessionCheck go on to read isSignedIn() and isVerified(). Info marked "cache" replaces
    // the whole cache and is not merged into it.
    if (info.getBool("cache")) {
      cache_ = info;
    } else if (info.getBool("clear_cache")) {
      cache_.reset();
      // After the cache is cleared the callback gets empty info, so it cannot read account data
      // that no longer holds.
      info = {};
    }
    if (callback) callback(payload.getBool("succeeded"), info, payload.getString("error"));
    // Looked up only after the callback, which may itself have sent requests and so changed
    // requestTimers_.
    if (auto timer = requestTimers_.find(request); timer != requestTimers_.end()) {
      if (timer->second) timer->second->cancel();
      requestTimers_.erase(timer);
    }
  } else if (reason == "extraTime") {
    // The amount is a new full delay counted from now, not an addition: with 5 seconds left, an
    // amount of 30 sets the deadline 30 seconds from this message.
    const double amount = static_cast<double>(payload.getInteger("amount"));
    if (!requests_.count(request)) {
      paneLog(kTag, 3, "-- We could not find request %s in our pending requests", request.c_str());
      return;
    }
    // Extra time moves an existing timer; a request that has none is not given one.
    if (requestTimers_.count(request)) setupTimerForRequestInterval(request, amount);
    else paneLog(kTag, 3, "-- Could not find a timer for request %s", request.c_str());
  }
}

void QBSSO::timeout(const std::string& request) {
  if (request.empty()) return;
  // The agent is told to drop the operation, so that it does not go on working for a caller that
  // has already been told of the time-out.
  if (auto agent = proxy()) {
    paneLog(kTag, 3, "QBSSO: Request to cancel operation from timeout");
    agent->SSORequestCancelOperation(request);
  }
  requestTimers_.erase(request);
  auto pending = requests_.find(request);
  if (pending == requests_.end()) {
    paneLog(kTag, 3, "-- There is no request pending for this timer. Most likely the request has gone through.");
    return;
  }
  Response callback = std::move(pending->second);
  requests_.erase(pending);
  // The same error code and text as for a request that could not be sent, so callers handle both
  // cases alike. showSignOutFailedModalWithCompletionBlock compares against this text.
  if (callback) callback(false, plist::Dictionary{{"error_code", kTimedOutCode}}, kTimedOutError);
}

// ---------------------------------------------------------------------------------------
// The account sheet

QBSSOSheet* QBSSO::window() {
  ensureWindow();
  return window_;
}

bool QBSSO::ensureWindow() {
  // window_ is null at first and again after sheetEnded() has let a shown window go, so a new
  // sheet window may be made many times in the controller's life.
  if (!window_) window_ = new QBSSOSheet;
  return window_ != nullptr;
}

QWidget* QBSSO::loginView() {
  if (!loginView_) {
    // An empty widget that mostly serves as a marker: openInParentWindowWithViewCompletionBlock
    // compares views with it and with creationView, and opens the browser instead of showing
    // either.
    loginView_ = new QWidget;
    loginView_->setObjectName("loginView");
  }
  return loginView_;
}

QWidget* QBSSO::creationView() {
  if (!creationView_) {
    creationView_ = new QWidget;
    creationView_->setObjectName("creationView");
  }
  return creationView_;
}

QBSSOUserProfile& QBSSO::profileViewController() {
  // Made on first use and then kept, so repeated openings of the profile show the same view.
  if (!profileViewController_) profileViewController_ = std::make_unique<QBSSOUserProfile>(this);
  return *profileViewController_;
}

QWidget* QBSSO::currentContentView() const { return window_ ? window_->currentView() : nullptr; }

// Puts a view into the account window and queues that window as a sheet over parent_. The prepare
// block may run twice, now and again when the sheet's turn comes, so it must bear repetition. The
// ended block runs after the sheet's state has been cleaned up. Without an owner window nothing is
// queued and neither block runs.
void QBSSO::queueSheet(QWidget* view, const Block& ended, const Block& prepare) {
  AccountWindow* owner = shell();
  if (!owner || !ensureWindow()) return;
  busy_ = true;
  // The window shows the view at once unless one of this controller's sheets is up: that
  // one goes on showing its own until it ends, and this one's turn shows this view.
  if (!sheetUp()) {
    if (prepare) prepare();
    switchToViewAnimate(view, false);
  }
  // The window is chosen when the sheet's turn comes and not now, because an earlier sheet may
  // take the present window along when it ends. The view is held by a guarded pointer, since it
  // may be deleted during the wait.
  auto wrapper = std::make_shared<QBSSOSheetWrapper>(
      [this, alive = std::weak_ptr<bool>(alive_), view = QPointer<QWidget>(view), prepare]() -> QWidget* {
        return alive.lock() ? windowAtTurn(view, prepare) : nullptr;
      });
  // sheets_ lists this controller's sheets in the order they were queued, waiting ones included;
  // sheetEnded() takes each out again.
  sheets_.push_back(wrapper);
  owner->modalQueue().scheduleModalNotificationWithViewControllerWithCompletionBlockWithParentWindow(
      wrapper,
      [this, alive = std::weak_ptr<bool>(alive_), ended, sheet = wrapper.get()](QWidget* shown, std::int64_t,
                                                                                std::optional<bool>) {
        if (!alive.lock()) return;
        // State first, then the caller's block: by the time ended() runs, busy_ and window_ are
        // settled and it can queue another sheet.
        sheetEnded(sheet, shown);
        if (ended) ended();
      },
      parent_);
}

QWidget* QBSSO::windowAtTurn(QWidget* view, const Block& prepare) {
  if (!ensureWindow()) return nullptr;
  // Prepared and switched again at the turn, since the window may be a new one or may have shown
  // another sheet's view in the meantime.
  if (prepare) prepare();
  switchToViewAnimate(view, false);
  return window_;
}

void QBSSO::sheetEnded(const QBSSOSheetWrapper* sheet, QWidget* shown) {
  // Has to be worked out before the erase below, which takes this sheet out of the list. With
  // sheets A and B queued, the end of A finds B at the back: latest is false and busy_ stays set
  // for B.
  const bool latest = !sheets_.empty() && sheets_.back().get() == sheet;
  std::erase_if(sheets_, [sheet](const std::shared_ptr<QBSSOSheetWrapper>& queued) { return queued.get() == sheet; });
  // A sheet queued after this one holds the busy state now: this one, closed before its
  // turn, leaves it and the window's view to it.
  if (latest) busy_ = false;
  if (window_ && (latest || shown)) window_->releaseContent();
  // A sheet that was shown takes its window along as it goes and hands its view back first;
  // the next sheet's turn makes a window of its own.
  if (shown && shown == window_) window_ = nullptr;
}

// Finds the first of this controller's sheets that the queue lists as presented and that has not
// been closed early. It may not have begun yet, which is the difference from sheetUp().
std::shared_ptr<QBSSOSheetWrapper> QBSSO::sheetAtItsTurn() const {
  AccountWindow* owner = shell();
  if (!owner) return nullptr;
  const auto& shown = owner->modalQueue().arrayModalViewControllers();
  auto atItsTurn =
      std::find_if(sheets_.begin(), sheets_.end(), [&shown](const std::shared_ptr<QBSSOSheetWrapper>& sheet) {
        return !sheet->isClosedBeforeItsTurn() && std::find(shown.begin(), shown.end(), sheet) != shown.end();
      });
  return atItsTurn != sheets_.end() ? *atItsTurn : nullptr;
}

std::shared_ptr<QBSSOSheetWrapper> QBSSO::sheetUp() const {
  // A sheet counts as up once it has begun; one that is merely queued, or whose turn has just
  // come, does not.
  auto up = std::find_if(sheets_.begin(), sheets_.end(),
                         [](const std::shared_ptr<QBSSOSheetWrapper>& sheet) { return sheet->isSheetBegun(); });
  return up != sheets_.end() ? *up : nullptr;
}

// Entry point for the account button and for the window's own offer. A locked keyring leads to a
// notice, a finished onboarding to the browser or the session check, and an onboarding not yet run
// to its own sheet. False means that nothing was opened and completion has not run, so the caller
// must go on by itself.
bool QBSSO::openInParentWindowCompletionBlock(QWidget* window, const Block& completion, Asked asked) {
  // Counts every call, including those refused below.
  ++sheetsOpened_;
  AccountWindow* owner = shell();
  auto agent = proxy();
  if (!owner || !agent) return false;
  // A sign-in would replace the account the locked keyring keeps: the user is told to unlock
  // it; the window offers nothing by itself meanwhile.
  if (isKeyringLocked()) {
    if (asked == Asked::Offered) return false;
    showKeyringLockedModalWithCompletionBlock(completion);
    return true;
  }
  const plist::Dictionary global = agent->getDeviceSettingsUnitId(kGlobalSettingsId, kGlobalSettingsId);
  if (global.getBool(kOnboardingHasRunKey)) {
    // With no session at the agent there is nothing to validate, so the user goes straight to the
    // browser. Otherwise the drape covers the window until the session check has its first answer.
    if (isLoggedOut()) {
      openWebSSOBrowser();
      endWithoutSheet(completion);
      return true;
    }
    parent_ = window;
    drapeUpForWindow(window);
    sessionCheck(completion);
    return true;
  }
  // Set before the sheet is queued, because the blocks below read parent_ again when they run.
  parent_ = window;
  if (!parent_ || !ensureWindow()) return false;
  if (!onboarderMaker_) {
    // No web engine to present it with (a window started without one): an offer ends here
    // and comes again at the next start; a sign-in the user asked for goes on without it.
    if (asked == Asked::ByUser) {
      paneLog(kTag, 1, "QBSSO: no onboarding presenter, the sign-in goes on in the browser");
      openWebSSOBrowser();
      endWithoutSheet(completion);
      return true;
    }
    paneLog(kTag, 1, "QBSSO: no onboarding presenter, the sign-in onboarding is not shown");
    return false;
  }
  // The block below needs its own wrapper, which does not exist until make_shared returns, so it
  // goes through this holder, filled in afterwards. The inner pointer is weak: a strong one would
  // make the wrapper keep itself alive through its own block.
  auto self = std::make_shared<std::weak_ptr<ModalSheetViewControllerGenericWrapper>>();
  // Only an introduction the user saw counts as run: one that could not be loaded (its
  // package lacks its page) is offered again at the next start.
  enum class Introduction { Waiting, Shown, Unavailable };
  // Shared by the block that presents the introduction and the one that runs at its end, so that
  // the end can tell what the user got to see.
  auto introduction = std::make_shared<Introduction>(Introduction::Waiting);
  modalSheetGenericWrapper_ = std::make_shared<ModalSheetViewControllerGenericWrapper>(
      [this, alive = std::weak_ptr<bool>(alive_), self, introduction] {
        if (!alive.lock()) return;
        // closeSheets() moves the member away when it closes the onboarding, so null here means
        // closed while waiting.
        if (!modalSheetGenericWrapper_) {  // closed while it waited for its turn: it ends now
          if (auto wrapper = self->lock()) wrapper->closeSheet();
          return;
        }
        const bool preloading = preloadOnboarding([this, alive, introduction] {
          // The page may take a while to load; by then the onboarding may have been closed and its
          // window may be gone.
          if (!alive.lock() || !onboarder_ || !window_) return;
          window_->showPresentationOver(parent_);
          onboarder_->movePreloadedPresentationToParentWindow(window_);
          *introduction = Introduction::Shown;
        });
        if (!preloading) {
          paneLog(kTag, 0, "QBSSO: the sign-in onboarding cannot be preloaded");
          *introduction = Introduction::Unavailable;
          // Closing the sheet brings the completion block below into play, which clears busy_ and
          // runs the caller's completion.
          if (modalSheetGenericWrapper_) modalSheetGenericWrapper_->closeSheet();
        }
      });
  *self = modalSheetGenericWrapper_;
  busy_ = true;
  owner->modalQueue().scheduleModalNotificationWithViewControllerWithCompletionBlockWithParentWindow(
      modalSheetGenericWrapper_,
      [this, alive = std::weak_ptr<bool>(alive_), completion, introduction, asked](QWidget*, std::int64_t,
                                                                                   std::optional<bool>) {
        if (!alive.lock()) return;
        busy_ = false;
        // An introduction closed while still Waiting leaves the setting alone too, and so is
        // offered again.
        if (auto agent = proxy(); agent && *introduction == Introduction::Shown)
          agent->setDeviceSettingsUnitIdSettings(kGlobalSettingsId, kGlobalSettingsId,
                                                 plist::Dictionary{{kOnboardingHasRunKey, true}});
        // A user who asked to sign in still gets there when the introduction fails; for a mere
        // offer nothing more happens.
        if (*introduction == Introduction::Unavailable && asked == Asked::ByUser) {
          paneLog(kTag, 1, "QBSSO: the sign-in onboarding cannot be shown, the sign-in goes on in the browser");
          openWebSSOBrowser();
        }
        if (completion) completion();
      },
      parent_);
  return true;
}

// Validates the session, then refreshes the account and opens the matching view. An invalid
// session is signed out at the agent first, and then the user is asked to log in again.
void QBSSO::sessionCheck(const Block& completion) {
  validateLoggedInSession([this, alive = std::weak_ptr<bool>(alive_), completion](
                              bool success, const plist::Dictionary& info, const std::string&) {
    if (!alive.lock()) return;
    // Before the result is looked at, so that the drape comes down on success and on failure
    // alike.
    drapeDown();
    if (info.getInteger("error_code") == 401) paneLog(kTag, 3, "QBSSO: openInParentWindow  401 received!");
    if (!success) {
      // The footer shows signed out at once, without waiting for the agent to answer the sign-out
      // below.
      if (delegate_) delegate_->updateLoggedInUI(false);
      signOutManualAction(
          [this, alive, completion](bool signedOut, const plist::Dictionary&, const std::string& error) {
            if (!alive.lock()) return;
            if (!signedOut) {
              showSignOutFailedModalWithCompletionBlock(error, completion);
              return;
            }
            if (delegate_) delegate_->updateLoggedInUI(false);
            showLoginNeededModalWithCompletionBlock(completion);
          },
          false);
      return;
    }
    getInfo([this, alive, completion](bool ok, const plist::Dictionary& reply, const std::string&) {
      if (!alive.lock()) return;
      if (!ok) {
        // Code 600 stands for being offline, as the log lines below say. If the cache still holds
        // a token, the window opens with the cached account; any other failure ends the opening
        // without a sheet.
        const bool offline = reply.getInteger("error_code") == 600;
        if (isSignedIn() && offline) {
          paneLog(kTag, 3, "We received error code 600, and we are still signed in.");
          paneLog(kTag, 3, "This most likely means we are not presently connected to the Internet.");
        } else {
          endWithoutSheet(completion);
          return;
        }
      }
      openAfterInfo(completion);
    });
  });
}

void QBSSO::openAfterInfo(const Block& completion) {
  AccountWindow* owner = shell();
  CorvaneRoundedButtonView* badge = owner ? owner->profileButton() : nullptr;
  if (isVerified()) {
    if (badge) {
      // The badge on the profile button marks an unverified account, so it goes once the account
      // is verified.
      badge->setShowBadge(false);
      badge->update();
    }
    // loginView() is a fallback: for a signed-in, verified account the callee shows the profile
    // whatever view it is given, and otherwise this view leads to the browser.
    if (!openInParentWindowWithViewCompletionBlock(parent_, loginView(), completion)) endWithoutSheet(completion);
    return;
  }
  if (badge) {
    badge->setShowBadge(true);
    badge->update();
  }
  // Asks again because the account may have been verified since the last reply, and a new answer
  // can update cache_. A good answer, or being offline (600), leads to the profile; any other
  // error leads to the login path.
  getInfo([this, alive = std::weak_ptr<bool>(alive_), completion](bool ok, const plist::Dictionary& reply,
                                                                  const std::string&) {
    if (!alive.lock()) return;
    const bool profile = ok || reply.getInteger("error_code") == 600;
    if (!openInParentWindowWithViewCompletionBlock(parent_, profile ? profileViewController().view() : loginView(),
                                                   completion))
      endWithoutSheet(completion);
  });
}

// The given view is a request, not a promise: signed-in accounts get the profile, the login and
// creation views become the browser or the keyring notice, and only other views are queued as
// given. False means that completion has not run, and openAfterInfo then runs it itself.
bool QBSSO::openInParentWindowWithViewCompletionBlock(QWidget* window, QWidget* view, const Block& completion) {
  if (!window) return false;
  parent_ = window;
  if (!parent_ || !ensureWindow()) return false;
  if (isSignedIn() && !isVerified()) {
    paneLog(kTag, 3, "QBSSO: verifcationResendController not supported in WEBSSO mode");
    return false;
  }
  if (isSignedIn()) {
    queueSheet(profileViewController().view(), completion);
    return true;
  }
  paneLog(kTag, 3, "QBSSO: loginView or creationView not supported in WEBSSO mode");
  if (view == loginView() || view == creationView()) {
    if (isKeyringLocked()) {
      showKeyringLockedModalWithCompletionBlock(completion);
      return true;
    }
    openWebSSOBrowser();
    endWithoutSheet(completion);
    return true;
  }
  queueSheet(view, completion);
  return true;
}

void QBSSO::showLoginNeededModalWithCompletionBlock(const Block& completion) {
  AccountWindow* owner = shell();
  if (!owner) return;
  loginNeededModalController_ = std::make_shared<GenericModalNotificationViewController>(resources_);
  loginNeededModalController_->setOkButtonTitle(paneLocalizedString(resources_, "LOG_IN"));
  loginNeededModalController_->setNotificationText(paneLocalizedString(resources_, "LOGIN_NEEDED_NOTIF"));
  busy_ = true;
  // Queued without a parent window, unlike the account sheets, which pass parent_.
  owner->modalQueue().scheduleModalNotificationWithViewControllerWithCompletionBlock(
      loginNeededModalController_,
      [this, alive = std::weak_ptr<bool>(alive_), completion](QWidget*, std::int64_t code, std::optional<bool>) {
        if (!alive.lock()) return;
        busy_ = false;
        // Completion runs whatever the answer was; only result code 0 goes on to open the browser.
        if (completion) completion();
        if (code == 0) {
          paneLog(kTag, 3, "QBSSO: showLoginNeededModalWithCompletionBlock not supported in WEBSSO mode");
          openWebSSOBrowser();
        }
      });
}

void QBSSO::showKeyringLockedModalWithCompletionBlock(const Block& completion) {
  AccountWindow* owner = shell();
  if (!owner) {
    // With no window to show the notice in, the completion still has to run, or its caller would
    // wait for a sheet that never comes.
    endWithoutSheet(completion);
    return;
  }
  keyringLockedModalController_ = std::make_shared<GenericModalNotificationViewController>(
      resources_, GenericModalNotificationViewController::NoCancelButton{});
  keyringLockedModalController_->setNotificationText(paneLocalizedString(resources_, "SSO_KEYRING_LOCKED"));
  queueNotice(*owner, keyringLockedModalController_, completion);
}

// Shared path of the notices that need no decision: the result code is ignored. busy_ covers the
// wait in the queue as well as the time on screen, and is cleared before completion runs so that
// completion sees the controller free.
void QBSSO::queueNotice(AccountWindow& owner, std::shared_ptr<ModalSheetViewController> notice,
                        const Block& completion) {
  busy_ = true;
  owner.modalQueue().scheduleModalNotificationWithViewControllerWithCompletionBlock(
      std::move(notice),
      [this, alive = std::weak_ptr<bool>(alive_), completion](QWidget*, std::int64_t, std::optional<bool>) {
        if (!alive.lock()) return;
        busy_ = false;
        if (completion) completion();
      });
}

void QBSSO::showSignOutFailedModalWithCompletionBlock(const std::string& error, const Block& completion, SignOutBy by) {
  AccountWindow* owner = shell();
  // kTimedOutError is the text that timeout() and the not-sent path hand out, so it means that the
  // agent gave no answer; any other text, even an empty one, counts as an answer.
  const bool answered = error != kTimedOutError;
  const char* which = by == SignOutBy::User ? "the user's sign-out" : "the sign-out after an invalid session";
  // What the agent said is for the log: the person reads the window's own words.
  if (answered)
    paneLog(kTag, 0, "QBSSO: %s failed: %s", which, error.empty() ? "the agent gave no reason" : error.c_str());
  else
    paneLog(kTag, 0, "QBSSO: %s failed (no answer in time)", which);
  // No answer (no agent to ask) is not the agent's failure: nothing to say about it.
  if (!owner || !answered) {
    // The log line is already written, so only the completion remains to be run.
    if (completion) completion();
    return;
  }
  // The footer follows what the agent holds now: a failed sign-out may still have ended the
  // session there.
  if (delegate_) delegate_->updateLoggedInUI(!isLoggedOut());
  signOutFailedModalController_ = std::make_shared<GenericModalNotificationWithTitleViewController>(
      resources_, GenericModalNotificationViewController::NoCancelButton{});
  signOutFailedModalController_->setTitleText(paneLocalizedString(resources_, "SSO_SIGN_OUT_FAILED_TITLE"));
  signOutFailedModalController_->setNotificationText(paneLocalizedString(resources_, "SSO_SIGN_OUT_FAILED"));
  queueNotice(*owner, signOutFailedModalController_, completion);
}

// The session check without an opening: no drape, no completion and nothing shown while the
// session is valid. An invalid one is signed out as in sessionCheck, and then the login notice or
// the failure notice comes up.
void QBSSO::IsValidLoggedInSession() {
  if (isLoggedOut()) return;
  validateLoggedInSession([this, alive = std::weak_ptr<bool>(alive_)](bool success, const plist::Dictionary& info,
                                                                      const std::string&) {
    if (!alive.lock() || success) return;
    const std::int64_t code = info.getInteger("error_code");
    if (code == 401) paneLog(kTag, 3, "QBSSO: IsValidLoggedInSession  401 received!");
    // Code 600 means offline, which says nothing about the session, so it is left as it is.
    if (code == 600) return;
    signOutManualAction(
        [this, alive](bool signedOut, const plist::Dictionary&, const std::string& error) {
          if (!alive.lock()) return;
          if (!signedOut) {
            showSignOutFailedModalWithCompletionBlock(error, {});
            return;
          }
          if (delegate_) delegate_->updateLoggedInUI(false);
          showLoginNeededModalWithCompletionBlock({});
        },
        false);
  });
}

bool QBSSO::isLoggedOut() {
  auto agent = proxy();
  // Asks the agent and not cache_. With no agent the answer is false, meaning "not known to be
  // logged out"; callers then go on to a request, which comes back as timed out.
  return agent && !agent->SSOIsUserLoggedIn();
}

// Also ends a sheet whose turn has come but which has not begun; closeShown() leaves that one
// alone and ends just a sheet already up.
void QBSSO::close() { closeSheets(true); }

void QBSSO::closeShown() { closeSheets(false); }

void QBSSO::closeSheets(bool alsoAtItsTurn) {
  drapeDown();
  // The delegate hears of it before anything is taken down, while the sheets and parent_ are still
  // in place.
  if (delegate_) delegate_->SSOControllerWillClose(*this);
  // The sheet up ends (kept: its end takes it out of sheets_), or the one whose turn has
  // come; the results still waiting in the queue keep their turn, and the controller stays
  // busy until they have ended.
  std::shared_ptr<QBSSOSheetWrapper> sheet = sheetUp();
  if (!sheet && alsoAtItsTurn) sheet = sheetAtItsTurn();
  if (sheet) sheet->closeWhenShownOrDue();
  const auto due = [](const std::shared_ptr<QBSSOSheetWrapper>& queued) { return !queued->isClosedBeforeItsTurn(); };
  // A sheet stays in sheets_ until its end is reported, so busy_ remains true here while the one
  // being closed is on its way out or another still waits. sheetEnded() clears it in the end.
  busy_ = std::any_of(sheets_.begin(), sheets_.end(), due);
  // Qt deletes child widgets together with their parent; taken out of its parent, the onboarder's
  // view survives the window it was shown in.
  if (onboarder_ && onboarder_->view()) onboarder_->view()->setParent(nullptr);
  if (modalSheetGenericWrapper_) {
    // Moved into a local first, so that the member is already null when closeSheet() runs or when
    // the waiting block gets its turn; that block takes null as the sign to end at once.
    auto wrapper = std::move(modalSheetGenericWrapper_);
    wrapper->closeSheet();
    // The introduction's sheet lies over the page as its child: it goes with its sheet.
    if (window_) window_->hide();
  }
  // Without a parent window, the background shade on the owner's sheet is taken away and the
  // account window is hidden directly.
  if (!parent_) {
    if (AccountWindow* owner = shell())
      owner->modalQueue().showBackgroundShadeOnSheetWithCompletionBlock(false, owner->mainWindow(), {});
    if (window_) window_->hide();
  }
  // Cleared last, since the test above still needs it. The next opening sets it again.
  parent_ = nullptr;
}

void QBSSO::recordUIDismissedInAnayltics() {
  auto* a = analytics();
  if (!a) return;
  // Counts as the sign-up page only while the creation view is on display; everything else, even
  // no window at all, is reported as the login page.
  const bool signup = window_ && creationView_ && window_->currentView() == creationView_;
  a->SSOUIDismissed(signup ? kSignupPage : kLoginPage);
}

void QBSSO::closeAction() {
  // Recorded before close(), which may take down the window whose current view decides the page.
  recordUIDismissedInAnayltics();
  close();
}

void QBSSO::cancelOperation() {
  recordUIDismissedInAnayltics();
  close();
}

void QBSSO::setGreeting() {
  const plist::Dictionary account =
      cache_.value_or(plist::Dictionary{{"userinfo", plist::Dictionary{{"firstname", "unknown_user"}}}});
  const plist::Dictionary* info = account.getDict("userinfo");
  const std::string first = info ? info->getString("firstname") : std::string();
  // The first name is preferred, in upper case, and the initials step in when it is empty. With a
  // welcome text of "Welcome", "Ann" gives "Welcome, ANN!" and no name at all gives "Welcome!".
  QString name = !first.empty() ? QString::fromStdString(first).toUpper()
                                          : QString::fromStdString(initials().value_or(""));
  const QString welcome = paneLocalizedString(resources_, "WELCOME");
  // Both values go in through one arg() call, which replaces the markers together, so a name that
  // itself contains "%1" is left as it is.
  QString text = name.isEmpty() ? QString("%1!").arg(welcome) : QString("%1, %2!").arg(welcome, name);
  if (text.isEmpty()) text = "??";
  successViewController_->setGreeting(text);
}

void QBSSO::switchToViewAnimate(QWidget* view, bool animate) {
  if (!view) return;
  // Before the early return below, so the greeting follows the account even when the success view
  // is already on display.
  if (view == successViewController_->view()) setGreeting();
  // Showing the current view again is no switch: the appear calls on its controller are skipped,
  // which matters because queueSheet and windowAtTurn often ask for the same view twice.
  if (!ensureWindow() || window_->currentView() == view) return;
  QBSSOViewController* controller = QBSSOViewController::controllerOf(view);
  // The order is part of the contract: viewWillAppear, then the switch, then viewDidAppear. Plain
  // widgets without a controller are simply switched to.
  if (controller) controller->viewWillAppear();
  window_->switchTo(view, animate);
  if (controller) controller->viewDidAppear();
}

// Covers the parent window when there is one, otherwise the account window; with neither, nothing
// happens.
void QBSSO::drapeUp() { drapeUpForWindow(parent_ ? parent_.data() : static_cast<QWidget*>(window_)); }

void QBSSO::drapeUpForWindow(QWidget* window) {
  if (!window) return;
  // One drape is made on first use and moved from window to window after that.
  if (!drape_) drape_ = new QBSSODrape;
  static_cast<QBSSODrape*>(drape_.data())->coverWindow(window);
}

void QBSSO::drapeDown() {
  if (drape_) static_cast<QBSSODrape*>(drape_.data())->uncover();
}

// isHidden() tells whether the drape itself was hidden, not whether it can be seen, so a drape
// over a window that is not on screen still counts as up.
bool QBSSO::drapeIsUp() const { return drape_ && drape_->parentWidget() && !drape_->isHidden(); }

bool QBSSO::preloadOnboarding(const Block& done) {
  if (!onboarderMaker_) return false;
  // Each call makes a new onboarder. The old one is replaced before its delegate is, so it does
  // not outlive the object it points to.
  onboarder_ = onboarderMaker_(loop());
  if (!onboarder_) return false;
  onboarderDelegate_ = std::make_unique<OnboardingCloser>(*this);
  onboarder_->setDelegate(onboarderDelegate_.get());
  // The delegate is set before the preload starts, so a close call during loading reaches the
  // controller. False means that loading did not begin, and the caller then closes the sheet.
  return onboarder_->preloadForFeatureDone(kSignInOnboardingFeature, done);
}

// The navigate hint means that the user chose to go on to sign-in: the origin is recorded and the
// browser opens. Every hint, this one included, ends in close().
void QBSSO::closeOnboarderHint(std::int32_t hint) {
  if (hint == kOnboarderNavigateHint) {
    if (auto* a = analytics()) a->SSOLoginOrigination(kOriginationOnboarding);
    // Taken out of its parent before the sign-in page opens; close() repeats the step, which does
    // no harm to a view that has no parent.
    if (onboarder_ && onboarder_->view()) onboarder_->view()->setParent(nullptr);
    paneLog(kTag, 3, "QBSSO: closeOnboarder loginview not supported in WEBSSO mode");
    openWebSSOBrowser();
  }
  close();
}

// The fragment decides: "#learn" opens the onboarding, any other fragment starts the sign-in in
// the browser, and a link without one is opened as an ordinary link and reported to analytics.
void QBSSO::linkClicked(const QUrl& url) {
  const QString fragment = url.fragment();
  if (fragment == "learn") {
    // Needs an onboarder from an earlier preload and an existing window; without both, the click
    // does nothing.
    if (onboarder_ && window_) onboarder_->openForFeatureInParentWindow(kSignInOnboardingFeature, window_);
    return;
  }
  if (!fragment.isEmpty()) {
    openWebSSOBrowser();
    return;
  }
  links_.openLink(url);
  if (auto* a = analytics()) a->externalLinkOpened(url.toString().toStdString());
}

}  // namespace prefpane
