#pragma once
// The agent's one object for the user's account: the settings window's account requests
// (handed on by the settings-interface server with a request id and a reply) and the
// application delegate's own become operations of the identity client, the cloud data
// client or the backup orchestrator; each outcome becomes one reply
// {"succeeded", "info", "error"} under its request id. It keeps the account cache (persisted
// in "sso.cache" without its tokens, which live in the secret store with the refresh token),
// the automatic sign-out flag, and posts the account event after every sign-in attempt and
// sign-out.
//
// Requests arrive on the main loop; the clients answer on their own threads, and every
// answer continues on the main loop before it touches the request table, the cache or the
// settings. Secrets (passwords, tokens) never reach the log.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "CrossPlatform/account-clients/src/cidp.h"
#include "CrossPlatform/account-clients/src/ssodata.h"
#include "CrossPlatform/ssoutil/src/ssoBackup.h"
#include "Mac/Daemon/account/AccountSecrets.h"
#include "Mac/Daemon/account/ServiceReachability.h"
#include "Mac/Daemon/account/AccountBackend.h"
#include "Platform/ipc/NotificationCenter.h"
#include "Platform/plist/Value.h"
#include "Platform/runloop/RunLoop.h"

class QBSettingsManager;
namespace defaults {
class UserDefaults;
}

namespace agent {

inline constexpr const char* kNotificationSSOEvent = "com.corvane.manager.sso.event";

class QBSSOBackend : public AccountBackend {
 public:
  struct Device {
    std::string name;
    std::uint32_t productId = 0;
    std::uint32_t unitId = 0;
  };
  struct Services {
    runloop::RunLoop* mainLoop = nullptr;
    QBSettingsManager* settings = nullptr;
    defaults::UserDefaults* userDefaults = nullptr;  // the overrides of the services; may be null
    ipc::NotificationCenter* notifications = nullptr;  // the account event
    std::shared_ptr<secrets::SecretStore> secrets;
    corv::sso::cidp* identity = nullptr;
    corv::sso::ssodata* data = nullptr;
    corv::ssoUtil::ssoBackup* orchestrator = nullptr;
    std::string identityUrl;  // the account service's built-in base URL
    std::string userAgent;    // "Brivel/<version> (Linux <VERSION_ID>)"
    int reachabilityTimeoutMs = 3000;
    std::function<bool(const ServiceEndpoint&, int timeoutMs)> reachable = [](const ServiceEndpoint& e, int ms) {
      return serviceReachable(e, ms);
    };
    // The connected devices the settings window shows.
    std::function<std::vector<Device>()> devices;
    std::function<std::string()> computerIdentifier;
    std::function<void()> enableUserVerificationCheckTimer;
    // The first-backup pass after a user-information reply.
    std::function<void()> backupDevicesAsNeeded;
    std::function<void()> userDidSignOut;
  };

  explicit QBSSOBackend(Services services);
  ~QBSSOBackend() override;

  // -- AccountBackend
  bool isUserLoggedIn() override;
  bool isVerified() override;
  void request(const std::string& operation, const plist::Array& arguments, const std::string& requestId,
               Reply reply) override;
  void cancelOperation(const std::string& requestId) override;
  plist::Dictionary cachedAccountInfo() override;
  bool didAutomaticallySignout() override;
  void setAutomaticallySignout(bool on) override;
  void validateLoggedInSession(Reply reply) override;
  void getLoggedInUserInfo(Reply reply) override;
  void signOutFromLoggedInSession(Reply reply) override;
  void whenSecretsRead(std::function<void()> work) override;
  // The Secret Service says something changed (a keyring unlocked, started or replaced):
  // the store asks it again (as `change` lets it), an account not known yet or not signed
  // in is read again, and a user it holds is signed in. Main loop.
  void secretServiceChanged(secrets::KeyringChange change);
  // While the account is not known, the secrets are read again after kFirstReadAgain, then
  // after twice as long each time up to kLastReadAgain: a keyring that answers again says
  // nothing of it.
  static constexpr std::chrono::seconds kFirstReadAgain{2};
  static constexpr std::chrono::seconds kLastReadAgain{16};
  // A keyring that has just come (back) may answer before it has opened its collections,
  // as if it held no account: with no user signed in, that many such answers are read
  // again on the same timer.
  static constexpr int kEmptyReadsAfterAChange = 4;
  // The account is kept where the keyring cannot give it now (locked since the login, or
  // not answering): the last read of the stored secrets could not tell them, and nobody
  // has signed in or out since. Neither signed in nor out: the cached account says so
  // ("keyring_locked"), the user information is answered kKeyringLockedCode, and the
  // account event is posted as the state begins and ends.
  bool keyringLocked() const;
  static constexpr std::int32_t kKeyringLockedCode = 603;

