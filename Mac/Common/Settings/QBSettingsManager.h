#pragma once
// The agent's one store for persistent settings: one binary property list per product id
// in the user's settings folder ("com.corvane.manager.setting.<key>.plist", the key being
// the product id in lower-case hexadecimal, 4 digits below 0x10000, else 8), an in-memory
// cache of them, and one serial queue, "com.corvane.deferred.writing", on which every
// file write runs. The global settings live under product id 0xFFFF.
//
// Values handed out are copies, or immutable snapshots shared by reference: the cache
// changes only under the store's lock, through its own operations, and every change is
// written and replaces the snapshots of what it changed. A change queues the write of its
// file and returns: the queue copies the cached settings under the store's lock when the
// write's turn comes, and serialises and writes them there (see DeferredSettingsWrites.h),
// so a change costs its caller the keys it changes, not the file. Writes are atomic
// (temporary file, fsync, rename, fsync of the folder); queued writes of one file coalesce
// to the latest state, a failed write is tried again until it lands, and all are carried
// out before the store goes away. A file's writes are a second apart at the least (the
// changes in between go with the next), unless the one who asked for a change has it
// written at once: changesMark() before it, writeChangesAtOnce() after it. Reads are
// served from the cache, so a read right after a change sees it. A settings file that cannot be parsed is logged, kept aside as
// "<name>.corrupt" and read as absent.
//
// The per-key lines of a change (what changed, and the difference of a changed dictionary)
// are made only while their level is written (corv::traceWanted).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Mac/Common/Settings/DeferredSettingsWrites.h"
#include "Mac/Common/Settings/QBDeviceFactoryAccess.h"
#include "Mac/Common/Settings/SettingsKeys.h"
#include "Platform/plist/Value.h"
#include "Platform/runloop/SerialQueue.h"

class QBSettingsManager {
 public:
  // The device notification: type, product id, unit id, extended model id, data.
  using DaemonNotification =
      std::function<void(int type, std::uint32_t pid, std::uint32_t unitId, std::uint32_t extendedModelId,
                         const plist::Value& data)>;

  struct Configuration {
    // Per-user settings files: $HOME/.config/corvane.
    std::filesystem::path settingsFolder;
    // Machine-wide files live under root: root/etc/corvane and root/etc/corvane/managed.
    std::filesystem::path root = "/";
    // The agent's version; every merge stamps it into the settings.
    std::string bundleVersion;
    std::shared_ptr<QBDeviceFactoryAccess> deviceFactory;
    DaemonNotification postDaemonNotification;
    // The FileVault notice manager's state (2 after a software update).
    std::function<void(int state)> setFileVaultNoticeState;
    // "settingsOSVersion" of the default global settings.
    std::string osVersionLegacy;
    // The computer's host name; empty when it cannot be read.
    std::function<std::string()> hostName;
    // The system's natural-scrolling preference, 1 or 0 (1 when unset).
    std::function<int()> naturalScrollingPreference;
    // Serialises and writes one settings file, on the writing queue (unset: a binary
    // property list written atomically, DeferredSettingsWrites::writeBinaryFile).
    DeferredSettingsWrites::FileWriter writeSettingsFile;
    // The loop whose clock spaces a file's writes and times the retries of failed ones
    // (unset: the writing queue's own); it outlives the store.
    runloop::RunLoop* writeTimers = nullptr;

    // $HOME/.config/corvane, the real root, the running system's version and host name.
    static Configuration fromEnvironment(std::string bundleVersion);
  };

  explicit QBSettingsManager(Configuration configuration);
  // Waits for every queued write.
  ~QBSettingsManager();
  QBSettingsManager(const QBSettingsManager&) = delete;
  QBSettingsManager& operator=(const QBSettingsManager&) = delete;

  // -- Files and cache
  static std::string cacheKey(std::uint32_t pid);
  std::filesystem::path _build_full_file_path(std::uint32_t pid) const;
  std::filesystem::path generalSettingsPath() const;
  std::filesystem::path managedGeneralSettingsPath() const;

