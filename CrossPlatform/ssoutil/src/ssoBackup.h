#pragma once
// The agent's backup orchestrator: turns backup events and restore requests into operations
// of the cloud data client. Settings changes are held back per device on a one-shot timer;
// a timeout backup is skipped when the settings equal the last uploaded snapshot; a record is
// stored under a path of this system, computer, product and time, and the backups of the same
// computer and product are then pruned to the newest five. A restore fetches a backup and
// hands it to the settings provider, and can be cancelled while the provider imports it.
//
// Every operation reports through one completion, which may run on any thread: a timer's,
// a request's, or the caller's when the identity client's tokens are fresh.

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CrossPlatform/account-clients/src/cidp.h"
#include "CrossPlatform/account-clients/src/ssodata.h"
#include "CrossPlatform/ssoutil/src/MachineIdentity.h"
#include "CrossPlatform/ssoutil/src/TimerClock.h"
#include "CrossPlatform/ssoutil/src/timerOneShot.h"

namespace corv::ssoUtil {

class ssoBackup {
 public:
  enum BackupEvent : std::uint32_t {
    manualBackup = 1,
    accountVerification = 2,
    userInterfaceClosed = 3,
    deviceSelector = 4,
    userInterfaceBackupPage = 5,
    settingsChange = 6,
    timeout = 7,
  };
  enum RestoreEvent : std::uint32_t {
    perDeviceByPath = 1,
    perDeviceMostRecent = 2,
    perDeviceCompatible = 3,
    allDeviceCompatible = 4,
  };

  struct result {
    struct profile_result {
      std::int32_t code = 0;
      std::string bundleId;
      std::string name;
      bool operator==(const profile_result&) const = default;
    };
    std::int32_t code = 0;
    std::string message;
    std::int32_t status = 0;  // of a restore: 1 restored, 2 failed, 3 restored in part
    std::vector<profile_result> profiles;  // application profiles a restore left out
  };
  using completion = std::function<void(const result&)>;

  // The settings provider: records, snapshots and the import of a fetched record.
  class setting_interface {
   public:
    virtual ~setting_interface() = default;
    virtual std::string getPackagedSettings(std::uint32_t productId, std::uint32_t unitId) = 0;
    virtual bool settingsAreDefault(std::uint32_t productId, std::uint32_t unitId) = 0;
    // True when no upload is wanted.
    virtual bool settingsMatch(std::uint32_t productId, const std::string& settings, const std::string& snapshot) = 0;
    virtual void writeSnapshot(std::uint32_t productId, std::uint32_t unitId, const std::string& settings) = 0;
    virtual std::string readSnapshot(std::uint32_t productId, std::uint32_t unitId) = 0;
    // Reports exactly once.
    virtual void restoreBackup(const std::string& token, std::uint32_t productId, std::uint32_t unitId,
                               const std::string& record, completion done) = 0;
  };

  // What the orchestrator waits on and reads: the timers' clock and their debounce, the clock
  // that dates backups, and where the machine's identity comes from.
  struct Environment {
    TimerClock* timerClock = &TimerClock::steady();
    double changesPendingSeconds = 60;
    std::function<std::chrono::system_clock::time_point()> now = [] { return std::chrono::system_clock::now(); };
    MachineIdentitySources identitySources;
  };

  ssoBackup();
  explicit ssoBackup(Environment environment);
  // Ends pending changes ("SSB004 destruction") and waits for their timers.
  virtual ~ssoBackup();
  ssoBackup(const ssoBackup&) = delete;
  ssoBackup& operator=(const ssoBackup&) = delete;

  void registerInterface(sso::cidp* identity);
  void registerInterface(sso::ssodata* data);
  void registerInterface(setting_interface* provider);

