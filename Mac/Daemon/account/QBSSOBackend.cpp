/*
 * Answers account requests by running them against the identity client, the data client and the
 * backup orchestrator. A request's Reply waits in requests_ under its id; the clients' callbacks
 * hop to the main loop through onMain, and respondWithRequest hands the outcome to the Reply and
 * forgets it. The account's information is in cache_ under cacheMutex_, and is saved to the global
 * settings without its token values, which go to the secret store. Until that store can tell what
 * it holds, reads are repeated on a timer and on keyring changes, and a sign-in or sign-out made
 * meanwhile takes precedence.
 */
#include "Mac/Daemon/account/QBSSOBackend.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <sstream>

#include "CORVAnalytics/UuidText.h"
#include "Mac/Common/FoundationAdditions/Locale.h"
#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Daemon/Utils/AgentLog.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/ipc/LogText.h"

namespace agent {

namespace {

using corv::sso::cidp;
using corv::sso::ssodata;
using Backup = corv::ssoUtil::ssoBackup;

#define SSO_LOG(level, ...) ::agent::agentLog("QBSSOBackend", level, __VA_ARGS__)

constexpr const char* kCacheKey = "sso.cache";
constexpr const char* kAutomaticSignoutKey = "sso.automatic.signout";
constexpr const char* kAcknowledgedKey = "sso.acknowledged.verifications";
constexpr const char* kLegacyRefreshTokenKey = "sso.refresh_token";
constexpr const char* kVerifiedCountKey = "sso.daemon.numOfChecksForVerifiedUser";
constexpr const char* kVerifiedAtKey = "sso.daemon.verifiedAt";
constexpr const char* kNetworkFailure = "Network Failure";
constexpr const char* kNotVerified = "Account not verified";
constexpr const char* kUploaded = "Uploaded to tolmesh db successfully";
constexpr const char* kDeleted = "Deleted from tolmesh db successfully";
constexpr const char* kRestored = "Device settings restored successfully";
constexpr const char* kRestoredInPart = "Device settings restoration a partial success";
constexpr const char* kTokenMask = "<masked>";
// The answer to a user-information request overtaken by a sign-out: the identity client's
// code for "no refresh token".
constexpr std::int32_t kSignedOutCode = 601;
constexpr const char* kSignedOutMessage = "CIDP601 signed out";
// The answer to a user-information request while the account waits in a locked keyring.
constexpr const char* kKeyringLockedMessage = "CIDP603 the keyring is locked: the account is kept until it is unlocked";
// Set on the copy that cachedAccountInfo returns, not on cache_, so it is not saved with the
// account.
constexpr const char* kKeyringLockedKey = "keyring_locked";
constexpr const char* kListingPattern = "*/*/*";
// A sign-in the service accepted whose refresh token no secret store kept: it would not
// outlast the agent, so the agent signs out again and the sign-in fails with this code.
constexpr std::int32_t kNotKeptCode = 602;
constexpr const char* kNotKeptMessage = "CIDP602 the sign-in cannot be kept on this computer: ";

// Store reasons and the backup event each becomes; every other reason backs up by hand.
struct StoreReason {
  std::uint32_t reason;
  Backup::BackupEvent event;
};
constexpr StoreReason kStoreReasons[] = {
    {1, Backup::accountVerification}, {2, Backup::timeout},         {3, Backup::deviceSelector},
    {4, Backup::userInterfaceBackupPage}, {5, Backup::userInterfaceClosed},
};

// Trigger texts of the backup events.
struct EventTrigger {
  std::int32_t event;
  const char* trigger;
};
// The numbers have to stay equal to the values of Backup::BackupEvent, since storeBackUpForDevice
// passes that enum to stringForTrigger as an integer.
constexpr EventTrigger kEventTriggers[] = {
    {1, "manualBackup"},        {2, "accountVerification"},      {3, "userInterfaceClosed"},
    {4, "deviceSelector"},      {5, "userInterfaceBackupPage"}, {7, "timeOut"},
};

// The overrides read at start: user-defaults key and what it sets.
enum class Override { kIdentityUrl, kIdentityAgent, kIdentityClient, kDataUrl, kDataAgent };
struct OverrideKey {
  const char* key;
  Override what;
  bool url;  // must be https
};
constexpr OverrideKey kOverrides[] = {
    {"sso.accounts.url", Override::kIdentityUrl, true},
    {"sso.accounts.useragent", Override::kIdentityAgent, false},
    {"sso.accounts.client", Override::kIdentityClient, false},
    {"sso.corestore.url", Override::kDataUrl, true},
    {"sso.corestore.useragent", Override::kDataAgent, false},
};

// A missing argument or one of another type reads as empty instead of failing, so a short argument
// list is harmless here; the requests themselves test the values they cannot do without.
std::string text(const plist::Array& a, std::size_t i) {
  return i < a.size() && a[i].asString() ? *a[i].asString() : std::string();
}
plist::Data bytes(const plist::Array& a, std::size_t i) {
  return i < a.size() && a[i].asData() ? *a[i].asData() : plist::Data();
}
// The cast keeps the low 32 bits: 4294967297 reads as 1. An argument that is missing or gives no
// unsigned number reads as 0.
std::uint32_t u32(const plist::Array& a, std::size_t i) {
  return i < a.size() ? static_cast<std::uint32_t>(a[i].asUInt64().value_or(0)) : 0;
}
bool flag(const plist::Array& a, std::size_t i) { return i < a.size() && a[i].asBool().value_or(false); }

// Whether the bytes are UTF-8 text (a password is taken only as such).
bool isUtf8(const plist::Data& data) {
  for (std::size_t i = 0; i < data.size();) {
    const std::uint8_t c = data[i];
    // How many continuation bytes the lead byte asks for: 0x41 none, 0xC3 one, 0xE2 two, 0xF0
    // three. The 9 marks a byte that cannot begin a character, such as 0x80 or 0xFF.
    const std::size_t extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 9;
    // The continuation bytes must lie inside the data: C3 A9 passes (0 + 1 is below 2), a lone C3
    // does not (0 + 1 reaches 1). For a single-byte character the added 1 keeps the test from
    // failing on the last byte.
    if (extra == 9 || i + extra >= data.size() + (extra == 0)) return false;
    for (std::size_t k = 1; k <= extra; ++k)
      if ((data[i + k] & 0xC0) != 0x80) return false;
    i += extra + 1;
  }
  return true;
}

void wipe(std::string& secret) {
  // Filled first because clear alone sets the length to 0 and leaves the characters in the buffer.
  std::fill(secret.begin(), secret.end(), '\0');
  secret.clear();
}

plist::Dictionary resultInfo(std::int32_t code, const std::string& message, const char* trigger) {
  return plist::Dictionary{{"error_code", std::int64_t(code)}, {"error_msg", message}, {"trigger", trigger}};
}

// The info with every token value replaced by the mask, for the trace.
plist::Dictionary maskedForTrace(plist::Dictionary info) {
  // Works on the copy passed by value, so the reply still carries the real tokens. Whatever keys
  // the "token" dictionary has, their values are masked; an info without that dictionary passes
  // unchanged.
  if (plist::Value* tokens = info.get("token"); tokens && tokens->asDict()) {
    for (auto& [key, value] : *tokens->asDict()) value = kTokenMask;
  }
  return info;
}

}  // namespace

// The order counts: the saved cache is loaded with the tokens the store can tell already, the key
// store is set before the clients are used, and the overrides come last so that they replace the
// user agent set just before them.
QBSSOBackend::QBSSOBackend(Services services)
    : services_(std::move(services)),
      secrets_(std::make_shared<AccountSecrets>(services_.secrets)),
      identityUrl_(services_.identityUrl) {
  loadCacheFromDisk();
  // The key store comes before any request, so that an earlier run's refresh token restores
  // the signed-in state.
  QBSettingsManager* settings = services_.settings;
  AccountKeyStore::LegacySetting legacy;
  legacy.read = [settings] { return settings->accessGlobalSettings().getString(kLegacyRefreshTokenKey); };
  // The store says it kept the token on its own thread: the settings change on the main loop.
  legacy.remove = [loop = services_.mainLoop, alive = std::weak_ptr<bool>(alive_), settings] {
    // The job may run after this object is gone, so it tests alive_ before it touches the
    // settings.
    loop->perform([alive, settings] {
      if (alive.lock()) settings->removeGlobalSettingsForkey(kLegacyRefreshTokenKey);
    });
  };
  keyStore_ = std::make_shared<AccountKeyStore>(secrets_, std::move(legacy));
  services_.identity->key_store(keyStore_);
  SSO_LOG(2, "%s  key store inited", __func__);
  // The secrets are read off the main loop: until then the account is not known yet.
  if (!secrets_->known()) readSecretsAgain();
  if (services_.orchestrator) {
    services_.orchestrator->registerInterface(services_.identity);
    services_.orchestrator->registerInterface(services_.data);
  }
  services_.identity->set_useragent(services_.userAgent);
  if (services_.data) services_.data->set_useragent(services_.userAgent);
  applyOverrides();
}

// Queued work holds alive_ weakly, and once the members are destroyed its lock() fails and the
// work is dropped. The timer is cancelled because the main loop could otherwise still hold it.
QBSSOBackend::~QBSSOBackend() {
  *alive_ = false;
  if (readAgainTimer_) readAgainTimer_->cancel();
}

void QBSSOBackend::applyOverrides() {
  if (!services_.userDefaults) return;
  for (const OverrideKey& entry : kOverrides) {
    const auto value = services_.userDefaults->stringForKey(entry.key);
    if (!value || value->empty()) continue;
    if (entry.url && value->rfind("https://", 0) != 0) {
      SSO_LOG(1, "[SSO] %s ignored: not an https URL", entry.key);
      continue;
    }
    SSO_LOG(2, "[SSO] %s set by the user defaults", entry.key);
    switch (entry.what) {
      case Override::kIdentityUrl:
        services_.identity->set_url(*value);
        // Kept in step with the client, because signIn tests whether this address can be reached
        // before it sends anything.
        identityUrl_ = *value;
        break;
      case Override::kIdentityAgent: services_.identity->set_useragent(*value); break;
      case Override::kIdentityClient: services_.identity->set_client(*value); break;
      case Override::kDataUrl:
        if (services_.data) services_.data->set_url(*value);
        break;
      case Override::kDataAgent:
        if (services_.data) services_.data->set_useragent(*value);
        break;
    }
  }
}

// ---------------------------------------------------------------------------------------
// Queries

bool QBSSOBackend::isUserLoggedIn() { return !services_.identity->is_logged_out(); }

bool QBSSOBackend::keyringLocked() const {
  // Three things must hold: a read has ended without an answer, the store still cannot tell, and
  // the client has no refresh token. The first keeps the account from showing as locked while the
  // very first read is still under way.
  return secretsUnreadable_ && !secrets_->known() && services_.identity->is_logged_out();
}

bool QBSSOBackend::isVerified() {
  // Answers from the cache without asking the service. The saved cache counts too, so after a
  // restart the last known state holds until the next getInfo; without a cache the answer is
  // false.
  std::lock_guard lock(cacheMutex_);
  return cache_ && cache_->getBool("verified");
}

// The result includes the token values when the cache has them, and is empty when there is no
// cache. The lock is let go before keyringLocked, which calls the secrets and the identity client.
plist::Dictionary QBSSOBackend::cachedAccountInfo() {
  plist::Dictionary info;
  {
    std::lock_guard lock(cacheMutex_);
    if (cache_) info = *cache_;
  }
  if (keyringLocked()) info.set(kKeyringLockedKey, true);
  return info;
}

// signOut sets this mark when its `manual` argument is false.
bool QBSSOBackend::didAutomaticallySignout() {
  return services_.settings->accessGlobalSettings().getBool(kAutomaticSignoutKey);
}

void QBSSOBackend::setAutomaticallySignout(bool on) {
  services_.settings->updateGlobalSettings(plist::Dictionary{{kAutomaticSignoutKey, on}});
}

// ---------------------------------------------------------------------------------------
// Request table and replies

void QBSSOBackend::registerReply(const std::string& requestId, Reply reply) {
  // An empty id keeps no Reply, and respondWithRequest passes over it as well, so such a request
  // gets no answer.
  if (requestId.empty()) return;
  // A second request with an id still in use replaces the earlier Reply, which is then not called.
  requests_[requestId] = std::move(reply);
}

// Ends a request: traces the outcome with the tokens masked, then calls the Reply registered under
// the id, at most once. An id that nobody registered, or that was answered before, is logged and
// dropped.
void QBSSOBackend::respondWithRequest(const std::string& requestId, bool succeeded,
                                      std::optional<plist::Dictionary> info, std::optional<std::string> error) {
  if (requestId.empty()) return;
  const std::string id = ipc::quotedForLog(requestId);
  agentLog("DaemonCIDPRequestResponse", 3, "Responding to Req : %s", id.c_str());
  agentLog("DaemonCIDPRequestResponse", 3, ">>>>>>>>>>>>>");
  agentLog("DaemonCIDPRequestResponse", 3, "succeeded : %d", succeeded ? 1 : 0);
  agentLog("DaemonCIDPRequestResponse", 3, "Info dict :");
  if (info) {
    // The description is split and logged line by line, each line passed through printableForLog
    // because names and messages in it come from outside the agent.
    std::istringstream lines(plist::Value(maskedForTrace(*info)).describe());
    for (std::string line; std::getline(lines, line);)
      agentLog("DaemonCIDPRequestResponse", 3, "%s", ipc::printableForLog(line, 512).c_str());
  }
  agentLog("DaemonCIDPRequestResponse", 3, "Error     : %s",
           error ? ipc::printableForLog(*error, 256).c_str() : "(null)");
  agentLog("DaemonCIDPRequestResponse", 3, "<<<<<<<<<<<<<");

  plist::Dictionary payload{{"succeeded", succeeded}};
  if (info) payload.set("info", std::move(*info));
  // Callers pass the service's message on success too, so "error" can be present in a reply that
  // succeeded. A receiver has to decide by "succeeded".
  if (error) payload.set("error", std::move(*error));
  auto found = requests_.find(requestId);
  if (found == requests_.end()) {
    SSO_LOG(2, "[SSO] no one waits for %s: reply dropped", id.c_str());
    return;
  }
  // Taken out and erased before the call: the Reply may start another request, which changes
  // requests_ and could even reuse this id.
  Reply reply = std::move(found->second);
  requests_.erase(found);
  if (reply) reply(payload);
}

// Runs `work` on the main loop unless this object is gone by then. The test is made when the work
// runs, not when it is queued, so `work` may use a captured `this`.
void QBSSOBackend::onMain(std::function<void()> work) {
  services_.mainLoop->perform([alive = std::weak_ptr<bool>(alive_), work = std::move(work)] {
    if (alive.lock()) work();
  });
}

// Starts a read of both secrets whose end comes to secretsRead on the main loop. One read runs at
// a time.
void QBSSOBackend::readSecretsAgain() {
  if (readingSecrets_) {
    // Any number of calls during a read leave this one mark. secretsRead answers it with a single
    // repeat if the read could not tell, and drops it if it could.
    changedWhileReading_ = true;
    return;
  }
  readingSecrets_ = true;
  secrets_->readAgain([loop = services_.mainLoop, alive = std::weak_ptr<bool>(alive_), this](
                          bool fresh, std::optional<std::string> failure) {
    loop->perform([alive, this, fresh, failure] {
      if (alive.lock()) secretsRead(fresh, failure);
    });
  });
}

void QBSSOBackend::readAgainLater() {
  // With a timer already set, the call changes nothing, so calls in a row neither add timers nor
  // lengthen the pause.
  if (readAgainTimer_ && readAgainTimer_->active()) return;
  readAgainTimer_ = services_.mainLoop->addTimer(readAgainAfter_, [this, alive = std::weak_ptr<bool>(alive_)] {
    if (!alive.lock()) return;
    // Paced by this timer alone: the store offers the keyring what it refused at once.
    secrets_->lookAgain(secrets::KeyringChange::kUnlocked);
    readSecretsAgain();
  });
  // Each timer set doubles the next pause up to the limit. A first pause of 5 s and a limit of 60
  // s, for instance, would give 5, 10, 20, 40, 60, 60. secretsRead and secretServiceChanged go
  // back to the first pause.
  readAgainAfter_ = std::min(readAgainAfter_ * 2, std::chrono::seconds(kLastReadAgain));
}

// Ends a read begun by readSecretsAgain. If the store still cannot tell, another read is arranged
// and the waiting work stays queued. If it can, the account is either taken over from the stored
// token or found to be absent, listeners are told where that changes what they show, and the
// waiting work runs.
void QBSSOBackend::secretsRead(bool fresh, const std::optional<std::string>& failure) {
  readingSecrets_ = false;
  // Noted before anything below changes: the key store, the store's answer and secretsUnreadable_
  // all bear on what keyringLocked says.
  const bool wasLocked = keyringLocked();
  // A sign-in or sign-out since the reads were asked for decides the account instead.
  if (fresh && !isUserLoggedIn()) {
    // Given the same key store again, the identity client can take up a refresh token that read as
    // empty the first time. The cache is loaded again for the same reason, as its tokens come from
    // the store.
    services_.identity->key_store(keyStore_);
    loadCacheFromDisk();
  }
  if (!secrets_->known()) {
    // Set before keyringLocked is asked again, which cannot answer true without it.
    secretsUnreadable_ = true;
    // The window shows the kept account as locked, not as nobody's.
    if (!wasLocked && keyringLocked()) postAccountEvent();
    emptyReadsLeft_ = kEmptyReadsAfterAChange;
    // Logged once until the store can tell again; otherwise each retry would repeat the line.
    if (!saidWhyNotKnown_) {
      saidWhyNotKnown_ = true;
      SSO_LOG(1, "[SSO] the account is not known yet: the secret store cannot read it now (%s)",
              ipc::printableForLog(failure.value_or("not read yet"), 256).c_str());
    }
    // The keyring changed after this read was asked for, so its answer may be out of date: the
    // next read starts at once instead of after the pause.
    if (changedWhileReading_) {
      changedWhileReading_ = false;
      readSecretsAgain();
    } else {
      readAgainLater();
    }
    return;
  }
  changedWhileReading_ = false;
  saidWhyNotKnown_ = false;
  secretsUnreadable_ = false;
  if (readAgainTimer_) readAgainTimer_->cancel();
  // The store can tell and holds no account. After a keyring change that is not taken as final at
  // once: a limited number of further reads follow, with growing pauses. The countdown ends them,
  // or an agent with nobody signed in would go on reading for good.
  if (!isUserLoggedIn() && emptyReadsLeft_ > 0) {
    --emptyReadsLeft_;
    readAgainLater();
  } else {
    emptyReadsLeft_ = 0;
    readAgainAfter_ = kFirstReadAgain;
  }
  SSO_LOG(2, "[SSO] the secret store has read the account's secrets");
  // `fresh` shows that the sign-in came from the stored token. One made by the user while the read
  // ran posts its own event in signInKeptOrNot.
  if (fresh && isUserLoggedIn()) {
    SSO_LOG(2, "[SSO] signed in with the stored refresh token");
    postAccountEvent();
  } else if (wasLocked) {
    postAccountEvent();  // the keyring held no account after all
  }
  // Moved out before it runs, because the work may call whenSecretsRead and add to the list that
  // would then be walked. Work that waited for a read overtaken by a sign-in or sign-out is
  // dropped, not run.
  auto waiting = std::move(whenSecretsRead_);
  whenSecretsRead_.clear();
  // A sign-in or sign-out came first: the stored account no longer counts.
  if (!fresh) return;
  for (auto& work : waiting) work();
}

// Runs `work` before returning when the secrets are known and no read is under way; otherwise it
// waits for secretsRead. A caller must allow for both, and for work that does not run because a
// sign-in or sign-out came first.
void QBSSOBackend::whenSecretsRead(std::function<void()> work) {
  if (secrets_->known() && !readingSecrets_) {
    work();
    return;
  }
  whenSecretsRead_.push_back(std::move(work));
}

void QBSSOBackend::secretServiceChanged(secrets::KeyringChange change) {
  // The store is told first, so that the read started below asks the keyring again. The pauses and
  // the count of empty reads start over, since what was learnt before the change no longer counts.
  secrets_->lookAgain(change);
  readAgainAfter_ = kFirstReadAgain;
  emptyReadsLeft_ = kEmptyReadsAfterAChange;
  // A keyring that came or came back may hold the account of a user not signed in.
  if (!secrets_->known() || !isUserLoggedIn()) readSecretsAgain();
}

void QBSSOBackend::postAccountEvent() { services_.notifications->post(kNotificationSSOEvent); }

void QBSSOBackend::traceStart(const std::string& requestId, const char* method) {
  SSO_LOG(2, "SSO: Sending request %s (%s)", ipc::quotedForLog(requestId).c_str(), method);
}

// The prefix sets the agent's own requests apart from the server's, in requests_ as in the log.
std::string QBSSOBackend::newDaemonRequestId() {
  return "DAEMON-" + corv::newUuidText();
}

// ---------------------------------------------------------------------------------------
// Dispatch of the server's requests

void QBSSOBackend::request(const std::string& operation, const plist::Array& a, const std::string& requestId,
                           Reply reply) {
  // Each operation's arguments, in the server's order.
  using Handler = std::function<void(const plist::Array&)>;
  // The indexes follow the server's arguments, not the methods' parameters: Facebook and Google
  // requests carry the request id first, argument 2 of settingsChangedForDevice and argument 1 of
  // storeBackUpForDevice are not read. The handlers capture by reference, which holds because the
  // chosen one runs before this function returns.
  const std::map<std::string, Handler> handlers = {
      {"signUpWithEmail", [&](auto& a) { signUpWithEmail(text(a, 0), bytes(a, 1), text(a, 2), text(a, 3), text(a, 4)); }},
      {"signInWithEmail", [&](auto& a) { signInWithEmail(text(a, 0), bytes(a, 1), text(a, 2)); }},
      {"signInWithWebSSO", [&](auto& a) { signInWithWebSSO(text(a, 0), text(a, 1), text(a, 2), text(a, 3)); }},
      {"signInWithFacebook", [&](auto& a) { signInWithSocial("facebook", text(a, 1), text(a, 2), text(a, 0)); }},
      {"signInWithGoogle", [&](auto& a) { signInWithSocial("google", text(a, 1), text(a, 2), text(a, 0)); }},
      {"getInfo", [&](auto& a) { getInfo(text(a, 0)); }},
      {"validateLoggedInSession", [&](auto& a) { validateLoggedInSession(text(a, 0)); }},
      {"forgotPassword", [&](auto& a) { forgotPassword(text(a, 0), text(a, 1)); }},
      {"resend", [&](auto& a) { resend(text(a, 0)); }},
      {"signOut", [&](auto& a) { signOut(text(a, 0), flag(a, 1)); }},
      {"settingsChangedForDevice", [&](auto& a) { settingsChangedForDevice(u32(a, 0), u32(a, 1), text(a, 3)); }},
      {"storeBackUpForDevice", [&](auto& a) { storeBackUpForDevice(u32(a, 0), u32(a, 2), text(a, 3)); }},
      {"listBackUpsForRequest", [&](auto& a) { listBackUpsForRequest(text(a, 0)); }},
      {"deleteBackUpAtPath", [&](auto& a) { deleteBackUpAtPath(text(a, 0), text(a, 1)); }},
      {"restoreBackUpForDevice",
       [&](auto& a) { restoreBackUpForDevice(u32(a, 0), u32(a, 1), text(a, 2), text(a, 3)); }},
      {"subscribeToEmailNotifications", [&](auto& a) { subscribeToEmailNotifications(flag(a, 0), text(a, 1)); }},
      {"emailSubscriptionStatus", [&](auto& a) { emailSubscriptionStatus(text(a, 0)); }},
  };
  const auto handler = handlers.find(operation);
  // An operation without a handler is logged; its Reply is neither kept nor called.
  if (handler == handlers.end()) {
    SSO_LOG(0, "[SSO] unknown request %s (%s)", ipc::quotedForLog(operation).c_str(),
            ipc::quotedForLog(requestId).c_str());
    return;
  }
  // Registered before the handler runs, because some handlers answer before they return, for
  // instance when the account is not verified or the keyring is locked.
  registerReply(requestId, std::move(reply));
  handler->second(a);
}

// For callers inside the agent, which have no request id: one is made up, the Reply is filed under
// it, and the request takes the same path as one from the server. The next two methods do
// likewise.
void QBSSOBackend::validateLoggedInSession(Reply reply) {
  const std::string id = newDaemonRequestId();
  registerReply(id, std::move(reply));
  validateLoggedInSession(id);
}

void QBSSOBackend::getLoggedInUserInfo(Reply reply) {
  const std::string id = newDaemonRequestId();
  registerReply(id, std::move(reply));
  getInfo(id);
}

void QBSSOBackend::signOutFromLoggedInSession(Reply reply) {
  const std::string id = newDaemonRequestId();
  registerReply(id, std::move(reply));
  // With false for `manual`, the sign-out leaves the mark that didAutomaticallySignout reads.
  signOut(id, false);
}

// ---------------------------------------------------------------------------------------
// Identity requests

void QBSSOBackend::signIn(const char* trigger, const std::string& requestId, SignInStart start) {
  // Shared by the sign-in methods, which differ in what `start` sends. An address that cannot be
  // reached ends the sign-in here with code 600, before any credentials leave the agent.
  if (!services_.reachable(serviceEndpointOf(identityUrl_), services_.reachabilityTimeoutMs)) {
    SSO_LOG(1, "[SSO] %s: the account service cannot be reached", trigger);
    respondWithRequest(requestId, false, resultInfo(600, kNetworkFailure, trigger), std::string(kNetworkFailure));
    postAccountEvent();
    return;
  }
  start([this, alive = std::weak_ptr<bool>(alive_), trigger, requestId](const cidp::result& outcome,
                                                                       const cidp::token& tokens, bool) {
    // Tested here because onMain itself uses this object, and tested again by onMain when the work
    // runs, since the object may go in between. The callbacks further down follow the same
    // pattern.
    if (!alive.lock()) return;
    onMain([this, trigger, requestId, outcome, tokens] { signInCompleted(trigger, requestId, outcome, tokens); });
  });
}

void QBSSOBackend::afterSecretsWritten(std::function<void()> work) {
  // The writes may end on another thread and after this object is gone, so the callback holds its
  // own copy of the loop; calling onMain from it would touch the object before the test.
  secrets_->afterWrites([loop = services_.mainLoop, alive = std::weak_ptr<bool>(alive_), work = std::move(work)] {
    loop->perform([alive, work] {
      if (alive.lock()) work();
    });
  });
}

void QBSSOBackend::signInCompleted(const char* trigger, const std::string& requestId, const cidp::result& outcome,
                                   const cidp::token& tokens) {
  SSO_LOG(2, "result code:%d", outcome.code);
  SSO_LOG(2, "result msg :%s", ipc::printableForLog(outcome.message, 256).c_str());
  // Whether the refresh token was kept decides the reply: its write ends first.
  afterSecretsWritten([this, trigger, requestId, outcome, tokens] { signInKeptOrNot(trigger, requestId, outcome, tokens); });
}

// Decides a sign-in once its writes have ended. Accepted and kept: getInfo gives the reply.
// Accepted but not kept: the sign-in is taken back. Refused: the service's code and message are
// passed on.
void QBSSOBackend::signInKeptOrNot(const char* trigger, const std::string& requestId, const cidp::result& outcome,
                                   const cidp::token& tokens) {
  const auto notKept = secrets_->notKept(AccountSecrets::kRefreshTokenItem);
  // Just an accepted sign-in can turn into code 602. One refused with 401 keeps its 401, even if
  // an earlier write of the token is still remembered as not kept.
  if (outcome.code == 200 && !tokens.id_token.empty() && notKept) {
    SSO_LOG(0, "[SSO] %s: the sign-in is not kept: %s", trigger, notKept->c_str());
    abandonSignIn(trigger, requestId, kNotKeptMessage + *notKept);
    return;
  }
  if (outcome.code == 200 && !tokens.id_token.empty()) {
    // The sign-in decides the account: the stored one is not read again (each read would
    // also have the store look at the keyring, and try again what it refused).
    if (readAgainTimer_) readAgainTimer_->cancel();
    emptyReadsLeft_ = 0;
    readAgainAfter_ = kFirstReadAgain;
    // Passes the same request id on, so the sign-in's caller gets the full account information as
    // its reply, with "getInfo" as the trigger.
    getInfo(requestId);
    if (services_.enableUserVerificationCheckTimer) services_.enableUserVerificationCheckTimer();
  } else {
    // Reached also with code 200 and no id token: the reply then fails although its error_code is
    // 200.
    respondWithRequest(requestId, false, resultInfo(outcome.code, outcome.message, trigger), outcome.message);
  }
  postAccountEvent();
}

// Takes back a sign-in that the service accepted but no store kept. It logs out first, then clears
// the cache and answers with 602. Unlike signOut it sets no automatic mark and does not tell the
// backups.
void QBSSOBackend::abandonSignIn(const char* trigger, const std::string& requestId, const std::string& reason) {
  services_.identity->logout([this, alive = std::weak_ptr<bool>(alive_), trigger, requestId, reason] {
    if (!alive.lock()) return;
    onMain([this, trigger, requestId, reason] {
      // A getInfo still under way sees the changed count and does not put the account back into
      // the cache.
      ++signOuts_;
      {
        std::lock_guard lock(cacheMutex_);
        cache_.reset();
      }
      syncCacheToDisk();
      respondWithRequest(requestId, false, resultInfo(kNotKeptCode, reason, trigger), reason);
      postAccountEvent();
    });
  });
}

void QBSSOBackend::signInWithEmail(const std::string& email, const plist::Data& password,
                                   const std::string& requestId) {
  if (email.empty() || password.empty() || requestId.empty()) return;
  traceStart(requestId, __func__);
  signIn("signInWithEmail", requestId, [this, email, password](cidp::signin_callback done) {
    // Bytes that are not UTF-8 text become an empty password.
    cidp::credentials user(email, isUtf8(password) ? std::string(password.begin(), password.end()) : std::string());
    services_.identity->login(user, std::move(done));
    // login has to take its own copy before it returns: `user` is wiped here and destroyed at the
    // end of the block, while the answer comes later.
    wipe(user.password);
  });
}

void QBSSOBackend::signInWithWebSSO(const std::string& code, const std::string& verifier,
                                    const std::string& challenge, const std::string& requestId) {
  if (code.empty() || verifier.empty() || challenge.empty() || requestId.empty()) return;
  traceStart(requestId, __func__);
  signIn("signInWithWebSSO", requestId, [this, code, verifier, challenge](cidp::signin_callback done) {
    services_.identity->login_web_sso(cidp::web_sso(code, verifier, challenge), std::move(done));
  });
}

void QBSSOBackend::signInWithSocial(const std::string& provider, const std::string& idToken,
                                    const std::string& accessToken, const std::string& requestId) {
  // The access token may be empty; the provider, the id token and the request id may not. Both
  // providers answer with the trigger "signInWithSocial", not with the name of the operation asked
  // for.
  if (provider.empty() || idToken.empty() || requestId.empty()) return;
  traceStart(requestId, __func__);
  signIn("signInWithSocial", requestId, [this, provider, idToken, accessToken](cidp::signin_callback done) {
    services_.identity->login(cidp::social(provider, idToken, accessToken), std::move(done));
  });
}

void QBSSOBackend::signUpWithEmail(const std::string& email, const plist::Data& password,
                                   const std::string& firstName, const std::string& lastName,
                                   const std::string& requestId) {
  // The names may be empty. Unlike the sign-ins, a sign-up does not test first whether the service
  // can be reached, so that failure arrives through the callback.
  if (email.empty() || password.empty() || requestId.empty()) return;
  traceStart(requestId, __func__);
  // The user's locale as the system names it (LC_ALL, LC_MESSAGES, then LANG; zh-Hans_CN).
  const std::string locale = corv::Locale::current().identifier();
  SSO_LOG(2, "Create account, locale: %s", ipc::printableForLog(locale, 64).c_str());
  // Set before create, so that the client has the locale when it makes the request.
  services_.identity->set_locale(locale);
  cidp::credentials user(email, isUtf8(password) ? std::string(password.begin(), password.end()) : std::string());
  services_.identity->create(
      user, cidp::claims(firstName, lastName),
      [this, alive = std::weak_ptr<bool>(alive_), requestId](const cidp::result& outcome, const cidp::token& tokens) {
        if (!alive.lock()) return;
        onMain([this, requestId, outcome, tokens] {
          SSO_LOG(2, "result code:%d", outcome.code);
          if (outcome.code == 200 && !tokens.id_token.empty()) {
            // The new account's information is the reply: getInfo answers under the same id.
            getInfo(requestId);
            return;
          }
          respondWithRequest(requestId, false, resultInfo(outcome.code, outcome.message, "signUpWithEmail"),
                             outcome.message);
        });
      });
  wipe(user.password);
}

void QBSSOBackend::getInfo(const std::string& requestId) {
  if (requestId.empty()) return;
  traceStart(requestId, __func__);
  // Kept, not signed out: the identity client, which has no refresh token yet, would answer
  // that there is none.
  if (keyringLocked()) {
    SSO_LOG(2, "[SSO] %s: the account waits for the keyring to be unlocked", ipc::quotedForLog(requestId).c_str());
    respondWithRequest(requestId, false, resultInfo(kKeyringLockedCode, kKeyringLockedMessage, "getInfo"),
                       std::string(kKeyringLockedMessage));
    return;
  }
  // The count at the start is compared with the one at the answer. If it is 3 here and a sign-out
  // makes it 4 before the answer comes, the answer is turned down with 601 and the cleared cache
  // stays cleared.
  const std::uint64_t signOuts = signOuts_;
  services_.identity->get_userinfo([this, alive = std::weak_ptr<bool>(alive_), requestId, signOuts](
                                       const cidp::result& outcome, const cidp::token& tokens, bool verified,
                                       const cidp::userinfo& user) {
    if (!alive.lock()) return;
    onMain([this, requestId, signOuts, outcome, tokens, verified, user] {
      SSO_LOG(2, "result code:%d", outcome.code);
      SSO_LOG(2, "result msg :%s", ipc::printableForLog(outcome.message, 256).c_str());
      // A sign-out since the request began: the answer must not bring the account back.
      if (signOuts != signOuts_) {
        SSO_LOG(2, "[SSO] %s: signed out while the user information was asked for", ipc::quotedForLog(requestId).c_str());
        respondWithRequest(requestId, false, resultInfo(kSignedOutCode, kSignedOutMessage, "getInfo"),
                           std::string(kSignedOutMessage));
        return;
      }
      if (outcome.code != 200) {
        respondWithRequest(requestId, false, resultInfo(outcome.code, outcome.message, "getInfo"), outcome.message);
        return;
      }
      // One dictionary serves as the reply and as the new cache, tokens included. syncCacheToDisk
      // takes the token values out of what it saves.
      plist::Dictionary info{
          {"cache", true},
          {"token", plist::Dictionary{{"id_token", tokens.id_token}, {"access_token", tokens.access_token}}},
          {"userinfo", plist::Dictionary{{"email", user.email},
                                         {"firstname", user.given_name},
                                         {"lastname", user.family_name},
                                         {"country", user.country},
                                         {"zoneinfo", user.zoneinfo},
                                         {"locale", user.locale},
                                         {"longitude", double(user.longitude)},
                                         {"latitude", double(user.latitude)}}},
          {"verified", verified},
          {"trigger", "getInfo"}};
      // The address is the key of the record, so an account without one is passed over.
      if (verified && !user.email.empty()) recordAcknowledgedVerification(user.email);
      // Queued instead of called, so that it runs once cache_ below holds the new state: the
      // backup requests refuse an account that isVerified does not find there.
      if (services_.backupDevicesAsNeeded) onMain(services_.backupDevicesAsNeeded);
      {
        std::lock_guard lock(cacheMutex_);
        cache_ = info;
      }
      // Outside the braces, because syncCacheToDisk takes cacheMutex_ itself.
      syncCacheToDisk();
      respondWithRequest(requestId, true, std::move(info), outcome.message);
    });
  });
}

// Notes once per address that its verification was seen while devices were present. With no device
// the address is not recorded, so a later getInfo tries again.
void QBSSOBackend::recordAcknowledgedVerification(const std::string& email) {
  const plist::Dictionary global = services_.settings->accessGlobalSettings();
  const plist::Dictionary* known = global.getDict(kAcknowledgedKey);
  if (known && known->contains(email)) return;
  const std::vector<Device> devices = services_.devices ? services_.devices() : std::vector<Device>{};
  SSO_LOG(2, "sync return of devices in SSO: %zu devices", devices.size());
  if (devices.empty()) return;
  // Starts from the addresses already recorded, because the dictionary is written back as a whole
  // under its key.
  plist::Dictionary acknowledged = known ? *known : plist::Dictionary{};
  acknowledged.set(email, true);
  services_.settings->updateGlobalSettings(plist::Dictionary{{kAcknowledgedKey, std::move(acknowledged)}});
}

void QBSSOBackend::validateLoggedInSession(const std::string& requestId) {
  traceStart(requestId, __func__);
  services_.identity->validate(
      [this, alive = std::weak_ptr<bool>(alive_), requestId](const cidp::result& outcome, const cidp::token&) {
        if (!alive.lock()) return;
        onMain([this, requestId, outcome] {
          SSO_LOG(2, "result code:%d", outcome.code);
          // 600 is the code signIn uses for a network failure. It counts as valid here, so being
          // offline does not make the session look ended; the reply's error_code still tells 600
          // from 200.
          const bool valid = outcome.code == 200 || outcome.code == 600;
          respondWithRequest(requestId, valid, resultInfo(outcome.code, outcome.message, "validateLoggedInSession"),
                             outcome.message);
        });
      });
}

void QBSSOBackend::forgotPassword(const std::string& email, const std::string& requestId) {
  if (requestId.empty()) return;
  traceStart(requestId, __func__);
  services_.identity->forgot(email, [this, alive = std::weak_ptr<bool>(alive_), requestId](const cidp::result& r) {
    if (!alive.lock()) return;
    onMain([this, requestId, r] {
      // The info has no error_code here: a caller learns of a failure from "succeeded" and
      // "error". resend answers in the same way.
      respondWithRequest(requestId, r.code == 200, plist::Dictionary{{"trigger", "forgotPassword"}}, r.message);
    });
  });
}

void QBSSOBackend::resend(const std::string& requestId) {
  if (requestId.empty()) return;
  traceStart(requestId, __func__);
  services_.identity->resend([this, alive = std::weak_ptr<bool>(alive_), requestId](const cidp::result& r) {
    if (!alive.lock()) return;
    onMain([this, requestId, r] {
      respondWithRequest(requestId, r.code == 200, plist::Dictionary{{"trigger", "resend"}}, r.message);
    });
  });
}

// Logs out at the identity client, then clears what this computer keeps: the cache, the saved
// token pair and the verification marks. The reply waits until the removals have ended. A request
// without an id is not carried out.
void QBSSOBackend::signOut(const std::string& requestId, bool manual) {
  if (requestId.empty()) return;
  traceStart(requestId, __func__);
  // The callback brings no result, so the local state is cleared whatever the service made of the
  // logout.
  services_.identity->logout([this, alive = std::weak_ptr<bool>(alive_), requestId, manual] {
    if (!alive.lock()) return;
    onMain([this, requestId, manual] {
      // Raised before the cache is cleared; user information asked for earlier is then answered
      // with 601 and not cached.
      ++signOuts_;
      {
        std::lock_guard lock(cacheMutex_);
        cache_.reset();
      }
      if (!manual) setAutomaticallySignout(true);
      // Has to come before afterSecretsWritten below: with the cache empty it asks for the removal
      // of the token pair, and that removal must be among the writes waited for.
      syncCacheToDisk();
      SSO_LOG(2, "signed out, syncd to disk");
      services_.settings->removeGlobalSettingsForkey(kVerifiedCountKey);
      services_.settings->removeGlobalSettingsForkey(kVerifiedAtKey);
      if (services_.userDidSignOut) services_.userDidSignOut();
      // Signed out here, once the secrets' removals have ended: a secret a store still holds
      // (a locked keyring keeps it) makes the sign-out fail, saying so, although the file's
      // mark keeps the next start from signing the user in with it.
      afterSecretsWritten([this, requestId] {
        // The refresh token is looked at first, as it is what could sign the user in again. If
        // both removals failed, the reply names the first reason alone.
        std::optional<std::string> notRemoved = secrets_->notKept(AccountSecrets::kRefreshTokenItem);
        if (!notRemoved) notRemoved = secrets_->notKept(AccountSecrets::kTokenItem);
        if (notRemoved) SSO_LOG(0, "[SSO] the sign-out is not kept: %s", notRemoved->c_str());
        // "clear_cache" is sent with a failed sign-out too, because the cache here is gone in
        // either case.
        respondWithRequest(requestId, !notRemoved, plist::Dictionary{{"clear_cache", true}, {"trigger", "signOut"}},
                           notRemoved);
        postAccountEvent();
      });
    });
  });
}

// ---------------------------------------------------------------------------------------
// The persisted cache: "sso.cache" without the token values, which the secret store keeps.

void QBSSOBackend::syncCacheToDisk() {
  // Copied under the lock and written from the copy, so that neither the settings nor the secret
  // store is called while cacheMutex_ is held.
  std::optional<plist::Dictionary> cache;
  {
    std::lock_guard lock(cacheMutex_);
    cache = cache_;
  }
  plist::Dictionary persisted;
  if (cache) {
    persisted = *cache;
    cidp::token tokens;
    if (const plist::Dictionary* pair = cache->getDict("token")) {
      tokens.id_token = pair->getString("id_token");
      tokens.access_token = pair->getString("access_token");
    }
    secrets_->setTokenPair(tokens);
    // The emptied dictionary takes the place of the values in the copy to be saved; cache_ keeps
    // its own. loadCacheFromDisk finds no values there and asks the secret store for them.
    persisted.set("token", plist::Dictionary{});
  } else {
    secrets_->setTokenPair(std::nullopt);
  }
  // Without a cache an empty dictionary is saved over the old one. After a restart it loads as a
  // cache in which "verified" is false.
  services_.settings->updateGlobalSettings(plist::Dictionary{{kCacheKey, std::move(persisted)}});
}

// Rebuilds cache_ from the saved settings and the tokens in the secret store. It runs at the start
// and again after a fresh read that finds nobody signed in, since the store may have had no answer
// the first time.
void QBSSOBackend::loadCacheFromDisk() {
  const plist::Dictionary global = services_.settings->accessGlobalSettings();
  const plist::Dictionary* stored = global.getDict(kCacheKey);
  // With nothing saved, cache_ stays as it is.
  if (!stored) return;
  plist::Dictionary cache = *stored;
  const plist::Dictionary* pair = cache.getDict("token");
  // Token values found in the settings themselves are used ahead of the store's. The next
  // syncCacheToDisk moves them into the store and saves the settings without them.
  const bool holdsValues = pair && (!pair->getString("id_token").empty() || !pair->getString("access_token").empty());
  if (!holdsValues) {
    // A store that cannot tell yet gives none: the cache is then loaded without tokens, while
    // "verified" and the user's details are there already.
    if (auto tokens = secrets_->tokenPair())
      cache.set("token", plist::Dictionary{{"id_token", tokens->id_token}, {"access_token", tokens->access_token}});
  }
  std::lock_guard lock(cacheMutex_);
  cache_ = std::move(cache);
}

// ---------------------------------------------------------------------------------------
// Backup and subscription requests

const char* QBSSOBackend::stringForTrigger(std::int32_t event) {
  for (const EventTrigger& entry : kEventTriggers)
    if (entry.event == event) return entry.trigger;
  // Event 6, for instance, has no entry in the table and ends here.
  return "unknown";
}

// Reason 4 becomes userInterfaceBackupPage. A reason outside the table, such as 0 or 9, becomes
// manualBackup, whose reply storeBackUpForDevice marks with an operation_code.
Backup::BackupEvent QBSSOBackend::eventForStoreReason(std::uint32_t reason) {
  for (const StoreReason& entry : kStoreReasons)
    if (entry.reason == reason) return entry.event;
  return Backup::manualBackup;
}

// Gets the current tokens from the identity client and runs `next` with them on the main loop. If
// there are none it answers the request itself with failedInfo, and `next` does not run, so `next`
// has to answer just for its own work.
void QBSSOBackend::withTokens(const std::string& requestId, plist::Dictionary failedInfo,
                              std::function<void(const ssodata::token&)> next, bool failureCarriesResult) {
  services_.identity->get_id([this, alive = std::weak_ptr<bool>(alive_), requestId, failedInfo, next,
                              failureCarriesResult](
                                 const cidp::result& outcome, const cidp::token& tokens) {
    if (!alive.lock()) return;
    onMain([this, requestId, failedInfo, next, failureCarriesResult, outcome, tokens] {
      SSO_LOG(2, "result code:%d", outcome.code);
      SSO_LOG(2, "result msg :%s", ipc::printableForLog(outcome.message, 256).c_str());
      // Code 200 without an id token counts as a failure too, since the data service is called
      // with that token.
      if (outcome.code != 200 || tokens.id_token.empty()) {
        plist::Dictionary info = failedInfo;
        // Set by emailSubscriptionStatus. For the other requests the info stays as given, and the
        // reason is found in the reply's "error" alone.
        if (failureCarriesResult) {
          info.set("error_code", std::int64_t(outcome.code));
          info.set("error_msg", outcome.message);
        }
        respondWithRequest(requestId, false, std::move(info), outcome.message);
        return;
      }
      next(ssodata::token(tokens.id_token, tokens.access_token));
    });
  });
}

void QBSSOBackend::settingsChangedForDevice(std::uint32_t modelId, std::uint32_t unitId,
                                            const std::string& requestId) {
  const char* trigger = "settingsChangedForDevice";
  const plist::Dictionary device{{"model_id", std::uint64_t(modelId)}, {"unit_id", std::uint64_t(unitId)},
                                 {"trigger", trigger}};
  // Refused before any token is asked for. The answer comes from the cache, so an account verified
  // a moment ago passes after the next getInfo.
  if (!isVerified()) {
    SSO_LOG(2, "Settings changed: Attempt to store SSO Backup while account is unverified. Bailing...");
    respondWithRequest(requestId, false, device, std::string(kNotVerified));
    return;
  }
  traceStart(requestId, __func__);
  // The tokens are left unused: the step makes sure that there is a session to back up with, and
  // the orchestrator has the identity client registered from the constructor.
  withTokens(requestId, device, [this, modelId, unitId, requestId, device](const ssodata::token&) {
    services_.orchestrator->handleEvent(
        Backup::settingsChange, services_.computerIdentifier ? services_.computerIdentifier() : std::string(),
        modelId, unitId,
        [this, alive = std::weak_ptr<bool>(alive_), requestId, device](const Backup::result& r) {
          if (!alive.lock()) return;
          onMain([this, requestId, device, r] {
            // Starts from the device's numbers, so the receiver can tell which device the result
            // is for, whether it succeeded or not.
            plist::Dictionary info = device;
            info.set("error_code", std::int64_t(r.code));
            if (r.code == 200) {
              SSO_LOG(2, "%s", kUploaded);
              info.set("operation_code", "backup");
              info.set("error_msg", kUploaded);
            } else {
              info.set("error_msg", r.message);
            }
            respondWithRequest(requestId, r.code == 200, std::move(info), r.message);
          });
        });
  });
}

void QBSSOBackend::storeBackUpForDevice(std::uint32_t modelId, std::uint32_t reason, const std::string& requestId) {
  SSO_LOG(2, "Storing backup settings plist for %u", modelId);
  traceStart(requestId, __func__);
  // The reason number from the server becomes a backup event, and the event becomes the trigger
  // text that the replies carry.
  const Backup::BackupEvent event = eventForStoreReason(reason);
  const char* trigger = stringForTrigger(event);
  // Backups are kept per model: the unit place of their paths is 0.
  const plist::Dictionary device{{"model_id", std::uint64_t(modelId)}, {"unit_id", std::uint64_t(0)},
                                 {"trigger", trigger}};
  if (!isVerified()) {
    SSO_LOG(2, "Attempt to store SSO Backup while account is unverified. Bailing...");
    respondWithRequest(requestId, false, device, std::string(kNotVerified));
    return;
  }
  withTokens(requestId, device, [this, modelId, event, trigger, requestId, device](const ssodata::token&) {
    services_.orchestrator->handleEvent(
        event, services_.computerIdentifier ? services_.computerIdentifier() : std::string(), modelId, 0,
        [this, alive = std::weak_ptr<bool>(alive_), requestId, device, event, trigger](const Backup::result& r) {
          if (!alive.lock()) return;
          onMain([this, requestId, device, event, trigger, r] {
            // This failure carries the code and the message without model_id and unit_id, unlike
            // the answer for an unverified account above.
            if (r.code != 200) {
              respondWithRequest(requestId, false, resultInfo(r.code, r.message, trigger), r.message);
              return;
            }
            SSO_LOG(2, "%s", kUploaded);
            plist::Dictionary info = device;
            info.set("error_code", std::int64_t(r.code));
            info.set("error_msg", kUploaded);
            // Marks a backup asked for by hand; one made for another event, such as a closed
            // window, goes without the key.
            if (event == Backup::manualBackup) info.set("operation_code", "backup");
            respondWithRequest(requestId, true, std::move(info), r.message);
          });
        });
  });
}

void QBSSOBackend::listBackUpsForRequest(const std::string& requestId) {
  const char* trigger = "listBackUpsForRequest";
  SSO_LOG(2, "Listing assets for current signed in user");
  traceStart(requestId, __func__);
  withTokens(requestId, plist::Dictionary{{"trigger", trigger}}, [this, requestId, trigger](const ssodata::token& t) {
    services_.data->list(t, kListingPattern, [this, alive = std::weak_ptr<bool>(alive_), requestId, trigger](
                                                  const ssodata::result& r, const std::string& listing) {
      if (!alive.lock()) return;
      onMain([this, requestId, trigger, r, listing] {
        plist::Dictionary info = resultInfo(r.code, r.message, trigger);
        // "pathList" is the service's listing as received, not parsed here, and is present when
        // the code is 200.
        if (r.code == 200) {
          SSO_LOG(2, "The list obtained is : %s", ipc::printableForLog(listing, 2048).c_str());
          info.set("pathList", listing);
        }
        respondWithRequest(requestId, r.code == 200, std::move(info), r.message);
      });
    });
  });
}

void QBSSOBackend::deleteBackUpAtPath(const std::string& path, const std::string& requestId) {
  // Spelled with "Backup" where the operation has "BackUp". The text goes out in the replies, so a
  // change would reach whoever compares it.
  const char* trigger = "deleteBackupAtPath";
  SSO_LOG(2, "Deleting asset at path %s", ipc::quotedForLog(path).c_str());
  withTokens(requestId, plist::Dictionary{{"trigger", trigger}}, [this, path, requestId, trigger](const ssodata::token& t) {
    // Listed paths carry one leading "/"; the service names them without it.
    const std::string key = !path.empty() && path.front() == '/' ? path.substr(1) : path;
    services_.data->delete_data(t, key, [this, alive = std::weak_ptr<bool>(alive_), requestId, trigger](
                                            const ssodata::result& r) {
      if (!alive.lock()) return;
      onMain([this, requestId, trigger, r] {
        if (r.code == 200) SSO_LOG(2, "%s", kDeleted);
        // The info's error_msg carries the fixed success text on 200, while the reply's "error"
        // holds the service's own message in both cases.
        respondWithRequest(requestId, r.code == 200,
                           resultInfo(r.code, r.code == 200 ? std::string(kDeleted) : r.message, trigger), r.message);
      });
    });
  });
}

void QBSSOBackend::restoreBackUpForDevice(std::uint32_t modelId, std::uint32_t unitId, const std::string& path,
                                          const std::string& requestId) {
  SSO_LOG(2, "Restoring last backup for device");
  traceStart(requestId, __func__);
  // Goes straight to the orchestrator, with no token request and no test for a verified account
  // here. The request id is handed over as well, so that cancelOperation can name this restore.
  services_.orchestrator->handleRestoreEvent(
      Backup::perDeviceByPath, requestId, path,
      services_.computerIdentifier ? services_.computerIdentifier() : std::string(), modelId, unitId,
      [this, alive = std::weak_ptr<bool>(alive_), requestId, modelId, unitId](const Backup::result& r) {
        if (!alive.lock()) return;
        onMain([this, requestId, modelId, unitId, r] {
          plist::Dictionary info{{"model_id", std::uint64_t(modelId)},
                                 {"unit_id", std::uint64_t(unitId)},
                                 {"error_code", std::int64_t(r.code)},
                                 {"trigger", "restoreBackupForDevice"}};
          if (r.code != 200) {
            info.set("error_msg", r.message);
            respondWithRequest(requestId, false, std::move(info), r.message);
            return;
          }
          // With code 200, status 1 means everything was restored. Any other status is a partial
          // success: the reply still succeeds, but "partial" is true and "profiles" lists a code,
          // bundle id and name for each profile reported.
          if (r.status == 1) {
            SSO_LOG(2, "%s", kRestored);
            info.set("error_msg", kRestored);
            info.set("partial", false);
          } else {
            SSO_LOG(2, "%s", kRestoredInPart);
            plist::Array profiles;
            for (const auto& p : r.profiles)
              profiles.emplace_back(
                  plist::Dictionary{{"code", std::int64_t(p.code)}, {"bundleId", p.bundleId}, {"name", p.name}});
            info.set("error_msg", kRestoredInPart);
            info.set("partial", true);
            info.set("profiles", std::move(profiles));
          }
          respondWithRequest(requestId, true, std::move(info), r.message);
        });
      });
}

// Passes the id to the orchestrator and leaves the Reply in requests_; the Reply is called when
// the restore's callback comes. The other backup requests do not give the orchestrator their id.
void QBSSOBackend::cancelOperation(const std::string& requestId) {
  SSO_LOG(2, "SSO - Aborting operation %s", ipc::quotedForLog(requestId).c_str());
  if (services_.orchestrator) services_.orchestrator->abortEvent(requestId);
}

void QBSSOBackend::subscribeToEmailNotifications(bool subscribe, const std::string& requestId) {
  const char* trigger = "subscribeToEmailNotifications";
  SSO_LOG(2, "Subscribe (or not) to email notifications");
  traceStart(requestId, __func__);
  withTokens(requestId, plist::Dictionary{{"trigger", trigger}},
             [this, subscribe, requestId, trigger](const ssodata::token& t) {
               // The stored record is a small JSON object, {"email_subscription":true} for a
               // subscription. emailSubscriptionStatus reads it back from the same path, so the
               // key has to match there.
               const std::string record = nlohmann::json{{"email_subscription", subscribe}}.dump();
               services_.data->store(t, Backup::generatePreferencesPath(), record,
                                     [this, alive = std::weak_ptr<bool>(alive_), requestId, trigger](
                                         const ssodata::result& r) {
                                       if (!alive.lock()) return;
                                       onMain([this, requestId, trigger, r] {
                                         SSO_LOG(2, "result code:%d", r.code);
                                         respondWithRequest(requestId, r.code == 200,
                                                            plist::Dictionary{{"trigger", trigger}}, r.message);
                                       });
                                     });
             });
}

void QBSSOBackend::emailSubscriptionStatus(const std::string& requestId) {
  const char* trigger = "emailSubscriptionStatus";
  SSO_LOG(2, "Getting email subscription status for current signed in user");
  traceStart(requestId, __func__);
  withTokens(requestId, plist::Dictionary{{"trigger", trigger}}, [this, requestId, trigger](const ssodata::token& t) {
    services_.data->fetch(t, Backup::generatePreferencesPath(), [this, alive = std::weak_ptr<bool>(alive_), requestId,
                                                                 trigger](const ssodata::result& r,
                                                                          const std::string& stored) {
      if (!alive.lock()) return;
      onMain([this, requestId, trigger, r, stored] {
        plist::Dictionary info = resultInfo(r.code, r.message, trigger);
        // The key is set on success alone: a reply without "email_subscription" means that the
        // state could not be read, not that it is off.
        if (r.code == 200) {
          SSO_LOG(2, "The status obtained is : %s", ipc::printableForLog(stored, 256).c_str());
          // Parsed with exceptions off: broken text gives a value that is not an object, and the
          // answer is false. {"email_subscription":"yes"} gives false too, because the value must
          // be a boolean.
          const auto json = nlohmann::json::parse(stored, nullptr, false);
          const bool on = json.is_object() && json.contains("email_subscription") &&
                          json["email_subscription"].is_boolean() && json["email_subscription"].get<bool>();
          info.set("email_subscription", on);
        }
        respondWithRequest(requestId, r.code == 200, std::move(info), r.message);
      });
    });
  }, true);
}

}  // namespace agent
