#pragma once
// The settings window's one object for the user's account: it owns the account sheet,
// keeps the window's copy of the agent's account cache and carries every account and
// backup request of the window to the agent. Each request gets a fresh request id (an
// upper-case UUID text), its caller's reply block and a time-out timer; the agent's answer
// comes back as an account message under that id and reaches the block once, on the main
// loop. A request that the agent leaves unanswered ends with NO, {"error_code": 408} and
// "QBSSORequestTimedOut", and the agent is told to cancel it; so does a request that
// cannot be sent at all (no agent link), on the next turn of the loop.
//
// Signing in happens in the user's browser (QBSSO+WebSignIn.cpp): the sheet never collects
// a password, and the e-mail, sign-up, social and subscription operations only log that
// they are not supported.
//
// May call: the window that owns it (AccountWindow, handed by the shell: its page, its
// device, its sheets and shade, its footer), the agent link, the analytics object, the
// system's browser. Main thread only.

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/plist/Value.h"
#include "Platform/runloop/RunLoop.h"

class QUrl;

namespace onboarder {
class QBOnboarderCore;
class QBOnboarderCoreDelegate;
}  // namespace onboarder

namespace corv {
class QBAnalytics;
}

namespace corv::ui {
class SystemLinks;
}

namespace prefpane {

class CorvaneProgressIndicatorDrape;
class GenericModalNotificationViewController;
class GenericModalNotificationWithTitleViewController;
class ModalSheetViewController;
class ModalSheetViewControllerGenericWrapper;
class PaneResources;
class QBDaemonProxy;
class QBSSO;
class QBSSOFailureViewController;
class QBSSOSheet;
class QBSSOSheetWrapper;
class QBSSOSuccessViewController;
class QBSSOUserProfile;
class QBSSOViewController;
class QBUIDaemonInterface;
class AccountWindow;

class QBSSODelegate {
 public:
  virtual ~QBSSODelegate() = default;
  // The footer's account controls follow the sign-in state.
  virtual void updateLoggedInUI(bool signedIn) = 0;
  // The account sheet is about to close.
  virtual void SSOControllerWillClose(QBSSO&) {}
};

class QBSSO {
 public:
  // succeeded, info (empty for none), error (empty for none).
  using Response = std::function<void(bool success, const plist::Dictionary& result, const std::string& error)>;
  using Block = std::function<void()>;

  static constexpr double kDefaultTimeoutSeconds = 35.0;
  static constexpr std::int64_t kTimedOutCode = 408;
  static constexpr const char* kTimedOutError = "QBSSORequestTimedOut";
  static constexpr const char* kTimeoutKey = "sso.timeout";
  static constexpr const char* kMessagingNotification = "com.corvane.manager.sso.messaging";
  static constexpr const char* kEventNotification = "com.corvane.manager.sso.event";
  static constexpr const char* kOnboardingHasRunKey = "SSOOnboardingHasRun";
  // The notice's text when no browser could be opened for the sign-in.
  static constexpr const char* kBrowserNotOpenedTextKey = "SSO_BROWSER_NOT_OPENED";
  static constexpr const char* kAutobackupsKey = "SSOAutobackups";
  static constexpr const char* kLoginNotificationPresentedKey = "SSOLoginNotificationPresented";
  static constexpr const char* kWebSSOURLOverrideKey = "com.corvane.Corv-Brivel.sso.websso.url";
  static constexpr std::uint32_t kGlobalSettingsId = 0xFFFF;
  static constexpr std::int32_t kSignInOnboardingFeature = 4;

  // `window`: the window that owns the controller, also its delegate (null: none); `link`:
  // the window's agent link, which outlives the controller; `loop`: the window's, which the
  // controller's requests and timers run on.
  // Makes the onboarding presenter for the sign-in onboarding, or none when its package is
  // missing; the pane library hands the window the web presenter's (SignInOnboarding.h).
  // Empty: the sign-in onboarding cannot be preloaded (logged) and its sheet ends at once.
  using OnboarderMaker = std::function<std::unique_ptr<onboarder::QBOnboarderCore>(runloop::RunLoop& loop)>;

