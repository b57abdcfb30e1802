#pragma once
// The account front as the agent runs it: the identity client, the cloud data client and the
// backup orchestrator, which it makes and keeps as long as its backend lives; their
// connection settings from the identity settings file (the service URLs and, for a private
// file of a test, the CA to trust: "ca="), the user agent, the account's secrets in the desktop's Secret Service or, without one, a 0600
// file in a 0700 folder of the user's data folder, read again when the Secret Service says
// a keyring changed (unlocked after the agent's start); and, once the settings-interface server
// and the application delegate exist, the device list, the computer's identifier, the
// verification check and the backups' settings provider.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "CrossPlatform/account-clients/src/cidp_impl.h"
#include "CrossPlatform/account-clients/src/ssodata_impl.h"
#include "CrossPlatform/ssoutil/src/ssoBackup.h"
#include "Mac/Daemon/account/QBSSOBackend.h"
#include "Mac/Daemon/account/QBSSOBackups.h"
#include "Mac/Daemon/account/RequesterMessaging.h"
#include "Mac/Daemon/backup/PluginInstaller.h"
#include "Platform/plist/Value.h"
#include "Platform/secrets/SecretServiceWatch.h"

class DeviceNotificationCenter;

namespace agent {

class AccountAgentServices;
class AccountApplicationServices;
class AgentDeviceManagerAccess;
class QBSSOSettingsInterface;

class AgentAccount {
 public:
  struct Context {
    runloop::RunLoop* loop = nullptr;
    QBSettingsManager* settings = nullptr;
    defaults::UserDefaults* userDefaults = nullptr;
    ipc::NotificationCenter* notifications = nullptr;  // the agent's poster
    std::string bundleVersion;
    std::filesystem::path dataFolder;  // $XDG_DATA_HOME/corvane
    // What a restore makes of a task's assignment data on this computer (the import
    // filter's importAction): required (std::invalid_argument).
    std::function<plist::Value(std::int32_t taskId, const plist::Value& data)> importAction;
  };
  // The backups follow the connections on `deviceNotifications` (the device objects'
  // centre, which outlives the account).
  AgentAccount(Context context, DeviceNotificationCenter& deviceNotifications);
  ~AgentAccount();

  std::shared_ptr<QBSSOBackend> backend() const { return backend_; }
  // The server, the device layer and the delegate the front reaches once they exist; they
  // outlive this object's use of them (detach ends it).
  void attach(AccountAgentServices& api, AgentDeviceManagerAccess& devices, AccountApplicationServices& delegate,
              PluginInstaller* installer);
  void detach();

  // "Brivel/<version> (Linux <VERSION_ID of os-release>)".
  static std::string userAgent(const std::string& version, const std::filesystem::path& osRelease = "/etc/os-release");
  // The secret store's fallback file below the data folder.
  static std::filesystem::path secretsFile(const std::filesystem::path& dataFolder);

 private:
  // The account's clients, kept until the backend made over them is gone.
  struct Clients {
    corv::sso::cidp_impl identity;
    corv::sso::ssodata_impl data;
    corv::ssoUtil::ssoBackup orchestrator;
  };

  Context context_;
  const std::shared_ptr<Clients> clients_ = std::make_shared<Clients>();
  AccountAgentServices* api_ = nullptr;
  AccountApplicationServices* delegate_ = nullptr;
  std::unique_ptr<RequesterMessaging> restoreMessaging_;  // the restore import filter's
  std::unique_ptr<QBSSOSettingsInterface> provider_;
  std::shared_ptr<QBSSOBackend> backend_;
  std::unique_ptr<QBSSOBackups> backups_;
  DeviceNotificationCenter& deviceNotifications_;
  std::uint64_t deviceConnectedObserver_ = 0;
  // A keyring unlocked later has the backend read the account again; goes first.
  std::unique_ptr<secrets::SecretServiceWatch> secretServiceWatch_;
};

}  // namespace agent