  // The file's root dictionary, or nullopt: missing; unreadable now (an I/O error, an
  // oversized file: then left as it is); or corrupt (then kept aside as a numbered copy,
  // "<name>.corrupt", "<name>.corrupt.1", ...).
  static std::optional<plist::Dictionary> loadPesistentDictionary(const std::filesystem::path& path);
  // Queues the atomic write of a copy of the dictionary as it is now (a binary property
  // list, serialised on the writing queue). false for a missing dictionary or an empty path.
  bool storePesistentDictionary(const plist::Dictionary* dictionary, const std::filesystem::path& path);
  // Blocks until every write queued so far is on disk.
  void waitForPendingWrites();
  // The mark before a change someone asked for: the count of writes queued so far.
  std::uint64_t changesMark();
  // Writes at once what was changed since `mark` (the files whose writes were queued after
  // it), and runs `then` on the writing queue once each is carried out: with nullopt when
  // every one landed, else the reason of a failure (the changes then stay in the cache and
  // their writes are tried again until they land). Returns at once.
  void writeChangesAtOnce(std::uint64_t mark, DeferredSettingsWrites::Outcome then);

  // A copy of the stored settings of the product id as they are (no creation, merge or
  // unfolding); nullopt when there are none.
  std::optional<plist::Dictionary> accessSettingsByDevicePid(std::uint32_t pid);
  bool isDeviceSupported(std::uint32_t pid) const;

  // -- Global settings (product id 0xFFFF)
  plist::Dictionary accessGlobalSettings();
  bool updateGlobalSettings(const plist::Dictionary& settings);
  bool updateGlobalSettingsPostNotification(const plist::Dictionary& settings, bool postNotification);
  bool removeGlobalSettingsForkey(const std::string& key);
  plist::Dictionary _local_default_global_settings() const;
  // Reads the general settings file, falling back to the managed copy only when it
  // cannot be read.
  std::optional<plist::Dictionary> readGeneralSettings() const;
  bool isSilentInstallation() const;

  // -- Per-device settings
  std::optional<plist::Dictionary> accessSettingsByDevicePidUnitId(std::uint32_t pid, std::uint32_t unitId);
  // The same settings as accessSettingsByDevicePidUnitId, as a snapshot that no one can
  // change, shared by every reader until a write to the device's settings replaces it:
  // for readers on hot paths (a control's assignment at each press). Null where
  // accessSettingsByDevicePidUnitId gives nullopt.
  std::shared_ptr<const plist::Dictionary> settingsSnapshotByDevicePidUnitId(std::uint32_t pid,
                                                                             std::uint32_t unitId);
  // Settings read while the device class could not give their defaults (see
  // QBDeviceFactoryAccess::defaultSettingsKnown) are not marked as merged. The class calls
  // this once it can: the product id's snapshots go, and the next read merges the defaults.
  void defaultSettingsBecameKnown(std::uint32_t pid);
  bool needsSettingsMergeOutBundleVersionForDevicePidUnitId(const plist::Dictionary& settings,
                                                            std::string* bundleVersion, std::uint32_t pid,
                                                            std::uint32_t unitId);
  std::optional<plist::Dictionary> _default_settings_by_pidUnitIdExistingSettings(
      std::uint32_t pid, std::uint32_t unitId, const plist::Dictionary* existingSettings);
  static void _merge_settingsInto_current(const plist::Dictionary& defaults, plist::Dictionary& current);
  static void changeSettingsInDictionaryKeys(plist::Dictionary& dictionary, const plist::Array& keyPath);
  static void removeSettingsInDictionaryKeys(plist::Dictionary& dictionary, const plist::Value& keyOrPath);
  void upgradeSettingsForPidInDictionary(std::uint32_t pid, plist::Dictionary& settings);
  void migrate_apple_settings_by_pidCurrent(std::uint32_t pid, plist::Dictionary& settings);
  void migrate_apple_mouse_settings(plist::Dictionary& settings) const;
  void migrate_apple_trackpad_settings(plist::Dictionary& settings) const;

  // -- Unit-specific settings
  static std::string unitKey(std::uint32_t unitId);  // "0x%04x"
  bool hasUnitIdSettings(std::uint32_t pid);
  void foldUnitIdSettingsForPidUnitID(plist::Dictionary& settings, std::uint32_t pid, std::uint32_t unitId);
  void unFoldUnitIdSettingsForPidUnitID(plist::Dictionary& settings, std::uint32_t pid, std::uint32_t unitId);