  // `resources`: the window's pictures and texts, and `links`, what opens the sheet's web
  // and mail links and the sign-in's browser, which outlive the controller; `analytics`:
  // where the account's usage events go, the window's object (null: nowhere).
  QBSSO(AccountWindow* window, QBUIDaemonInterface& link, const PaneResources& resources,
        const corv::ui::SystemLinks& links, runloop::RunLoop& loop, OnboarderMaker onboarder,
        corv::QBAnalytics* analytics);
  virtual ~QBSSO();
  QBSSO(const QBSSO&) = delete;
  QBSSO& operator=(const QBSSO&) = delete;

  QBSSODelegate* delegate() const { return delegate_; }
  // The window's pictures and texts: what the account sheet's views show.
  const PaneResources& resources() const { return resources_; }
  const corv::ui::SystemLinks& systemLinks() const { return links_; }
  // Where the account sheet's usage events go (null: nowhere).
  corv::QBAnalytics* analytics() const { return analytics_; }
  void setDelegate(QBSSODelegate* delegate) { delegate_ = delegate; }
  // The window that owns the controller takes itself back as it goes (null: none).
  void setShell(AccountWindow* window) { shell_ = window; }

  // ---- shell hooks ----
  virtual void daemonConnected() { loadCacheFromDisk(); }
  void handleSSOEvent();
  void userSignOutUpdateFooter();
  // Does nothing visible: the subscription status is not asked for in this system.
  virtual void checkEmailSubscription();

  // ---- opening and closing the account sheet ----
  // Who asked: the window offering the sign-in onboarding by itself, or the user's SIGN IN.
  // A sign-in the user asked for goes on to the browser where the onboarding cannot be
  // shown; an offer then ends without anything shown.
  enum class Asked { Offered, ByUser };
  virtual bool openInParentWindowCompletionBlock(QWidget* window, const Block& completion,
                                                 Asked asked = Asked::Offered);
  bool openInParentWindowWithViewCompletionBlock(QWidget* window, QWidget* view, const Block& completion);
  void showLoginNeededModalWithCompletionBlock(const Block& completion);
  // The notice that the account waits for the keyring to be unlocked.
  void showKeyringLockedModalWithCompletionBlock(const Block& completion);
  // Who asked for a sign-out: the window by itself (the session was no longer valid), or
  // the user from the profile.
  enum class SignOutBy { InvalidSession, User };
  // The notice of a sign-out that the agent answered with a failure: a heading and a text of
  // the window's string tables, whatever the agent said (its reason goes to the window's
  // log). A sign-out never answered ends without one.
  void showSignOutFailedModalWithCompletionBlock(const std::string& error, const Block& completion,
                                                 SignOutBy by = SignOutBy::InvalidSession);
  virtual void IsValidLoggedInSession();
  bool isLoggedOut();
  // Ends the account sheet on screen, else the result whose turn has come (its shade still
  // fading in), and the sign-in introduction; the results still waiting in the window's
  // queue keep their turn.
  virtual void close();
  // Ends the account sheet on screen and the sign-in introduction only, as a tour that
  // starts does: a result not on screen yet, also one whose turn came as the tour made its
  // way, is shown in its turn.
  void closeShown();
  // The sheet's close button and the Escape key: the dismissal is recorded, then close.
  void closeAction();
  void cancelOperation();
  void switchToView(QWidget* view) { switchToViewAnimate(view, false); }
  void switchToViewAnimate(QWidget* view, bool animate);
  void drapeUp();
  void drapeUpForWindow(QWidget* window);
  void drapeDown();
  bool drapeIsUp() const;
  bool preloadOnboarding(const Block& done);
  void linkClicked(const QUrl& url);
  // The sign-in onboarding's end: "navigate" (hint 1) goes on to the browser sign-in; every
  // hint closes the sheet.
  static constexpr std::int32_t kOnboarderNavigateHint = 1;
  void closeOnboarder() { closeOnboarderHint(0); }
  void closeOnboarderHint(std::int32_t hint);
  void recordUIDismissedInAnayltics();

  bool busy() const { return busy_; }
  void setBusy(bool busy) { busy_ = busy; }
  QWidget* parent() const { return parent_; }

