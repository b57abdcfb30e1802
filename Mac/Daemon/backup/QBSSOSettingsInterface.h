#pragma once
// The settings provider of the backup orchestrator: a product's settings as a backup record,
// the comparison with the last uploaded snapshot (what changes by itself set aside), the
// snapshot file per device unit, and the import of a downloaded record through the restore
// import filter. The settings store and the device objects are reached on the main loop
// only; other threads wait for it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "CrossPlatform/ssoutil/src/ssoBackup.h"
#include "Mac/Daemon/backup/BackupAgentServices.h"
#include "Mac/Daemon/backup/QBSSOImportFilter.h"
#include "Platform/plist/Value.h"
#include "Platform/runloop/RunLoop.h"

class QBSettingsManager;

namespace agent {

class AgentDeviceManagerAccess;

inline constexpr std::uint32_t kDaemonGlobalSettingsKey = 0xFFFF;

class QBSSOSettingsInterface : public corv::ssoUtil::ssoBackup::setting_interface {
 public:
  using result = corv::ssoUtil::ssoBackup::result;

  struct Context {
    runloop::RunLoop* mainLoop = nullptr;
    QBSettingsManager* settings = nullptr;
    BackupAgentServices* api = nullptr;
    AgentDeviceManagerAccess* devices = nullptr;
    corv::ssoUtil::ssoBackup* orchestrator = nullptr;
    // Where the snapshots live: $XDG_DATA_HOME/corvane (empty: none are kept).
    std::filesystem::path snapshotFolder;
    QBSSOImportFilter::Services filter;
  };

  explicit QBSSOSettingsInterface(Context context);

  std::string getPackagedSettings(std::uint32_t productId, std::uint32_t unitId) override;
  bool settingsAreDefault(std::uint32_t, std::uint32_t) override { return false; }
  // True when no upload is wanted: automatic backups are off, or the normalized records are
  // equal.
  bool settingsMatch(std::uint32_t productId, const std::string& settings, const std::string& snapshot) override;
  void writeSnapshot(std::uint32_t productId, std::uint32_t unitId, const std::string& settings) override;
  std::string readSnapshot(std::uint32_t productId, std::uint32_t unitId) override;
  // Called off the main loop (on a request thread); `done` runs on the main loop.
  void restoreBackup(const std::string& token, std::uint32_t productId, std::uint32_t unitId,
                     const std::string& record, corv::ssoUtil::ssoBackup::completion done) override;

  void restoreLegacyBTDeviceBackup(const std::string& token, std::uint32_t productId, const std::string& record,
                                   corv::ssoUtil::ssoBackup::completion done);
  // The product's settings without the per-unit settings and the platform information.
  std::optional<plist::Dictionary> newPackageSettingsDictionary(std::uint32_t productId);
  std::filesystem::path snapshotPath(std::uint32_t productId, std::uint32_t unitId) const;
  // The user's data folder of the suite ($XDG_DATA_HOME/corvane); empty when it is unknown.
  static std::filesystem::path defaultSnapshotFolder();

 private:
  void onMainLoop(const std::function<void()>& work);
  void importOnMainLoop(const std::string& token, std::uint32_t productId, std::uint32_t unitId,
                        plist::Dictionary remote, corv::ssoUtil::ssoBackup::completion done);

  Context context_;
};

}  // namespace agent