  // -- Update
  bool updateSettingsByDevicePidUnitIdPreferences(std::uint32_t pid, std::uint32_t unitId,
                                                  const plist::Dictionary& preferences);
  // The same, taking the values over instead of copying them.
  bool updateSettingsByDevicePidUnitIdPreferences(std::uint32_t pid, std::uint32_t unitId,
                                                  plist::Dictionary&& preferences);

  // -- Task defaults
  static plist::Array changedDefaultTaskArrayForTaskForSettings(std::uint32_t taskId,
                                                                const plist::Dictionary& settings);
  static std::optional<std::string> defaultTaskSettingsForKey(const plist::Dictionary& dictionary,
                                                              const std::string& key);

  runloop::SerialQueue& deferredWritingQueue() { return deferredWrites_->serialQueue(); }
  const Configuration& configuration() const { return configuration_; }

 private:
  plist::Dictionary* _get_ro_dictionary(std::uint32_t pid);
  plist::Dictionary* _get_rw_dictionary(std::uint32_t pid);
  plist::Dictionary& _create_default_global_settings();
  // The settings of a device that has none, as its device class gives them; `defaultsKnown`
  // tells whether they hold its defaults (and carry the merged version). Made without the
  // store's lock, as is the merge below: a device class may wait on its device.
  plist::Dictionary newDeviceSettings(std::uint32_t pid, std::uint32_t unitId, bool& defaultsKnown);
  // Merges the device class's defaults of this version into `settings`; false (and
  // `settings` as they were) while the class cannot give them.
  bool mergeDeviceDefaults(std::uint32_t pid, std::uint32_t unitId, const std::string& version,
                           plist::Dictionary& settings);
  // A device's settings (folded, as stored), merged with its defaults where they need it,
  // with the count of the entry's changes they are current at.
  struct DeviceSettingsRead {
    plist::Dictionary settings;
    std::uint64_t changes;
  };
  std::optional<DeviceSettingsRead> readDeviceSettings(std::uint32_t pid, std::uint32_t unitId);
  // Times the defaults are made again when the entry changed meanwhile.
  static constexpr int kSettingsMergeAttempts = 3;
  // The count of changes of the product id's entry; under lock_.
  std::uint64_t changesOf(std::uint32_t pid) const;
  void removeStrayTemporaryFiles();
  // loadPesistentDictionary for the store's own files, which must also be the user's own
  // (not another user's, not reached through a symbolic link); one that cannot be read is
  // listed in unreadablePaths_ until it reads again.
  std::optional<plist::Dictionary> loadOwnSettingsFile(const std::filesystem::path& path);
  // Queues the write of the product id's cached settings, as they are when the write's turn
  // comes; true. Called under lock_ after the change.
  bool storeCachedSettings(std::uint32_t pid);
  // Queues a write; one of a file listed in unreadablePaths_ at its turn writes nothing.
  void queueWrite(const std::filesystem::path& path, DeferredSettingsWrites::Snapshot snapshot);

  Configuration configuration_;
  std::recursive_mutex lock_;
  // Every change of an entry goes through _get_rw_dictionary, _create_default_global_settings
  // or readDeviceSettings, which drop the entry's snapshots.
  std::map<std::string, plist::Dictionary> memoryDB_;
  // Drops the snapshots of the product id and counts a change of its entry; called under
  // lock_.
  void dropSnapshots(std::uint32_t pid);
  std::map<std::uint32_t, std::uint64_t> changes_;
  // Snapshots by product id and unit id, as settingsSnapshotByDevicePidUnitId hands them
  // out; made under lock_, looked up under snapshotMutex_ alone.
  std::mutex snapshotMutex_;
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::shared_ptr<const plist::Dictionary>> snapshots_;

  std::mutex unreadableMutex_;
  // Files that exist but could not be read: never written over while they are listed.
  std::set<std::filesystem::path> unreadablePaths_;
  std::unique_ptr<DeferredSettingsWrites> deferredWrites_;
};