  // The trigger text of a store reason's backup event.
  static const char* stringForTrigger(std::int32_t event);
  static corv::ssoUtil::ssoBackup::BackupEvent eventForStoreReason(std::uint32_t reason);
  // The account service URL in use (the built-in one or an https override).
  const std::string& identityUrl() const { return identityUrl_; }

  // Stores `reply` under the request id (replacing one there) for the next reply.
  void registerReply(const std::string& requestId, Reply reply);
  void respondWithRequest(const std::string& requestId, bool succeeded, std::optional<plist::Dictionary> info,
                          std::optional<std::string> error);

  // -- Requests (plain forms: they reply through the table)
  void signUpWithEmail(const std::string& email, const plist::Data& password, const std::string& firstName,
                       const std::string& lastName, const std::string& requestId);
  void signInWithEmail(const std::string& email, const plist::Data& password, const std::string& requestId);
  void signInWithWebSSO(const std::string& code, const std::string& verifier, const std::string& challenge,
                        const std::string& requestId);
  void signInWithSocial(const std::string& provider, const std::string& idToken, const std::string& accessToken,
                        const std::string& requestId);
  void getInfo(const std::string& requestId);
  void validateLoggedInSession(const std::string& requestId);
  void forgotPassword(const std::string& email, const std::string& requestId);
  void resend(const std::string& requestId);
  void signOut(const std::string& requestId, bool manual);
  void settingsChangedForDevice(std::uint32_t modelId, std::uint32_t unitId, const std::string& requestId);
  void storeBackUpForDevice(std::uint32_t modelId, std::uint32_t reason, const std::string& requestId);
  void listBackUpsForRequest(const std::string& requestId);
  void deleteBackUpAtPath(const std::string& path, const std::string& requestId);
  void restoreBackUpForDevice(std::uint32_t modelId, std::uint32_t unitId, const std::string& path,
                              const std::string& requestId);
  void subscribeToEmailNotifications(bool subscribe, const std::string& requestId);
  void emailSubscriptionStatus(const std::string& requestId);

 private:
  using SignInStart = std::function<void(corv::sso::cidp::signin_callback)>;
  void signIn(const char* trigger, const std::string& requestId, SignInStart start);
  void signInCompleted(const char* trigger, const std::string& requestId, const corv::sso::cidp::result& outcome,
                       const corv::sso::cidp::token& tokens);
  // The sign-in's reply once its refresh token's write has ended.
  void signInKeptOrNot(const char* trigger, const std::string& requestId, const corv::sso::cidp::result& outcome,
                       const corv::sso::cidp::token& tokens);
  // Runs `work` on the main loop once the secrets' writes asked for so far have ended.
  void afterSecretsWritten(std::function<void()> work);
  // Signs out again after a sign-in the secret stores could not keep, and fails its reply.
  void abandonSignIn(const char* trigger, const std::string& requestId, const std::string& reason);
  // Runs `next` on the main loop with fresh tokens, or replies the failure with `failedInfo`.
  // `failureCarriesResult`: the failure's info also holds the identity result's code and message.
  void withTokens(const std::string& requestId, plist::Dictionary failedInfo,
                  std::function<void(const corv::sso::ssodata::token&)> next, bool failureCarriesResult = false);
  void onMain(std::function<void()> work);
  // Has the secret store read the account's secrets, then takes them up (readSecrets).
  void readSecretsAgain();
  void secretsRead(bool fresh, const std::optional<std::string>& failure);
  // The next read while the account is not known (a timer on the main loop).
  void readAgainLater();
  void postAccountEvent();
  void recordAcknowledgedVerification(const std::string& email);
  void syncCacheToDisk();
  void loadCacheFromDisk();
  void applyOverrides();
  static std::string newDaemonRequestId();
  static void traceStart(const std::string& requestId, const char* method);

  Services services_;
  std::shared_ptr<AccountSecrets> secrets_;
  std::shared_ptr<AccountKeyStore> keyStore_;
  // Main loop only: a read of the secrets under way, a change heard meanwhile, and the
  // work waiting for the secrets to be read.
  bool readingSecrets_ = false;
  bool changedWhileReading_ = false;
  std::vector<std::function<void()>> whenSecretsRead_;
  runloop::SourceRef readAgainTimer_;
  std::chrono::seconds readAgainAfter_ = kFirstReadAgain;
  bool saidWhyNotKnown_ = false;  // once until the account is known
  // The last read of the secrets could not tell them (read on any thread).
  std::atomic<bool> secretsUnreadable_{false};
  int emptyReadsLeft_ = 0;
  std::string identityUrl_;
  std::map<std::string, Reply> requests_;  // main loop only
  std::uint64_t signOuts_ = 0;             // main loop only
  std::mutex cacheMutex_;
  std::optional<plist::Dictionary> cache_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace agent