  // ---- account state, from the window's copy of the cache ----
  virtual bool isSignedIn() const;
  // The agent keeps the account where the keyring cannot give it now (locked since the
  // login): neither signed in nor out until the unlock, and no sign-in is asked for.
  bool isKeyringLocked() const;
  virtual bool isVerified() const;
  std::optional<plist::Dictionary> cachedAccountInfo() const { return cache_; }
  std::optional<plist::Dictionary> userInfo() const;
  std::optional<std::string> firstName() const;
  std::optional<std::string> lastName() const;
  std::optional<std::string> email() const;
  std::optional<std::string> fullName() const;
  std::optional<std::string> initials() const;
  void loadCacheFromDisk();
  static bool _isValidEmail(const std::string& text);

  // ---- agent requests ----
  void validateLoggedInSession(const Response& response);
  virtual void getInfo(const Response& response);
  void signOutManualAction(const Response& response, bool manual);
  void resend(const Response& response);
  void listBackUps(const Response& response);
  void deleteBackUpAtPathWithResponse(const std::string& path, const Response& response);
  void restoreBackUpWithResponse(const std::string& path, const Response& response);
  virtual void storeBackUpForDeviceSerialReasonResponse(std::uint32_t pid, std::uint32_t unitId, int reason,
                                                        const Response& response);
  void settingsChangedForDeviceSerialResetResponse(std::uint32_t pid, std::uint32_t unitId, bool reset,
                                                   const Response& response);
  // The active device's backup, changed settings and reset defaults.
  virtual void storeBackUpforReason(int reason, const Response& response);
  virtual void settingsChanged(const Response& response);
  virtual void settingsReset(const Response& response);

  // Operations this system does not offer: each logs one line and never answers.
  void signInWithEmailPasswordResponse(const std::string& email, const std::string& password,
                                       const Response& response);
  void signUpWithEmailPasswordFirstNameLastNameResponse(const std::string& email, const std::string& password,
                                                        const std::string& first, const std::string& last,
                                                        const Response& response);
  void signInWithFacebookIdAccess(const std::string& user, const std::string& id, const std::string& access);
  void signInWithGoogleIdAccess(const std::string& user, const std::string& id, const std::string& access);
  void loginWithFaceBookId(const std::string& id);
  void loginWithGoogleId(const std::string& id);
  virtual void forgotPasswordResponse(const std::string& email, const Response& response);
  virtual void subscribeToEmailNotificationsWithResponse(bool subscribe, const Response& response);
  // Does nothing at all.
  virtual void emailSubscriptionStatus(const Response& response);

  // ---- reply handling ----
  void response(const plist::Dictionary& userInfo);
  void timeout(const std::string& request);
  void setupTimerForRequestInterval(const std::string& request, double seconds);
  double dynamicTimeoutValue() const;
  static std::string newRequestId();

  // ---- web sign-in (QBSSO+WebSignIn.cpp) ----
  static const char* webSSORedirectURL();
  // Opens the sign-in page in the default browser; without one, a notice says so.
  void openWebSSOBrowser();
  void showBrowserNotOpenedNotice();
  virtual void handleWebSSOURL(const std::string& url);
  void loginWithWebSSOVerifierChallangeWindow(const std::string& code, const std::string& verifier,
                                              const std::string& challenge, QWidget* window);
  void signInWitWebSSOVerifierChallangeResponse(const std::string& code, const std::string& verifier,
                                                const std::string& challenge, const Response& response);
  void showSuccessView();
  void showFailureView();
  // The authorization page's address for a challenge: the override when it is an https
  // address, else the installed settings'.
  std::string webSSOAuthorizationURL(const std::string& challenge) const;
  // The redirect's query as name -> value, not decoded.
  static std::map<std::string, std::string> redirectParameters(const std::string& url);
  const std::string& verifier() const { return verifier_; }
  const std::string& challenge() const { return challenge_; }

  // ---- what the views and tests reach ----
  QBSSOSheet* window();
  QBSSOSuccessViewController& successViewController() { return *successViewController_; }
  QBSSOFailureViewController& failureViewController() { return *failureViewController_; }
  QBSSOUserProfile& profileViewController();
  QWidget* loginView();
  QWidget* creationView();
  // The account views a test may switch to (for grabs).
  std::size_t pendingRequestCount() const { return requests_.size(); }
  bool hasTimerForRequest(const std::string& request) const { return requestTimers_.count(request) != 0; }
  // How often the sheet was asked to open, and how many redirects arrived (tests and log).
  int sheetsOpened() const { return sheetsOpened_; }
  int redirectsReceived() const { return redirects_; }
  // The sign-in code of the last redirect, until it has been handed to the agent.
  const std::optional<std::string>& pendingSignInCode() const { return code_; }
  // The agent, when the window has a link to it (the views' cache writes).
  std::shared_ptr<QBDaemonProxy> agentProxy() const { return proxy(); }
  // The view the sheet shows now (null when none).
  QWidget* currentContentView() const;