  void handleEvent(BackupEvent event, const std::string& computerId, std::uint32_t productId, std::uint32_t unitId,
                   completion done);
  // `token` is the caller's request id; it names the restore for abortEvent.
  void handleRestoreEvent(RestoreEvent event, const std::string& token, const std::string& path,
                          const std::string& computerId, std::uint32_t productId, std::uint32_t unitId,
                          completion done);
  void abortEvent(const std::string& token);
  // True once for each accepted cancellation of `token`.
  bool isAbortRequested(const std::string& token);
  void recordOperationToken(const std::string& token);
  void removeOperationToken(const std::string& token);

  static std::string getEventName(BackupEvent event);
  static std::string getRestoreEventName(RestoreEvent event);

  // Backup paths: "system/version/computer/product/0/time/machine name".
  void obtainMachineName(bool online);
  std::string generateBackupPath(const std::string& computerId, std::uint32_t productId, std::uint32_t unitId);
  // "system/*/computer/product/*/*": the backups of one computer and product.
  std::string generateRestorePath(const std::string& computerId, std::uint32_t productId);
  std::string generateDeletePath(const std::string& computerId, std::uint32_t productId, std::uint32_t unitId);
  // "*/*/computer/product/unit/*/*".
  static std::string generateMostRecentPath(const std::string& computerId, std::uint32_t productId,
                                            std::uint32_t unitId);
  static std::string generatePreferencesPath() { return "preferences"; }
  // Component `index` of a "/"-separated path (a leading "/" makes component 0 empty); empty
  // when the path has fewer components.
  static std::string getElementFromPath(const std::string& path, int index);
  // The paths to delete so that the `keep` newest remain: oldest by the time component first,
  // `current` (the path just stored, with or without its leading "/") never.
  static std::vector<std::string> oldPaths(const std::vector<std::string>& paths, std::uint32_t keep,
                                           const std::string& current);

  MachineIdentity identity();

  // The path a most-recent restore fetches of a listing (a JSON array of paths): the entry
  // before the last of two or more, without its leading "/"; none, with `failure` set, for a
  // listing that is empty (404) or unreadable (417).
  static std::optional<std::string> mostRecentPath(const std::string& listing, result& failure);

 private:
  using DeviceKey = std::pair<std::uint32_t, std::uint32_t>;

  void flushPendingChanges(completion done);
  void armChangesPendingTimer(const std::string& computerId, std::uint32_t productId, std::uint32_t unitId,
                              completion done);
  void cancelPendingChange(std::uint32_t productId, std::uint32_t unitId, const std::string& reason);
  void doBackup(const std::string& path, const std::string& settings, std::uint32_t productId, std::uint32_t unitId,
                completion done);
  void doRestore(const std::string& path, const std::string& token, std::uint32_t productId, std::uint32_t unitId,
                 completion done);
  // Fresh tokens from the identity client, then `next` with the data client; a missing client
  // or the identity client's failure goes to `done` instead.
  using data_access = std::function<void(sso::ssodata& data, const sso::ssodata::token& dataToken)>;
  void withDataAccess(const completion& done, data_access next);
  void doCleanup(const sso::ssodata::token& dataToken, const std::string& pattern, const std::string& current,
                 completion done);
  void restoreMostRecent(const std::string& token, const std::string& computerId, std::uint32_t productId,
                         std::uint32_t unitId, completion done);

  // The first missing client of a restore (the provider too when asked), or null.
  const result* missingInterface(bool withProvider);
  sso::cidp* identityClient();
  sso::ssodata* dataClient();
  setting_interface* settingsProvider();

  Environment environment;
  std::uint32_t backupsToKeep = 5;
  std::mutex interfacesLock;
  sso::cidp* identityClient_ = nullptr;
  sso::ssodata* dataClient_ = nullptr;
  setting_interface* settingsProvider_ = nullptr;

  std::mutex identityLock;
  std::string osName;
  std::string osVersion;
  std::string machineName;

  std::mutex operationsLock;
  std::list<std::string> operationTokens;
  std::list<std::string> abortRequests;

  // One pending change per device; declared last, so their timers end first.
  std::mutex timersLock;
  std::map<DeviceKey, std::unique_ptr<timerOneShot>> changesPendingTimers;
};

}  // namespace corv::ssoUtil
