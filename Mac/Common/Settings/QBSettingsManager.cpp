/*
 * Keeps the settings of devices and the global settings in a cache, memoryDB_, filled from one
 * property-list file per product id and written back through deferredWrites_. Reads bring stored
 * settings up to the running version by merging in defaults from the device classes, and updates
 * change the cache first and then queue a write that copies the cache when its turn comes. lock_
 * guards the cache and a change count per product id. Work done outside that lock compares the
 * count before it stores a result. Settings that belong to one unit lie folded under that unit's
 * key in the cache and are spread to the top level for readers, who may also share read-only
 * snapshots that any change drops.
 */
#include "Mac/Common/Settings/QBSettingsManager.h"

#include <openssl/rand.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <system_error>
#include <vector>

#include "Mac/Common/FoundationAdditions/NSString+VoZAdditions.h"
#include "Mac/Common/OtherAdditions/SystemVersionUtil.h"
#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Common/Settings/SecretValues.h"
#include "Mac/Common/Utils/Merge.h"
#include "Mac/Common/Utils/NSDictionary+Additions.h"
#include "Mac/Common/Utils/ValueDescription.h"
#include "Platform/ipc/LogText.h"
#include "Platform/plist/DictionaryIndex.h"
#include "Platform/plist/File.h"
#include "Platform/plist/OwnFile.h"
#include "Platform/plist/PropertyList.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kTag = "QBSettingsManager";
constexpr int kError = 1;
constexpr int kDebug = 2;
constexpr int kVerbose = 3;

constexpr const char* kSettingsFilePrefix = "com.corvane.manager.setting.";
constexpr const char* kGeneralSettingsFile = "com.corvane.manager.generalsettings.plist";
constexpr const char* kObsoleteMissionControlKey = "privateMissionCtrlAndAppExpose";
constexpr const char* kObsoleteLaunchpadKey = "privateLaunchpadAndShowDesktop";
// For this product id unit-specific handling is off, whatever keys its device class lists.
constexpr std::uint32_t kNeverUnitSpecificPid = 0x4054;
// A control whose current assignment is this task keeps its real assignments one level deeper, per
// direction; changedDefaultTaskArrayForTaskForSettings looks for them there.
constexpr std::uint32_t kGestureButtonTask = 500;

std::string describe(const plist::Value& value) { return corv::description(value); }

// A caller's text (a key, a value's description) in a log line: control characters
// escaped, so that it cannot end the line and forge one of its own.
std::string logged(std::string_view text, std::size_t limit = ipc::kLoggedTextLimit) {
  return ipc::printableForLog(text, limit);
}

// A value's description for a change line: secrets hidden, cut to 32 characters.
std::string shortDescription(const std::string& key, const plist::Value& value) {
  // A secret key hides its whole value; under any other key the value is still searched, since a
  // dictionary may carry secrets further down.
  std::string text = corv::isSecretKey(key) ? std::string("<redacted>") : describe(corv::redactSecrets(value));
  return logged(text, 32);
}

