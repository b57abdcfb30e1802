/*
 * Builds the account front: the constructor sets up the clients, fills a table of services with
 * settings, secret store and callbacks, and makes the backend, the backups and two watches over
 * them. The callbacks test api_, delegate_ and backups_ when they are called, so before attach and
 * after detach they give empty answers or do nothing. attach brings in the server and the delegate
 * and registers a settings provider with the orchestrator; detach undoes the registration, and the
 * destructor runs it after ending both watches.
 */
#include "Mac/Daemon/account/AgentAccount.h"

#include <atomic>
#include <stdexcept>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "CrossPlatform/account-clients/src/cidp_settings.h"
#include "CrossPlatform/ssoutil/src/MachineIdentity.h"
#include "CORVAnalytics/UuidText.h"
#include "Mac/Daemon/Utils/AgentLog.h"
#include "Mac/Daemon/features/DeviceNotificationCenter.h"
#include "Mac/Daemon/account/AccountAgentServices.h"
#include "Mac/Daemon/account/AccountApplicationServices.h"
#include "Mac/Daemon/backup/QBSSOSettingsInterface.h"
#include "Platform/plist/File.h"
#include "Platform/secrets/DefaultSecretStore.h"

namespace agent {

std::string AgentAccount::userAgent(const std::string& version, const std::filesystem::path& osRelease) {
  std::ifstream in(osRelease);
  std::stringstream text;
  text << in.rdbuf();
  return "Brivel/" + version + " (Linux " + corv::ssoUtil::osReleaseValue(text.str(), "VERSION_ID") + ")";
}

std::filesystem::path AgentAccount::secretsFile(const std::filesystem::path& dataFolder) {
  return dataFolder / "account" / "secrets";
}

AgentAccount::AgentAccount(Context context, DeviceNotificationCenter& deviceNotifications)
    : context_(std::move(context)), deviceNotifications_(deviceNotifications) {
  // Refused here, not at the first restore: attach hands the action on to the import filter.
  if (!context_.importAction) throw std::invalid_argument("AgentAccount: no import action");
  auto& identity = clients_->identity;
  auto& data = clients_->data;
  // Only the installed file or a private one of this user names a CA of its own.
  const std::string ca = corv::sso::identity_setting(corv::sso::identity_settings_file(), "ca");
  // Both clients get the CA before the backend is built over them, so their first request already
  // uses it. An empty setting leaves their transport as it was made.
  if (!ca.empty()) {
    corv::http::Transport transport;
    transport.caFile = ca;
    identity.set_transport(transport);
    data.set_transport(transport);
  }
  const auto file = secretsFile(context_.dataFolder);
  // The mode is set even on a folder that existed before with a wider one. A failure is logged and
  // the start goes on.
  if (!plist::makeFolders(file.parent_path()).ok() || ::chmod(file.parent_path().c_str(), 0700) != 0)
    agentLog("QBSSOBackend", 0, "[SSO] no private folder for the account's secrets at %s", file.parent_path().c_str());

  QBSSOBackend::Services services;
  services.mainLoop = context_.loop;
  services.settings = context_.settings;
  services.userDefaults = context_.userDefaults;
  services.notifications = context_.notifications;
  services.secrets = secrets::OpenDefaultSecretStore(file, AccountSecrets::kSchemaName);
  services.identity = &identity;
  services.data = &data;
  services.orchestrator = &clients_->orchestrator;
  services.identityUrl = corv::sso::cidp_default_url;
  services.userAgent = userAgent(context_.bundleVersion);
  services.devices = [this] {
    std::vector<QBSSOBackend::Device> devices;
    if (!api_) return devices;
    for (const auto& record : api_->getDeviceInfoList())
      devices.push_back({record->deviceName, record->productId, record->unitId});
    return devices;
  };
  services.computerIdentifier = [this] {
    return delegate_ ? delegate_->uniqueIdentifierForComputer().value_or(std::string()) : std::string();
  };
  services.enableUserVerificationCheckTimer = [this] {
    if (delegate_) delegate_->enableUserVerificationCheckTimer();
  };
  // backups_ is made after the backend, which takes this callback, so it is still null while the
  // backend is constructed.
  services.backupDevicesAsNeeded = [this] {
    if (backups_) backups_->backupDevicesAsNeeded();
  };
  services.userDidSignOut = [this] {
    if (backups_) backups_->userDidSignOut();
  };
  // Copied for the backups below before the move into the backend empties `services`.
  auto devices = services.devices;
  auto computer = services.computerIdentifier;
  // Whoever holds the backend holds the clients it calls.
  backend_ = std::shared_ptr<QBSSOBackend>(new QBSSOBackend(std::move(services)),
                                           [clients = clients_](QBSSOBackend* backend) { delete backend; });
  backups_ = std::make_unique<QBSSOBackups>(
      *backend_, QBSSOBackups::Services{context_.settings, devices, computer, [] { return corv::newUuidText(); }});
  // Changes heard while one waits for the main loop are that one (an unlock, if any was): a
  // burst of the keyring's signals has the account read once.
  secretServiceWatch_ = std::make_unique<secrets::SecretServiceWatch>(
      [loop = context_.loop, backend = std::weak_ptr<QBSSOBackend>(backend_),
       waiting = std::make_shared<std::atomic<bool>>(false),
       unlocked = std::make_shared<std::atomic<bool>>(false)](secrets::KeyringChange change) {
        // The unlock is noted before `waiting` is tested, so that a job already queued sees it:
        // other, unlocked, other in one burst give a single call with kUnlocked.
        if (change == secrets::KeyringChange::kUnlocked) unlocked->store(true);
        if (waiting->exchange(true)) return;
        loop->perform([backend, waiting, unlocked] {
          // Cleared before `unlocked` is read: a change that comes after this queues a job of its
          // own and is not lost.
          waiting->store(false);
          const auto heard =
              unlocked->exchange(false) ? secrets::KeyringChange::kUnlocked : secrets::KeyringChange::kOther;
          if (auto held = backend.lock()) held->secretServiceChanged(heard);
        });
      });
  deviceConnectedObserver_ = deviceNotifications_.addObserver(
      kDeviceConnectedNotification, [this](const std::string&, QBDravikDevice*, const plist::Dictionary& info) {
        if (backups_) backups_->onDravikDeviceConnected(info);
      });
}

// The watch and the observer end first, so that no change is delivered while the rest is taken
// down.
AgentAccount::~AgentAccount() {
  secretServiceWatch_.reset();
  deviceNotifications_.removeObserver(deviceConnectedObserver_);
  detach();
}

// Keeps plain pointers to its arguments. restoreMessaging_ has to exist before the provider, whose
// filter points to it, and is declared before it so that it is destroyed after it.
void AgentAccount::attach(AccountAgentServices& api, AgentDeviceManagerAccess& devices,
                          AccountApplicationServices& delegate, PluginInstaller* installer) {
  api_ = &api;
  delegate_ = &delegate;
  QBSSOSettingsInterface::Context provider;
  provider.mainLoop = context_.loop;
  provider.settings = context_.settings;
  provider.api = &api;
  provider.devices = &devices;
  provider.orchestrator = &clients_->orchestrator;
  provider.snapshotFolder = QBSSOSettingsInterface::defaultSnapshotFolder();
  provider.filter.loop = context_.loop;
  restoreMessaging_ = std::make_unique<RequesterMessaging>(
      *context_.notifications, [&api](const std::string& request) { return api.callerOfSsoRequest(request); });
  provider.filter.notifications = restoreMessaging_.get();
  provider.filter.installer = installer;
  provider.filter.importAction = context_.importAction;
  provider_ = std::make_unique<QBSSOSettingsInterface>(std::move(provider));
  clients_->orchestrator.registerInterface(provider_.get());
}

// May run twice, by a caller and then by the destructor. The cast picks the registerInterface
// overload for settings providers; a bare nullptr would not say which interface to clear.
void AgentAccount::detach() {
  if (provider_)
    clients_->orchestrator.registerInterface(static_cast<corv::ssoUtil::ssoBackup::setting_interface*>(nullptr));
  api_ = nullptr;
  delegate_ = nullptr;
}

}  // namespace agent