 protected:
  // Sends one agent request under a fresh id (Sending a request); `send` makes the call and
  // tells whether it went out.
  void sendRequest(const char* operation, const char* method, const Response& response,
                   const std::function<bool(QBDaemonProxy&, const std::string&)>& send);
  static void logNotSupported(const char* operation);

 private:
  friend class QBSSOViewController;
  AccountWindow* shell() const { return shell_; }
  std::shared_ptr<QBDaemonProxy> proxy() const;
  runloop::RunLoop& loop() const;
  std::optional<plist::Dictionary> globalSettings() const;
  void accountMessage(const std::string& name, const plist::Dictionary& userInfo);
  // Queues a sheet of the account window with the shell over `parent_`: at its turn the
  // window shows `view` (after `prepare`, which sets up what the view says then); `ended`
  // runs when the sheet ends.
  void queueSheet(QWidget* view, const Block& ended, const Block& prepare = {});
  // The window for a queued sheet whose turn has come, showing `view`.
  QWidget* windowAtTurn(QWidget* view, const Block& prepare);
  void sheetEnded(const QBSSOSheetWrapper* sheet, QWidget* shown);
  // The sheet of this controller that lies on its window now (null: none).
  std::shared_ptr<QBSSOSheetWrapper> sheetUp() const;
  // The sheet of this controller that the window's queue shows now, its shade still fading
  // in (null: none).
  std::shared_ptr<QBSSOSheetWrapper> sheetAtItsTurn() const;
  void closeSheets(bool alsoAtItsTurn);
  void sessionCheck(const Block& completion);
  void openAfterInfo(const Block& completion);
  void webSignInReply(bool success, const plist::Dictionary& info);
  void showResultView(QWidget* view, const Block& prepare = {});
  // Queues a notice of this controller over the window: busy until it ends, then `completion`.
  void queueNotice(AccountWindow& owner, std::shared_ptr<ModalSheetViewController> notice, const Block& completion);
  void showFailureViewNotKept(bool notKept);
  void setGreeting();
  bool ensureWindow();

  QBSSODelegate* delegate_;
  AccountWindow* shell_;
  QBUIDaemonInterface& link_;
  runloop::RunLoop& loop_;
  OnboarderMaker onboarderMaker_;
  const PaneResources& resources_;
  const corv::ui::SystemLinks& links_;
  corv::QBAnalytics* analytics_;
  int accountObserver_ = 0;
  bool busy_ = false;
  QPointer<QWidget> parent_;
  QPointer<QBSSOSheet> window_;
  QPointer<QWidget> loginView_;
  QPointer<QWidget> creationView_;
  QPointer<QWidget> drape_;
  std::unique_ptr<QBSSOSuccessViewController> successViewController_;
  std::unique_ptr<QBSSOFailureViewController> failureViewController_;
  std::unique_ptr<QBSSOUserProfile> profileViewController_;
  std::unique_ptr<onboarder::QBOnboarderCore> onboarder_;
  std::unique_ptr<onboarder::QBOnboarderCoreDelegate> onboarderDelegate_;
  // The sheets queueSheet queued that have not ended, oldest first: one at a time shows the
  // window, each with its own view; the last one's end frees the window's view.
  std::vector<std::shared_ptr<QBSSOSheetWrapper>> sheets_;
  std::shared_ptr<ModalSheetViewControllerGenericWrapper> modalSheetGenericWrapper_;
  std::shared_ptr<GenericModalNotificationViewController> loginNeededModalController_;
  std::shared_ptr<GenericModalNotificationViewController> keyringLockedModalController_;
  std::shared_ptr<GenericModalNotificationWithTitleViewController> signOutFailedModalController_;
  std::map<std::string, Response> requests_;
  std::map<std::string, runloop::SourceRef> requestTimers_;
  std::optional<plist::Dictionary> cache_;
  std::string verifier_;
  std::string challenge_;
  std::optional<std::string> code_;
  int sheetsOpened_ = 0;
  int redirects_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace prefpane