// $HOME, else the home folder of the account; never a relative path.
fs::path userHome() {
  const char* home = std::getenv("HOME");
  // A relative HOME is passed over, because the settings folder would then depend on the working
  // directory.
  if (home && *home == '/') return home;
  passwd pw{}, *found = nullptr;
  std::vector<char> buffer(16384);
  // The strings in pw point into buffer, so the folder has to be copied into the returned path
  // before buffer goes.
  if (getpwuid_r(getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found && pw.pw_dir &&
      *pw.pw_dir == '/')
    return pw.pw_dir;
  return "/nonexistent";
}

std::string systemHostName() {
  // The array is zeroed and its last byte is not offered to gethostname, so a name cut to fit
  // still ends in a null character.
  char name[128] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

// Gives 32 lowercase hex digits, two per random byte (0xA7 becomes a7), then an underscore and the
// host name. With no host name the underscore is left out too.
std::string newHostId(const std::string& hostName) {
  unsigned char bytes[16];
  if (RAND_bytes(bytes, sizeof bytes) != 1) {
    // The system's random source as a fallback; never an unseeded generator.
    std::random_device device;
    for (auto& b : bytes) b = static_cast<unsigned char>(device());
  }
  static const char kDigits[] = "0123456789abcdef";
  std::string id;
  for (auto b : bytes) {
    id.push_back(kDigits[b >> 4]);
    id.push_back(kDigits[b & 0xF]);
  }
  if (!hostName.empty()) id += "_" + hostName;
  return id;
}

// Moves a file that cannot be read as settings out of the way, so that nothing the user
// could still recover is overwritten by fresh defaults.
void keepAside(const fs::path& path) {
  auto copy = plist::keepCorruptCopy(path);
  if (!copy) {
    // A failed move is only logged here. The file is then still in its place, which
    // loadOwnSettingsFile notices and answers by barring writes to that path.
    corv::trace(kTag, kError, "-- could not keep %s aside: %s", path.c_str(), copy.error().c_str());
  } else {
    corv::trace(kTag, kError, "-- kept unreadable settings file aside as %s", copy->c_str());
  }
}

// A missing value or one of another type compares as unequal, so callers can pass the result of a
// lookup directly.
bool numberEquals(const plist::Value* value, std::uint32_t number) {
  return value && value->isNumber() && plist::numbersEqual(*value, plist::Value(number));
}

// Builds the one-pair dictionary that changeSettingsInDictionaryKeys expects as the last element
// of a key path.
plist::Value oneValueDictionary(const std::string& key, plist::Value value) {
  plist::Dictionary dict;
  dict.set(key, std::move(value));
  return dict;
}

// Merges defaults into settings: stored values win, missing keys are added.
void mergeDefaultsInto(plist::Dictionary& settings, const plist::Dictionary& defaults, bool defaultsMutable) {
  // The settings are moved into the merge tree and rebuilt from it at the end, so they must not be
  // read in between. The defaults are copied and stay as they were.
  corv::MergeNode stored = corv::MergeNode::fromValue(plist::Value(std::move(settings)), true);
  corv::MergeNode incoming = corv::MergeNode::fromValue(plist::Value(defaults), defaultsMutable);
  corv::Merge::mergeWithDictionary(stored, incoming);
  settings = std::move(*stored.toValue().asDict());
}

// Logs each line of a difference's description, as the settings window's changes are
// traced. The descriptions of values inside it come back to lines of their own by undoing
// one level of escapes; the caller's texts have their control characters escaped before,
// so that only the descriptions' own line breaks start a line.
void logDifferenceLines(const plist::Dictionary& newValue, const plist::Dictionary& oldValue) {
  auto difference = DictionaryAdditions::differenceWithDictionaryVerbose(
      *corv::loggableCopy(newValue).asDict(), *corv::loggableCopy(oldValue).asDict());
  std::string text = describe(plist::Value(std::move(difference)));
  std::string prepared;
  // Undoes one level only. A backslash followed by n becomes a line break, while two backslashes
  // followed by n become one backslash and a plain n, because the second backslash is consumed
  // with the first. A lone backslash at the very end has nothing to escape and is kept.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      prepared += text[i];
    } else if (text[++i] == 'n') {
      prepared += '\n';
    } else if (text[i] == '\\') {
      prepared += '\\';
    } else {
      prepared += text[i];
    }
  }
  std::size_t start = 0;
  // The comparison includes the end, so a text that ends in a line break gives a last empty line
  // and an empty text gives one. The loop still ends, as start moves past the size after the last
  // line.
  while (start <= prepared.size()) {
    std::size_t end = prepared.find('\n', start);
    if (end == std::string::npos) end = prepared.size();
    const std::string_view line = std::string_view(prepared).substr(start, end - start);
    corv::trace(kTag, kDebug, "%s", logged(line, ipc::kLoggedValueLimit).c_str());
    start = end + 1;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Construction

QBSettingsManager::Configuration QBSettingsManager::Configuration::fromEnvironment(std::string bundleVersion) {
  Configuration c;
  c.settingsFolder = userHome() / ".config/corvane";
  c.bundleVersion = std::move(bundleVersion);
  c.osVersionLegacy = SystemVersionUtil().getOSVersionStringLEGACY();
  return c;
}

QBSettingsManager::QBSettingsManager(Configuration configuration) : configuration_(std::move(configuration)) {
  if (!configuration_.deviceFactory) configuration_.deviceFactory = std::make_shared<QBNoDeviceClasses>();
  if (!configuration_.hostName) configuration_.hostName = systemHostName;
  if (!configuration_.naturalScrollingPreference) configuration_.naturalScrollingPreference = [] { return 1; };
  if (!configuration_.writeSettingsFile) configuration_.writeSettingsFile = DeferredSettingsWrites::writeBinaryFile;
  removeStrayTemporaryFiles();
  deferredWrites_ = std::make_unique<DeferredSettingsWrites>(
      "com.corvane.deferred.writing", configuration_.writeSettingsFile, configuration_.writeTimers);
}

QBSettingsManager::~QBSettingsManager() {
  // Carries out every write queued before, while the cache they copy is still there.
  deferredWrites_.reset();
}

void QBSettingsManager::removeStrayTemporaryFiles() {
  // Temporary files of atomic writes whose writer was killed; those of live writers stay.
  for (const std::string& name : plist::removeStrayTemporaryFiles(configuration_.settingsFolder, kSettingsFilePrefix)) {
    corv::trace(kTag, kDebug, "-- removed stray temporary file %s", name.c_str());
  }
}

// ---------------------------------------------------------------------------------------
// Files and cache

std::string QBSettingsManager::cacheKey(std::uint32_t pid) {
  // 0x12 gives 0012, 0x4054 gives 4054 and 0x1b034 gives 0001b034. The key also names the settings
  // file, so another format would no longer find the files already stored.
  char key[16];
  std::snprintf(key, sizeof key, pid < 0x10000 ? "%04x" : "%08x", pid);
  return key;
}

fs::path QBSettingsManager::_build_full_file_path(std::uint32_t pid) const {
  return configuration_.settingsFolder / (std::string(kSettingsFilePrefix) + cacheKey(pid) + ".plist");
}

fs::path QBSettingsManager::generalSettingsPath() const {
  // The part after the root is relative on purpose: joining an absolute path would replace the
  // root instead of extending it.
  return configuration_.root / "etc/corvane" / kGeneralSettingsFile;
}

fs::path QBSettingsManager::managedGeneralSettingsPath() const {
  return configuration_.root / "etc/corvane/managed" / kGeneralSettingsFile;
}

namespace {

// Sorts what a read gave into settings or nothing. An absent or unreadable file stays untouched,
// while a corrupt one, or one whose root is no dictionary, is moved aside so that a fresh file can
// take its place. The caller cannot tell these cases apart from the result alone.
std::optional<plist::Dictionary> settingsDictionaryOf(plist::OwnFileRead file, const fs::path& path) {
  switch (file.status) {
    case plist::OwnFileStatus::Absent:
      corv::trace(kTag, kDebug, "[_load_dictionary] data is nil (no plist)");
      return std::nullopt;
    case plist::OwnFileStatus::Unreadable:
      corv::trace(kTag, kError, "[loadPesistentDictionary] Error %s; leaving the file as it is", file.error.c_str());
      return std::nullopt;
    case plist::OwnFileStatus::Corrupt:
      corv::trace(kTag, kError, "[loadPesistentDictionary] Error %s", file.error.c_str());
      keepAside(path);
      return std::nullopt;
    case plist::OwnFileStatus::Read:
      break;
  }
  if (!file.value.isDict()) {
    corv::trace(kTag, kError, "[loadPesistentDictionary] Error the root of the property list is not a dictionary");
    keepAside(path);
    return std::nullopt;
  }
  return std::move(*file.value.asDict());
}

}  // namespace

// Reads a given file without entering it in the cache or in unreadablePaths_; loadOwnSettingsFile
// does the latter for the store's own files.
std::optional<plist::Dictionary> QBSettingsManager::loadPesistentDictionary(const fs::path& path) {
  corv::trace(kTag, kDebug, "QBSettingsManager::loadPersistentDictionary - path: %s", path.c_str());
  return settingsDictionaryOf(plist::readStoredPropertyListFile(path), path);
}

std::optional<plist::Dictionary> QBSettingsManager::loadOwnSettingsFile(const fs::path& path) {
  corv::trace(kTag, kDebug, "QBSettingsManager::loadPersistentDictionary - path: %s", path.c_str());
  plist::OwnFileRead file = plist::readOwnPropertyListFile(path);
  // Taken before the read result is moved into settingsDictionaryOf.
  const bool absent = file.status == plist::OwnFileStatus::Absent;
  auto dictionary = settingsDictionaryOf(std::move(file), path);
  // A file that gave nothing and is still there (unreadable, or corrupt and not moved
  // aside) is never written over.
  std::error_code ec;
  // symlink_status looks at the link and not at its target, so a dangling link counts as still
  // there. So does a path whose status cannot be found out, which errs towards not writing.
  const bool keep = !absent && !dictionary && fs::symlink_status(path, ec).type() != fs::file_type::not_found;
  std::lock_guard lock(unreadableMutex_);
  if (keep) {
    unreadablePaths_.insert(path);
  } else {
    // A later load that succeeds, or finds the file gone or moved aside, lifts the bar on writing.
    unreadablePaths_.erase(path);
  }
  return dictionary;
}

// True means that the write was queued, not that it reached the disk; a failure shows up later, in
// the log or to a writeChangesAtOnce caller.
bool QBSettingsManager::storePesistentDictionary(const plist::Dictionary* dictionary, const fs::path& path) {
  corv::trace(kTag, kDebug, "QBSettingsManager::storePersistentDictionary - path: %s", path.c_str());
  if (path.empty()) {
    corv::trace(kTag, kDebug, "-- [storePesistentDictionary] path is nil");
    return false;
  }
  if (!dictionary) {
    corv::trace(kTag, kDebug, "-- [storePesistentDictionary] input is nil");
    return false;
  }
  // A copy: later changes to the caller's dictionary do not reach this write.
  auto snapshot = std::make_shared<const plist::Value>(*dictionary);
  queueWrite(path, [snapshot] { return snapshot; });
  return true;
}

// Queues the cache key and not the settings. The copy is made under lock_ when the write's turn
// comes, so changes made until then go along and several updates in a row cost one copy per write.
// As only queueing happens here, the caller may hold lock_.
bool QBSettingsManager::storeCachedSettings(std::uint32_t pid) {
  const fs::path path = _build_full_file_path(pid);
  corv::trace(kTag, kDebug, "QBSettingsManager::storePersistentDictionary - path: %s", path.c_str());
  queueWrite(path, [this, key = cacheKey(pid)]() -> std::shared_ptr<const plist::Value> {
    std::lock_guard lock(lock_);
    auto it = memoryDB_.find(key);
    // With no cache entry there is nothing to write, and null tells the queue to leave the file
    // alone and not to retry.
    if (it == memoryDB_.end()) return nullptr;
    return std::make_shared<const plist::Value>(it->second);
  });
  return true;
}

// The bar on unreadable files is checked at the write's turn and not when it is queued, so a load
// that finished in between counts. A barred write reports a failure to its waiters and is not
// tried again.
void QBSettingsManager::queueWrite(const fs::path& path, DeferredSettingsWrites::Snapshot snapshot) {
  auto unlessUnreadable = [this, path, snapshot = std::move(snapshot)]() -> std::shared_ptr<const plist::Value> {
    {
      std::lock_guard lock(unreadableMutex_);
      if (unreadablePaths_.count(path)) {
        corv::trace(kTag, kError, "-- [storePesistentDictionary] %s could not be read; not writing over it",
                    path.c_str());
        return nullptr;
      }
    }
    // unreadableMutex_ is released before this call. The snapshot may take lock_, and
    // loadOwnSettingsFile takes unreadableMutex_ while lock_ is held, so holding it here would
    // lock in the opposite order and could deadlock.
    return snapshot();
  };
  deferredWrites_->queue(path, std::move(unlessUnreadable));
}

void QBSettingsManager::waitForPendingWrites() { deferredWrites_->waitForPendingWrites(); }

// Take the mark before making a change and hand it to writeChangesAtOnce afterwards; writes queued
// up to the mark are not waited for.
std::uint64_t QBSettingsManager::changesMark() { return deferredWrites_->queued(); }

void QBSettingsManager::writeChangesAtOnce(std::uint64_t mark, DeferredSettingsWrites::Outcome then) {
  deferredWrites_->writeAtOnce(mark, std::move(then));
}

// Needs lock_ held, also for as long as the returned pointer is used, since it points into the
// cache. On a miss the file is loaded and cached; a file that gives nothing leaves no entry, so
// the next call looks at the disk again.
plist::Dictionary* QBSettingsManager::_get_ro_dictionary(std::uint32_t pid) {
  const std::string key = cacheKey(pid);
  auto it = memoryDB_.find(key);
  if (it != memoryDB_.end()) return &it->second;
  auto loaded = loadOwnSettingsFile(_build_full_file_path(pid));
  if (!loaded) return nullptr;
  return &memoryDB_.emplace(key, std::move(*loaded)).first->second;
}

// Looks in the cache alone and does not load the file; the device update brings the entry in
// through _get_ro_dictionary first. The snapshots are dropped and the change counted as the
// pointer is handed out, even if the caller then changes nothing. Needs lock_ held until the
// change is done.
plist::Dictionary* QBSettingsManager::_get_rw_dictionary(std::uint32_t pid) {
  const std::string key = cacheKey(pid);
  auto it = memoryDB_.find(key);
  if (it == memoryDB_.end()) {
    corv::trace(kTag, kError, "No entry in _memoryDB for key %s", key.c_str());
    return nullptr;
  }
  dropSnapshots(pid);
  return &it->second;
}

// Call with lock_ held, which guards the change counts. Raising the count is what tells a reader
// that works outside the lock that its copy is out of date; erasing alone would let it store an
// old snapshot afterwards.
void QBSettingsManager::dropSnapshots(std::uint32_t pid) {
  ++changes_[pid];
  std::lock_guard snapshotLock(snapshotMutex_);
  // Snapshots are keyed by product id and unit, so the range from unit 0 to the largest unit
  // number covers all units of this product and no other.
  auto first = snapshots_.lower_bound({pid, 0});
  auto last = snapshots_.upper_bound({pid, UINT32_MAX});
  snapshots_.erase(first, last);
}

// Gives the settings as they are cached or stored: no defaults are merged in and unit settings
// stay folded.
std::optional<plist::Dictionary> QBSettingsManager::accessSettingsByDevicePid(std::uint32_t pid) {
  std::lock_guard lock(lock_);
  const plist::Dictionary* settings = _get_ro_dictionary(pid);
  if (!settings) return std::nullopt;
  return *settings;
}

bool QBSettingsManager::isDeviceSupported(std::uint32_t pid) const {
  return configuration_.deviceFactory->isSupportedPid(pid);
}

// ---------------------------------------------------------------------------------------
// Global settings

std::optional<plist::Dictionary> QBSettingsManager::readGeneralSettings() const {
  // The first file that reads as a dictionary is used whole. The two are not combined, so the
  // managed file counts only where the other gives no dictionary.
  for (const auto& path : {generalSettingsPath(), managedGeneralSettingsPath()}) {
    auto value = plist::readPropertyListFile(path);
    if (value && value->isDict()) return std::move(*value->asDict());
  }
  return std::nullopt;
}

bool QBSettingsManager::isSilentInstallation() const {
  auto general = readGeneralSettings();
  if (!general) return false;
  const plist::Value* silent = general->get("silent_mode_enabled");
  return silent && silent->readBool().value_or(false);
}

// Builds a new dictionary at each call, with a new host id each time. In a merge the stored id
// wins over the new one, so an existing id is kept.
plist::Dictionary QBSettingsManager::_local_default_global_settings() const {
  const std::string hostId = newHostId(configuration_.hostName());
  bool automaticCheckUpdates = true;
  if (auto general = readGeneralSettings()) {
    const plist::Value* silent = general->get("silent_mode_enabled");
    if (silent && silent->readBool().value_or(false)) {
      const plist::Value* autoUpdate = general->get("auto_update_enabled");
      // In silent mode update checks are on only if the file asks for them: silent with no
      // auto_update_enabled gives false. Outside silent mode the value stays true, whatever
      // auto_update_enabled says.
      automaticCheckUpdates = autoUpdate && autoUpdate->readBool().value_or(false);
    }
  }
  plist::Dictionary defaults;
  defaults.set(kDaemonGlobalKeyTouchpadOneFingerDrag, false);
  defaults.set(kDaemonGlobalKeyTouchpadOneFingerDragLock, false);
  defaults.set(kDaemonGlobalKeyTouchpadScrolling, true);
  defaults.set(kDaemonGlobalKeyTouchpadScrollingInertia, true);
  defaults.set(kDaemonGlobalKeyMouseScrolling, true);
  defaults.set(kDaemonGlobalKeyMouseScrollingInertia, true);
  defaults.set(kDaemonGlobalKeyTouchpadDoubleClickSpeed, 80);
  defaults.set(kDaemonGlobalKeyMouseDoubleClickSpeed, 80);
  defaults.set(kDaemonGlobalKeyLowBatteryOsd, true);
  defaults.set(kDaemonGlobalKeyLaunchDictation, true);
  defaults.set(kDaemonGlobalKeyAutomaticCheckUpdates, automaticCheckUpdates);
  defaults.set(kDaemonGlobalKeySystemHasRestarted, false);
  defaults.set(kDaemonGlobalKeySettingOSVersion, configuration_.osVersionLegacy);
  defaults.set(kDaemonGlobalKeyShowTravexIconOnMenuBar, true);
  defaults.set(kDaemonGlobalKeyHostId, hostId);
  defaults.set(kDaemonGlobalKeyFirstRunRequestSent, false);
  defaults.set(kDaemonGlobalKeyFirstRunRequestSentVersion, "");
  defaults.set("logCollectionEnabled", false);
  defaults.set("logCollectionEnabledTime", "");
  defaults.set(kDaemonKeyPluginNotificationPresented, plist::Dictionary());
  defaults.set(kDaemonGlobalKeyBatteryDrainDisabled, 1);
  return defaults;
}

// Needs lock_ held. Replaces the cached global settings with fresh defaults, queues their write
// and returns the cache entry itself, so changes made through the reference before the write's
// turn go to the file as well.
plist::Dictionary& QBSettingsManager::_create_default_global_settings() {
  dropSnapshots(kDaemonGlobalSettingsKey);
  auto& cached = memoryDB_[cacheKey(kDaemonGlobalSettingsKey)];
  cached = _local_default_global_settings();
  storeCachedSettings(kDaemonGlobalSettingsKey);
  return cached;
}

// Holds lock_ while updateGlobalSettings takes it again, so this relies on lock_ being one that
// the same thread may take repeatedly. The result is a copy, which callers may change without
// touching the cache.
plist::Dictionary QBSettingsManager::accessGlobalSettings() {
  std::lock_guard lock(lock_);
  plist::Dictionary* stored = _get_ro_dictionary(kDaemonGlobalSettingsKey);
  if (!stored) return _create_default_global_settings();

  plist::Dictionary copy = *stored;
  std::string version;
  // The global settings have no units, so 0 is passed for the unit. The version is filled in
  // whatever the answer, which the merge below relies on.
  bool needsMerge = needsSettingsMergeOutBundleVersionForDevicePidUnitId(copy, &version, kDaemonGlobalSettingsKey, 0);
  std::vector<std::string> obsolete;
  if (copy.remove(kObsoleteMissionControlKey)) {
    obsolete.push_back(kObsoleteMissionControlKey);
    needsMerge = true;
  }
  if (copy.remove(kObsoleteLaunchpadKey)) obsolete.push_back(kObsoleteLaunchpadKey);
  if (needsMerge) {
    copy.set(kDaemonKeySettingsMergedVersion, version);
    mergeDefaultsInto(copy, _local_default_global_settings(), false);
    // updateGlobalSettings sets the keys it is given and removes none, so keys missing from the
    // copy have to be taken out of the stored settings separately.
    for (const auto& key : obsolete) stored->remove(key);
    updateGlobalSettings(copy);
  }
  return copy;
}

bool QBSettingsManager::updateGlobalSettings(const plist::Dictionary& settings) {
  return updateGlobalSettingsPostNotification(settings, true);
}

// Keys that the given settings do not name keep their stored values. The result is false for empty
// settings, where nothing is stored; otherwise a write is queued, even if every value was the same
// as before. Only values that differ, and new keys, go into the notification.
bool QBSettingsManager::updateGlobalSettingsPostNotification(const plist::Dictionary& settings,
                                                             bool postNotification) {
  std::unique_lock lock(lock_);
  plist::Dictionary changes;
  plist::Dictionary* stored = _get_rw_dictionary(kDaemonGlobalSettingsKey);
  if (!stored) stored = &_create_default_global_settings();
  // The lines about each key are made only while they are written.
  const bool detailed = corv::traceWanted(kDebug);
  bool touched = false;
  // New keys are collected here and added after the loop. The pointers stay valid because the
  // given settings are not changed meanwhile.
  std::vector<const plist::Entry*> fresh;
  // The incoming keys are distinct (they are a dictionary's), so changes are appended.
  plist::IndexedDictionary indexed(*stored);
  for (const auto& entry : settings) {
    plist::Value* old = indexed.get(entry.key);
    if (!old) {
      fresh.push_back(&entry);
      continue;
    }
    // Example: the stored scrolling value is true and the update brings true again. The key is
    // stored and the file written, but it does not join the changes, and if nothing else differs
    // no notification is posted.
    if (!old->isEqual(entry.value)) {
      if (detailed) {
        corv::trace(kTag, kDebug, "-- global setting %s has changed.", logged(entry.key).c_str());
        corv::trace(kTag, kDebug, "    -- old value: %s", shortDescription(entry.key, *old).c_str());
        corv::trace(kTag, kDebug, "    -- new value: %s", shortDescription(entry.key, entry.value).c_str());
      }
      changes.appendUnchecked(entry.key, entry.value);
    }
    *old = entry.value;
    touched = true;
  }
  for (const plist::Entry* entry : fresh) {
    if (detailed) {
      corv::trace(kTag, kDebug, "-- global setting %s is new. Adding it to the existing settings.",
                  logged(entry->key).c_str());
      corv::trace(kTag, kDebug, "    -- new value: %s", shortDescription(entry->key, entry->value).c_str());
    }
    changes.appendUnchecked(entry->key, entry->value);
    indexed.set(entry->key, entry->value);
    touched = true;
  }
  // Reached with nothing touched only when the given settings have no entries.
  if (!touched) return false;
  bool result = storeCachedSettings(kDaemonGlobalSettingsKey);
  if (!changes.empty() && postNotification) {
    if (detailed)
      corv::trace(kTag, kDebug, "[QBSettingsManager updateGlobalSettings] posting notification: %s",
                  logged(describe(corv::redactSecrets(plist::Value(changes))), ipc::kLoggedValueLimit).c_str());
    // Posted outside the store's lock: the post takes the bus connection's, and what it
    // reaches may read the store again.
    lock.unlock();
    if (configuration_.postDaemonNotification)
      configuration_.postDaemonNotification(kDaemonNotificationGlobalSettingsChanged, kDaemonGlobalSettingsKey,
                                            kDaemonGlobalSettingsKey, 0, plist::Value(changes));
  }
  return result;
}

// A key that is not there counts as removed and causes no write. Unlike an update, a removal posts
// no notification.
bool QBSettingsManager::removeGlobalSettingsForkey(const std::string& key) {
  std::lock_guard lock(lock_);
  plist::Dictionary* stored = _get_rw_dictionary(kDaemonGlobalSettingsKey);
  if (!stored) stored = &_create_default_global_settings();
  if (!stored->contains(key)) {
    corv::trace(kTag, kDebug, "Global setting: %s does not exist. No need to remove it.", logged(key).c_str());
    return true;
  }
  corv::trace(kTag, kDebug, "Removing global setting: %s", logged(key).c_str());
  stored->remove(key);
  return storeCachedSettings(kDaemonGlobalSettingsKey);
}

// ---------------------------------------------------------------------------------------
// Per-device settings

bool QBSettingsManager::needsSettingsMergeOutBundleVersionForDevicePidUnitId(const plist::Dictionary& settings,
                                                                             std::string* bundleVersion,
                                                                             std::uint32_t pid, std::uint32_t unitId) {
  // A merge is needed when the settings carry no merged version, when that version is not the
  // running one, or, for a product with unit settings, when this unit was not merged by the
  // running version. The version is handed out before any of these answers, so the caller can
  // write it into the settings it merges.
  const std::string& current = configuration_.bundleVersion;
  if (bundleVersion) *bundleVersion = current;
  const plist::Value* merged = settings.get(kDaemonKeySettingsMergedVersion);
  if (!merged) {
    corv::trace(kTag, kDebug, "-- remembering dictionary merge done in version %s", current.c_str());
    return true;
  }
  // A version that is no string counts as a mismatch and leads to a new merge.
  if (!merged->isString() || *merged->asString() != current) {
    corv::trace(kTag, kDebug,
                "-- settings dictionary was already merged in version %s, but software version has changed to %s. "
                "Needs new merge.",
                merged->isString() ? merged->asString()->c_str() : describe(*merged).c_str(), current.c_str());
    // Told only when a recorded version differs, not when the settings carry no version at all.
    if (configuration_.setFileVaultNoticeState) configuration_.setFileVaultNoticeState(2);
    return true;
  }
  corv::trace(kTag, kVerbose, "-- settings dictionary was already merged and we are running the same daemon version (%s)",
              current.c_str());
  // For global settings and products without unit keys, the version check above is the whole
  // answer.
  if (pid == kDaemonGlobalSettingsKey || !hasUnitIdSettings(pid)) return false;
  const plist::Dictionary* units = settings.getDict(kDaemonKeyUnitIdSettings);
  const plist::Dictionary* unit = units ? units->getDict(unitKey(unitId)) : nullptr;
  // Example: the settings were merged by the running version while only unit 0x0001 was known.
  // When unit 0x0002 is read for the first time it has no entry, so the merge runs again to give
  // it its defaults.
  if (!unit) {
    corv::trace(kTag, kVerbose,
                "-- unit id settings dictionary is empty, this must be a new device instance. Needs to merge with "
                "default settings.");
    return true;
  }
  const plist::Value* unitVersion = unit->get(kDaemonKeyUnitIdSettingsMergedVersion);
  if (unitVersion && unitVersion->isString() && *unitVersion->asString() == current) return false;
  corv::trace(kTag, kDebug, "-- unit id settings merged version: %s does not match current bundle version: %s. Needs to merge.",
              unitVersion ? describe(*unitVersion).c_str() : "(null)", current.c_str());
  return true;
}

std::optional<plist::Dictionary> QBSettingsManager::_default_settings_by_pidUnitIdExistingSettings(
    std::uint32_t pid, std::uint32_t unitId, const plist::Dictionary* existingSettings) {
  corv::trace(kTag, kDebug, "[QBSettingsManager _default_settings_by_pid: pid=%08x unitID=%08x]", pid, unitId);
  return configuration_.deviceFactory->defaultSettingsByPid(pid, unitId, existingSettings);
}

void QBSettingsManager::_merge_settingsInto_current(const plist::Dictionary& defaults, plist::Dictionary& current) {
  mergeDefaultsInto(current, defaults, true);
}

// Runs without lock_, as the device class may wait on its device. defaultsKnown tells the caller
// whether the result may be written to disk: settings made without defaults are kept in the cache
// only.
plist::Dictionary QBSettingsManager::newDeviceSettings(std::uint32_t pid, std::uint32_t unitId, bool& defaultsKnown) {
  // Without the defaults the new settings carry no merged version, so that the defaults
  // are merged in at the first read that has them.
  defaultsKnown = configuration_.deviceFactory->defaultSettingsKnown(pid, unitId);
  plist::Dictionary settings;
  if (defaultsKnown)
    settings = _default_settings_by_pidUnitIdExistingSettings(pid, unitId, nullptr).value_or(plist::Dictionary());
  else
    corv::trace(kTag, kDebug, "-- defaults of 0x%08x (unit 0x%08x) are not known yet: they are merged in later", pid,
                unitId);
  if (hasUnitIdSettings(pid)) {
    if (defaultsKnown) settings.set(kDaemonKeyUnitIdSettingsMergedVersion, configuration_.bundleVersion);
    // The defaults come with unit keys at the top level, while the cache keeps them under the
    // unit, so they are folded before they are stored.
    foldUnitIdSettingsForPidUnitID(settings, pid, unitId);
  }
  migrate_apple_settings_by_pidCurrent(pid, settings);
  if (defaultsKnown) settings.set(kDaemonKeySettingsMergedVersion, configuration_.bundleVersion);
  return settings;
}

// Works on the caller's copy, without lock_. The order matters: defaults fill the gaps first, then
// the device class's changes and removals apply to stored and default values alike, and its
// upgrade step sees the outcome. False means that the defaults are not known yet and the settings
// are untouched and unmarked.
bool QBSettingsManager::mergeDeviceDefaults(std::uint32_t pid, std::uint32_t unitId, const std::string& version,
                                            plist::Dictionary& settings) {
  if (!configuration_.deviceFactory->defaultSettingsKnown(pid, unitId)) {
    // Merged (and marked so) once the defaults are known; until then read as they are.
    corv::trace(kTag, kDebug, "-- defaults of 0x%08x (unit 0x%08x) are not known yet: merging later", pid, unitId);
    return false;
  }
  const bool unitSpecific = hasUnitIdSettings(pid);
  corv::trace(kTag, kDebug, "-- writing SW version in settings file");
  corv::trace(kTag, kDebug, "-- merging defaults dictionary with current dictionary");
  plist::Dictionary defaults =
      _default_settings_by_pidUnitIdExistingSettings(pid, unitId, &settings).value_or(plist::Dictionary());
  settings.set(kDaemonKeySettingsMergedVersion, version);
  // The stored settings hold unit keys under the unit, so the defaults must have the same shape
  // before they meet. Unfolded, a unit key would look missing at the top level and be added there
  // beside the stored one.
  if (unitSpecific) foldUnitIdSettingsForPidUnitID(defaults, pid, unitId);
  _merge_settingsInto_current(defaults, settings);
  if (unitSpecific) {
    plist::Value& units = settings[kDaemonKeyUnitIdSettings];
    // Indexing gives a value to work on even where the key was absent. Anything that is no
    // dictionary is replaced, so the unit's version can be set below.
    if (!units.isDict()) units = plist::Dictionary();
    plist::Value& unit = units[unitKey(unitId)];
    if (!unit.isDict()) unit = plist::Dictionary();
    unit.set(kDaemonKeyUnitIdSettingsMergedVersion, version);
  }
  for (const auto& path : configuration_.deviceFactory->changedSettingsByPid(pid, settings)) {
    corv::trace(kTag, kDebug, "-- changed settings file, changed value for key %s", describe(path).c_str());
    // An element that is no key path is logged and otherwise passed over.
    if (const auto* keyPath = path.asArray()) changeSettingsInDictionaryKeys(settings, *keyPath);
  }
  for (const auto& keyOrPath : configuration_.deviceFactory->removedSettingsByPid(pid)) {
    corv::trace(kTag, kDebug, "-- cleaning up settings file, removing key %s", describe(keyOrPath).c_str());
    removeSettingsInDictionaryKeys(settings, keyOrPath);
  }
  upgradeSettingsForPidInDictionary(pid, settings);
  return true;
}

// Needs lock_ held. A product that was not changed yet counts as 0, so loading a file alone does
// not look like a change.
std::uint64_t QBSettingsManager::changesOf(std::uint32_t pid) const {
  auto it = changes_.find(pid);
  return it == changes_.end() ? 0 : it->second;
}

// Copies the settings and their change count under lock_, makes or merges defaults without it,
// then takes the lock again and stores the result only if the count is the same. Example: the
// count was 3 and an update made it 4 meanwhile; storing the merge would undo that update, so the
// loop reads again. The count returned belongs to the settings returned, and unit settings are
// still folded.
std::optional<QBSettingsManager::DeviceSettingsRead> QBSettingsManager::readDeviceSettings(std::uint32_t pid,
                                                                                          std::uint32_t unitId) {
  if (!isDeviceSupported(pid)) return std::nullopt;
  for (int attempt = 1;; ++attempt) {
    std::optional<plist::Dictionary> current;  // none: the entry has no settings yet
    std::uint64_t seen = 0;
    std::string version;
    {
      std::lock_guard lock(lock_);
      const plist::Dictionary* settings = _get_ro_dictionary(pid);
      seen = changesOf(pid);
      // Empty settings are treated like absent ones: both get new defaults instead of a merge.
      if (settings && !settings->empty()) {
        corv::trace(kTag, kVerbose, "-- we have an existing settings file.");
        if (!needsSettingsMergeOutBundleVersionForDevicePidUnitId(*settings, &version, pid, unitId))
          return DeviceSettingsRead{*settings, seen};
        current = *settings;
      } else if (settings) {
        corv::trace(kTag, kDebug, "-- dictionary is still empty. Creating default settings.");
      }
    }
    // The device classes are asked without the store's lock: they may wait on their device,
    // and a setup pass waiting there lets the loop serve other callers of the store (on the
    // same thread, where the lock would not keep them out).
    bool complete = true;
    plist::Dictionary made;
    if (current) {
      made = std::move(*current);
      // The defaults are not known yet, so the stored settings go out as they are, and nothing is
      // cached or marked as merged. A later read tries again.
      if (!mergeDeviceDefaults(pid, unitId, version, made)) return DeviceSettingsRead{std::move(made), seen};
    } else {
      made = newDeviceSettings(pid, unitId, complete);
    }
    std::lock_guard lock(lock_);
    if (changesOf(pid) != seen) {
      const plist::Dictionary* settings = _get_ro_dictionary(pid);
      // Retries are limited only while there are settings to fall back on. If the entry vanished
      // or is empty, the loop goes on, since there would be nothing to return.
      if (attempt < kSettingsMergeAttempts || !settings || settings->empty()) {
        corv::trace(kTag, kDebug, "-- settings of 0x%08x changed while their defaults were made: reading them again",
                    pid);
        continue;
      }
      // Changed at every try: read as they are now, with what the merge gave where they
      // have nothing (a reader never sees a setting without its default), merged for good
      // at a later read.
      plist::Dictionary now = *settings;
      mergeDefaultsInto(now, made, false);
      return DeviceSettingsRead{std::move(now), changesOf(pid)};
    }
    // This raises the change count, so other readers that are still merging for this product start
    // over instead of replacing what is stored here.
    dropSnapshots(pid);
    memoryDB_[cacheKey(pid)] = made;
    // Settings without their defaults stay in the cache only, so that no incomplete file is
    // written.
    if (complete) {
      corv::trace(kTag, kDebug, "-- writing device 0x%08x settings to disk", pid);
      storeCachedSettings(pid);
    }
    // The count is read again after dropSnapshots raised it. With the earlier number,
    // settingsSnapshotByDevicePidUnitId would take this read's own store for a foreign change.
    return DeviceSettingsRead{std::move(made), changesOf(pid)};
  }
}

std::optional<plist::Dictionary> QBSettingsManager::accessSettingsByDevicePidUnitId(std::uint32_t pid,
                                                                                    std::uint32_t unitId) {
  corv::trace(kTag, kDebug, "QBSettingsManager AccessSettingsByDevicePid: pid=0x%08x, unitId = 0x%08x begin...", pid,
              unitId);
  auto read = readDeviceSettings(pid, unitId);
  if (!read) return std::nullopt;
  // The read is a copy, so spreading the unit's settings to the top level leaves the folded form
  // in the cache alone.
  if (hasUnitIdSettings(pid)) unFoldUnitIdSettingsForPidUnitID(read->settings, pid, unitId);
  corv::trace(kTag, kDebug, "QBSettingsManager AccessSettingsByDevicePid: pid=0x%08x, unitId = 0x%08x ...end", pid,
              unitId);
  return std::move(read->settings);
}

void QBSettingsManager::defaultSettingsBecameKnown(std::uint32_t pid) {
  // Under the store's lock: a snapshot made without the defaults before this is dropped,
  // one made after it has them.
  std::lock_guard lock(lock_);
  dropSnapshots(pid);
}

// The quick path takes only snapshotMutex_ and so does not wait for work done under lock_.
// Snapshots are constant and shared: a caller may keep one, and a later change makes a new
// snapshot instead of altering it. Null means that the product is not supported.
std::shared_ptr<const plist::Dictionary> QBSettingsManager::settingsSnapshotByDevicePidUnitId(std::uint32_t pid,
                                                                                             std::uint32_t unitId) {
  {
    std::lock_guard snapshotLock(snapshotMutex_);
    auto it = snapshots_.find({pid, unitId});
    if (it != snapshots_.end()) return it->second;
  }
  for (int attempt = 1;; ++attempt) {
    auto read = readDeviceSettings(pid, unitId);
    if (!read) return nullptr;
    if (hasUnitIdSettings(pid)) unFoldUnitIdSettingsForPidUnitID(read->settings, pid, unitId);
    auto snapshot = std::make_shared<const plist::Dictionary>(std::move(read->settings));
    // Kept only while no write came between the settings read and the snapshot made of them.
    std::lock_guard lock(lock_);
    if (changesOf(pid) != read->changes) {
      if (attempt < kSettingsMergeAttempts) continue;
      // After the last try the snapshot is still good to return as the settings read a moment ago,
      // but it is not kept, since later callers would get it in place of the newer settings.
      return snapshot;
    }
    // lock_ is taken before snapshotMutex_, the same order as in dropSnapshots; the opposite order
    // in one of them could deadlock.
    std::lock_guard snapshotLock(snapshotMutex_);
    snapshots_[{pid, unitId}] = snapshot;
    return snapshot;
  }
}

// Follows the key path and sets the pair in its last element. Example: the path a, b, {c: 5} sets
// c to 5 in the dictionary b inside a. Dictionaries on the way are not created: if a or b is
// missing, nothing changes.
void QBSettingsManager::changeSettingsInDictionaryKeys(plist::Dictionary& dictionary, const plist::Array& keyPath) {
  corv::trace(kTag, kDebug, "Change %s in settings...", describe(plist::Value(keyPath)).c_str());
  if (keyPath.empty()) {
    corv::trace(kTag, kDebug, "...done");
    return;
  }
  plist::Dictionary* current = &dictionary;
  for (std::size_t i = 0; i + 1 < keyPath.size(); ++i) {
    corv::trace(kTag, kDebug, "-- traversing: %s", describe(keyPath[i]).c_str());
    const std::string* key = keyPath[i].asString();
    // A step that is no string is skipped, and the walk goes on from the same dictionary.
    if (!key) continue;
    plist::Value* child = current->get(*key);
    if (!child || !child->isDict()) {
      corv::trace(kTag, kDebug, "   -- not a child dictionary. Exiting.");
      corv::trace(kTag, kDebug, "...done");
      return;
    }
    current = child->asDict();
  }
  const plist::Value& last = keyPath.back();
  corv::trace(kTag, kDebug, "--  change value at key: %s", describe(last).c_str());
  if (const auto* pair = last.asDict(); pair && !pair->empty()) {
    // One pair is applied; were there more, the last key would count. An empty key sets nothing.
    const std::string key = pair->keys().back();
    if (!key.empty()) current->set(key, *pair->get(key));
  }
  corv::trace(kTag, kDebug, "...done");
}

// A plain string removes a key at the top level. An array is a path: its last element names the
// key to remove and the ones before lead to its dictionary. Values of another type and empty paths
// remove nothing.
void QBSettingsManager::removeSettingsInDictionaryKeys(plist::Dictionary& dictionary, const plist::Value& keyOrPath) {
  corv::trace(kTag, kDebug, "Removing %s from settings...", describe(keyOrPath).c_str());
  if (const auto* key = keyOrPath.asString()) {
    corv::trace(kTag, kDebug, "-- removing single value at key: %s", key->c_str());
    dictionary.remove(*key);
  } else if (const auto* path = keyOrPath.asArray(); path && !path->empty()) {
    corv::trace(kTag, kDebug, "-- removing value inside hierarchy");
    plist::Dictionary* current = &dictionary;
    for (std::size_t i = 0; i + 1 < path->size(); ++i) {
      corv::trace(kTag, kDebug, "-- traversing: %s", describe((*path)[i]).c_str());
      const std::string* step = (*path)[i].asString();
      if (!step) continue;
      plist::Value* child = current->get(*step);
      // If a step of the path is missing, the key it leads to is not there either, so the work is
      // done.
      if (!child || !child->isDict()) {
        corv::trace(kTag, kDebug, "   -- not a child dictionary. Exiting.");
        corv::trace(kTag, kDebug, "...done");
        return;
      }
      current = child->asDict();
    }
    corv::trace(kTag, kDebug, "-- removing value at key: %s", describe(path->back()).c_str());
    // The last element must be a string here, unlike in changeSettingsInDictionaryKeys, where it
    // is a pair.
    if (const auto* last = path->back().asString()) current->remove(*last);
  }
  corv::trace(kTag, kDebug, "...done");
}

void QBSettingsManager::upgradeSettingsForPidInDictionary(std::uint32_t pid, plist::Dictionary& settings) {
  configuration_.deviceFactory->upgradeSettingsForPid(pid, settings);
}

void QBSettingsManager::migrate_apple_settings_by_pidCurrent(std::uint32_t pid, plist::Dictionary& settings) {
  configuration_.deviceFactory->migrateAppleSettingsByPid(pid, settings);
}

void QBSettingsManager::migrate_apple_mouse_settings(plist::Dictionary& settings) const {
  // Only a preference of exactly 1 counts as natural scrolling. That is also what the
  // constructor's default hook answers.
  settings.set(kDaemonKeyScrollDirectionNatural, configuration_.naturalScrollingPreference() == 1);
}

void QBSettingsManager::migrate_apple_trackpad_settings(plist::Dictionary& settings) const {
  settings.set(kDaemonKeyScrollDirectionNatural, configuration_.naturalScrollingPreference() == 1);
}

// ---------------------------------------------------------------------------------------
// Unit-specific settings

std::string QBSettingsManager::unitKey(std::uint32_t unitId) {
  char key[16];
  // Four digits are the least, not the most: 0x1A gives 0x001a and 0x12345678 gives 0x12345678.
  // These keys are stored in the files, so another format would make known units look new.
  std::snprintf(key, sizeof key, "0x%04x", unitId);
  return key;
}

bool QBSettingsManager::hasUnitIdSettings(std::uint32_t pid) {
  if (pid == kNeverUnitSpecificPid) return false;
  return !configuration_.deviceFactory->unitIdSettingsKeys(pid).empty();
}

// Moves the product's unit keys from the top level into the entry of this unit, replacing values
// already there; other units' entries stay. Example: a top-level key k with value 3 for unit
// 0x0001 ends up as k under 0x0001 and is gone from the top. The unit's entry is made even if no
// key moves.
void QBSettingsManager::foldUnitIdSettingsForPidUnitID(plist::Dictionary& settings, std::uint32_t pid,
                                                      std::uint32_t unitId) {
  if (pid == kNeverUnitSpecificPid) return;
  const auto keys = configuration_.deviceFactory->unitIdSettingsKeys(pid);
  plist::Value& units = settings[kDaemonKeyUnitIdSettings];
  if (!units.isDict()) units = plist::Dictionary();
  plist::Value& unit = units[unitKey(unitId)];
  if (!unit.isDict()) unit = plist::Dictionary();
  for (const auto& key : keys) {
    if (plist::Value* value = settings.get(key)) {
      // The value is moved before its key is removed, because the removal ends the life of what
      // the pointer refers to.
      unit.set(key, std::move(*value));
      settings.remove(key);
    }
  }
}

// The reverse of folding, for one unit: its values go to the top level and win over values of the
// same name there. The entries of all units are then dropped, so use this on a copy meant for a
// reader; on the cached settings it would lose the other units.
void QBSettingsManager::unFoldUnitIdSettingsForPidUnitID(plist::Dictionary& settings, std::uint32_t,
                                                        std::uint32_t unitId) {
  plist::Value* units = settings.get(kDaemonKeyUnitIdSettings);
  if (!units) return;
  if (const plist::Dictionary* unitsDict = units->asDict()) {
    if (const plist::Dictionary* unit = unitsDict->getDict(unitKey(unitId))) {
      // The unit's dictionary lies inside the settings that are about to grow, and adding keys may
      // move their storage, so its entries are taken from a copy.
      plist::Dictionary copy = *unit;
      plist::IndexedDictionary indexed(settings);
      for (auto& entry : copy) indexed.set(std::move(entry.key), std::move(entry.value));
    }
  }
  settings.remove(kDaemonKeyUnitIdSettings);
}

// ---------------------------------------------------------------------------------------
// Update

bool QBSettingsManager::updateSettingsByDevicePidUnitIdPreferences(std::uint32_t pid, std::uint32_t unitId,
                                                                   const plist::Dictionary& preferences) {
  // Copies the preferences because the other overload moves the values out of the dictionary it is
  // given.
  return updateSettingsByDevicePidUnitIdPreferences(pid, unitId, plist::Dictionary(preferences));
}

// Stores the given preferences over the cached ones and queues a write; keys not named keep their
// values. Existing values are replaced without being compared, so true means that a write was
// queued, not that something differed. The preferences are used up. False comes back for an
// unsupported product or when there was nothing to store.
bool QBSettingsManager::updateSettingsByDevicePidUnitIdPreferences(std::uint32_t pid, std::uint32_t unitId,
                                                                   plist::Dictionary&& preferences) {
  corv::trace(kTag, kDebug, "QBSettingsManager UpdateSettingsByDevicePid: pid=0x%08x begin...", pid);
  if (!isDeviceSupported(pid)) {
    corv::trace(kTag, kError, "-- device is not supported.");
    return false;
  }
  if (const plist::Value* command = preferences.get(kDaemonKeyTravexCommand))
    corv::trace(kTag, kDebug, "travex command: %s",
                logged(describe(corv::redactSecrets(*command)), ipc::kLoggedValueLimit).c_str());
  bool result = false;
  bool present = false;
  {
    std::lock_guard lock(lock_);
    // This lookup also loads the file into the cache, which _get_rw_dictionary below depends on,
    // as it does not read the disk itself.
    present = _get_ro_dictionary(pid) != nullptr;
  }
  // A device without settings gets its defaults first, made outside the store's lock.
  if (!present) {
    corv::trace(kTag, kError, "-- rw_dict not found for pid: 0x%08x; creating default settings", pid);
    // The result is not needed: what counts is the entry this leaves in the cache.
    readDeviceSettings(pid, unitId);
  }
  {
    std::lock_guard lock(lock_);
    plist::Dictionary* cached = _get_rw_dictionary(pid);
    if (!cached) {
      // Left unmarked as merged: the next read merges the defaults in.
      dropSnapshots(pid);
      cached = &memoryDB_[cacheKey(pid)];
    }
    plist::Dictionary& incoming = preferences;
    if (hasUnitIdSettings(pid)) {
      // The units entry is replaced as a whole further down, so it has to hold all units. Example:
      // units 0x0001 and 0x0002 are stored and a change for 0x0002 comes in. The stored entries
      // are copied into the preferences first and the change is folded into 0x0002, so 0x0001
      // survives the replacement.
      if (const plist::Value* units = cached->get(kDaemonKeyUnitIdSettings))
        incoming.set(kDaemonKeyUnitIdSettings, *units);
      foldUnitIdSettingsForPidUnitID(incoming, pid, unitId);
    }
    // The lines about each key, and the comparisons only they need, are made only while
    // they are written: a write of many keys costs the keys, not their descriptions.
    const bool detailed = corv::traceWanted(kDebug);
    bool touched = false;
    // Points into the preferences, whose entries are not added to or removed until the second loop
    // is through.
    std::vector<plist::Entry*> fresh;
    plist::IndexedDictionary indexed(*cached);
    for (auto& entry : incoming) {
      plist::Value* old = indexed.get(entry.key);
      if (!old) {
        fresh.push_back(&entry);
        continue;
      }
      if (detailed && !old->isEqual(entry.value)) {
        corv::trace(kTag, kDebug, "-- setting %s has changed.", logged(entry.key).c_str());
        corv::trace(kTag, kDebug, "    -- old value: %s", shortDescription(entry.key, *old).c_str());
        corv::trace(kTag, kDebug, "    -- new value: %s", shortDescription(entry.key, entry.value).c_str());
        if (entry.value.isDict() && !corv::isSecretKey(entry.key)) {
          corv::trace(kTag, kDebug, "-- description of changes:");
          // An old value that is no dictionary is compared as an empty one, so everything in the
          // new value counts as added.
          logDifferenceLines(*entry.value.asDict(), old->isDict() ? *old->asDict() : plist::Dictionary());
        }
      }
      *old = std::move(entry.value);
      touched = true;
    }
    for (plist::Entry* entry : fresh) {
      if (detailed) {
        corv::trace(kTag, kDebug, "-- setting %s is new. Adding it to the existing settings.",
                    logged(entry->key).c_str());
        corv::trace(kTag, kDebug, "    -- new value: %s", shortDescription(entry->key, entry->value).c_str());
      }
      indexed.set(entry->key, std::move(entry->value));
      touched = true;
    }
    if (touched) {
      corv::trace(kTag, kDebug, "-- writing device 0x%08x settings to disk", pid);
      // Queued while lock_ is held; the write copies the cache later, on its own queue, and has to
      // wait for the lock until this update is complete.
      result = storeCachedSettings(pid);
    }
  }
  corv::trace(kTag, kDebug, "QBSettingsManager UpdateSettingsByDevicePid: pid=0x%08x ...end.", pid);
  return result;
}

// ---------------------------------------------------------------------------------------
// Task defaults

std::optional<std::string> QBSettingsManager::defaultTaskSettingsForKey(const plist::Dictionary& dictionary,
                                                                        const std::string& key) {
  // Looks at the assignments listed under the given key and returns the name of the first one
  // marked as default. A missing entry, no assignments or no default all give nullopt, and the
  // caller then leaves that control as it is.
  const plist::Dictionary* entry = dictionary.getDict(key);
  const plist::Dictionary* assignments = entry ? entry->getDict("assignments") : nullptr;
  if (!assignments) return std::nullopt;
  for (const auto& assignment : *assignments) {
    const plist::Value* isDefault = assignment.value.get("default");
    if (isDefault && isDefault->readBool().value_or(false)) return assignment.key;
  }
  return std::nullopt;
}

// Finds where the given task is assigned and builds, for each place, the key path that puts the
// default back, in the form changeSettingsInDictionaryKeys takes. The settings themselves are not
// changed. Places without a default are left out, so the result can be shorter than the number of
// uses.
plist::Array QBSettingsManager::changedDefaultTaskArrayForTaskForSettings(std::uint32_t taskId,
                                                                         const plist::Dictionary& settings) {
  plist::Array entries;
  const plist::Dictionary* controls = settings.getDict(kDaemonKeyControlIDPreferences);
  if (!controls) return entries;
  for (const auto& control : *controls) {
    const plist::Value* current = control.value.get(kDaemonKeyCurrentAssignment);
    // Example: for task 7, a control c1 whose current assignment is 7 gives the path control
    // preferences, c1, {current assignment: its default}. The default is stored as a hexadecimal
    // text key and converted to a number, as assignments are compared as numbers.
    if (numberEquals(current, taskId)) {
      if (auto task = defaultTaskSettingsForKey(*controls, control.key)) {
        plist::Array entry{plist::Value(kDaemonKeyControlIDPreferences), plist::Value(control.key),
                           oneValueDictionary(kDaemonKeyCurrentAssignment,
                                              VoZAdditions::integerValueFromHexString(*task))};
        entries.push_back(std::move(entry));
      }
    } else if (numberEquals(current, kGestureButtonTask)) {
      // A gesture control holds an assignment for each direction, so the task is searched two
      // levels further down.
      const plist::Dictionary* assignments = control.value.asDict() ? control.value.asDict()->getDict("assignments") : nullptr;
      if (!assignments) continue;
      for (const auto& assignment : *assignments) {
        const plist::Dictionary* directions =
            assignment.value.asDict() ? assignment.value.asDict()->getDict("currentAssignments") : nullptr;
        if (!directions) continue;
        for (const auto& direction : *directions) {
          if (!numberEquals(direction.value.get(kDaemonKeyCurrentAssignment), taskId)) continue;
          // The default belongs to the assignment and not to the direction, so all directions in
          // it that hold the task go back to the same default.
          auto task = defaultTaskSettingsForKey(*assignments, assignment.key);
          if (!task) continue;
          // Six steps and the pair: the path has to name each dictionary between the top level and
          // the direction, since a change stops at the first step it cannot find.
          plist::Array entry{plist::Value(kDaemonKeyControlIDPreferences), plist::Value(control.key),
                             plist::Value("assignments"),          plist::Value(assignment.key),
                             plist::Value("currentAssignments"),   plist::Value(direction.key),
                             oneValueDictionary(kDaemonKeyCurrentAssignment,
                                                VoZAdditions::integerValueFromHexString(*task))};
          entries.push_back(std::move(entry));
        }
      }
    }
  }
  return entries;
}
