/*
 * Packs a product's settings into a record text, decides whether that text differs from the last
 * snapshot, and puts a downloaded record back on a device. Reads of the settings store and the
 * import go through onMainLoop, which holds the caller until the work has run, so the lambdas
 * there may refer to the caller's locals. A restore passes the abort check, the legacy branch and
 * the parsing before it reaches the import filter. The filter's answer may come later, and it sets
 * off the storing of the settings, the result and the change notice.
 */
#include "Mac/Daemon/backup/QBSSOSettingsInterface.h"

#include <future>
#include <memory>

#include "Mac/Common/FoundationAdditions/NSFileManager+CorvaneAdditions.h"
#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Daemon/devices/AgentDeviceManagerAccess.h"
#include "Mac/Daemon/backup/BackupRecordText.h"
#include "Mac/Daemon/backup/QBSSONormalizeSettings.h"
#include "Platform/plist/File.h"

namespace agent {
namespace {

constexpr const char* kTag = "SsoSettings";
constexpr std::int64_t kSettingsChangedNotice = 7;

void log(const std::string& text) { corv::trace(kTag, 2, "%s", text.c_str()); }

QBSSOSettingsInterface::result failed(const char* message) { return {499, message, 2, {}}; }

}  // namespace

QBSSOSettingsInterface::QBSSOSettingsInterface(Context context) : context_(std::move(context)) {}

// Runs the work at once when there is no loop or the caller is already on it; waiting there would
// block the very loop that has to run the work.
void QBSSOSettingsInterface::onMainLoop(const std::function<void()>& work) {
  if (context_.mainLoop == nullptr || context_.mainLoop->isCurrent()) {
    work();
    return;
  }
  // The promise is shared with the posted closure, so it lives until set_value has returned even
  // if the waiting side wakes up and leaves first.
  auto finished = std::make_shared<std::promise<void>>();
  std::future<void> done = finished->get_future();
  context_.mainLoop->perform([work, finished] {
    work();
    finished->set_value();
  });
  done.wait();
}

std::optional<plist::Dictionary> QBSSOSettingsInterface::newPackageSettingsDictionary(std::uint32_t productId) {
  std::optional<plist::Dictionary> settings;
  onMainLoop([&] { settings = context_.settings->accessSettingsByDevicePid(productId); });
  if (settings) {
    // These two keys stay out of the packed record and also out of the local side of an import,
    // which takes its settings from here.
    settings->remove("unitIdSettings");
    settings->remove("platformInfo");
  }
  return settings;
}

// An empty string stands both for a product without settings and for a record that could not be
// written; settingsMatch does not take it for a match while automatic backups are on.
std::string QBSSOSettingsInterface::getPackagedSettings(std::uint32_t productId, std::uint32_t) {
  const auto settings = newPackageSettingsDictionary(productId);
  if (!settings) return {};
  std::string error;
  const auto record = backup::writeBackupRecord(*settings, &error);
  if (!record) {
    log("Error: " + error);
    return {};
  }
  return *record;
}

bool QBSSOSettingsInterface::settingsMatch(std::uint32_t, const std::string& settings, const std::string& snapshot) {
  plist::Dictionary global;
  onMainLoop([&] { global = context_.settings->accessGlobalSettings(); });
  // No global settings at all counts as a match, like a switch set to false. A missing switch lets
  // the comparison go on.
  if (global.empty()) return true;
  const plist::Value* automatic = global.get("SSOAutobackups");
  if (automatic && automatic->asBool() == false) return true;
  // From here on doubt means a difference: a missing, unreadable or empty record on either side
  // gives false, which asks for an upload.
  if (settings.empty() || snapshot.empty()) return false;
  auto current = backup::readBackupRecord(settings);
  auto last = backup::readBackupRecord(snapshot);
  if (!current || !last || current->empty() || last->empty()) return false;
  // Edits only the two parsed dictionaries; the texts passed in stay as they were.
  corv::sso::QBSSONormalizeSettingsPair(&*current, &*last);
  return current->isEqual(*last);
}

std::filesystem::path QBSSOSettingsInterface::defaultSnapshotFolder() {
  const auto support = CorvaneAdditions::userApplicationSupportPath();
  if (!support || support->empty()) return {};
  return std::filesystem::path(*support) / "corvane";
}

std::filesystem::path QBSSOSettingsInterface::snapshotPath(std::uint32_t productId, std::uint32_t unitId) const {
  if (context_.snapshotFolder.empty()) return {};
  // Both numbers are written in decimal: product 0x4082 with unit 1 gives sso_16514_1.json. The
  // underscore between them keeps product 1, unit 23 apart from product 12, unit 3.
  return context_.snapshotFolder / ("sso_" + std::to_string(productId) + "_" + std::to_string(unitId) + ".json");
}

void QBSSOSettingsInterface::writeSnapshot(std::uint32_t productId, std::uint32_t unitId, const std::string& settings) {
  const auto path = snapshotPath(productId, unitId);
  if (path.empty()) return;
  const auto written = plist::writeFileAtomically(
      path, std::span(reinterpret_cast<const std::uint8_t*>(settings.data()), settings.size()));
  // A lost snapshot costs one upload more at the next timeout.
  if (!written) log("snapshot not written: " + written.error());
}

std::string QBSSOSettingsInterface::readSnapshot(std::uint32_t productId, std::uint32_t unitId) {
  const auto path = snapshotPath(productId, unitId);
  if (path.empty()) return {};
  const auto bytes = plist::readFile(path, backup::kLongestRecord);
  // An unreadable file gives an empty string, which settingsMatch treats like any absent snapshot,
  // so a first backup needs no case of its own.
  if (!bytes) return {};
  return std::string(bytes->begin(), bytes->end());
}

void QBSSOSettingsInterface::restoreBackup(const std::string& token, std::uint32_t productId, std::uint32_t unitId,
                                           const std::string& record, corv::ssoUtil::ssoBackup::completion done) {
  // Asked here before any parsing and again in the filter's answer, because a cancel can arrive
  // while the import is waiting.
  if (context_.orchestrator && context_.orchestrator->isAbortRequested(token)) {
    done(failed("restore operation was requested to cancel"));
    return;
  }
  if (context_.api && context_.api->isLegacyBluetoothProduct(productId)) {
    restoreLegacyBTDeviceBackup(token, productId, record, done);
    return;
  }
  std::string error;
  auto remote = backup::readBackupRecord(record, &error);
  if (!remote) {
    log("Error: " + error);
    done(failed("JSON parse error"));
    return;
  }
  // The record is moved out of this frame, which works because onMainLoop does not return before
  // the lambda has run. The filter's answer may still be outstanding at that point, so `done` is
  // copied along.
  onMainLoop([&] { importOnMainLoop(token, productId, unitId, std::move(*remote), done); });
  log("Exiting dispatch_sync block.");
}

void QBSSOSettingsInterface::importOnMainLoop(const std::string& token, std::uint32_t productId,
                                              std::uint32_t unitId, plist::Dictionary remote,
                                              corv::ssoUtil::ssoBackup::completion done) {
  auto device = context_.devices ? context_.devices->dravikDeviceFromModelIdUnitId(productId, unitId) : nullptr;
  if (!device) {
    done(failed("Device not found"));
    return;
  }
  // A product without stored settings is no error here: the import then runs against an empty
  // local side.
  const plist::Dictionary local = newPackageSettingsDictionary(productId).value_or(plist::Dictionary{});
  std::shared_ptr<QBSSOImportFilter> filter =
      QBSSOImportFilter::newSsoImportFilterWithLocalSettings(local, remote, *device, token, context_.filter);
  log("Starting settings import...");
  // The filter lives until its answer; the answer may come before the start returns.
  auto keep = std::make_shared<std::shared_ptr<QBSSOImportFilter>>(filter);
  filter->importSettingsWithBlock([this, keep, device, token, done](bool succeeded) {
    const std::shared_ptr<QBSSOImportFilter> importer = *keep;
    if (!succeeded) {
      done(failed("Settings restore operation was interrupted"));
    } else if (context_.orchestrator && context_.orchestrator->isAbortRequested(token)) {
      done(failed("restore operation was requested to cancel"));
    } else {
      const plist::Dictionary& filtered = importer->filteredDictionary();
      // The first change to the stored settings; both failure branches above leave them untouched.
      context_.api->setDeviceSettingsUnitIdSettings(device->modelId(), device->unitId(), filtered);
      result outcome{200, "Device settings restored successfully", 1, {}};
      const plist::Dictionary* missing = importer->explanationDictionary().getDict(SSOMissingProfilesKey);
      if (missing && !missing->empty()) {
        // One missing profile turns the full success into a partial one: the code stays 200, the
        // third value goes from 1 to 3, and the settings stored above remain.
        outcome = {200, "Device settings restoration a partial success", 3, {}};
        for (const auto& [path, profile] : *missing) {
          const plist::Dictionary* entry = profile.asDict();
          outcome.profiles.push_back(
              {401, entry ? entry->getString("bundleId") : std::string(), entry ? entry->getString("name") : std::string()});
        }
      }
      if (const plist::Dictionary* native = importer->explanationDictionary().getDict(SSOImportedNativeProfilesKey)) {
        for (const auto& [path, profile] : *native) {
          const std::string guid = profile.asDict() ? profile.asDict()->getString("pluginGUID") : std::string();
          if (guid.empty()) {
            // Only logged; the result of the restore does not change.
            log("Error: Plugin id not found for profile with path: " + path);
          } else if (context_.filter.enablePlugin) {
            context_.filter.enablePlugin(guid);
          }
        }
      }
      // The result goes out after the settings are stored but before the names are adjusted and
      // the notice is posted, so neither has happened yet when `done` runs.
      done(outcome);
      device->preventUniqueProfileNames();
      context_.api->postDaemonNotification(kSettingsChangedNotice, device->modelId(), device->unitId(),
                                           device->extendedModelId(), &filtered);
    }
    // The closure owns the filter through `keep`; if the filter still holds the closure, the two
    // would keep each other alive without this reset. `importer` holds the filter until the
    // closure ends.
    keep->reset();
    log("... settings import completed.");
  });
}

// Stores the parsed record as it is, under unit 0, with no device lookup and no import filter, so
// missing profiles are not reported on this path.
void QBSSOSettingsInterface::restoreLegacyBTDeviceBackup(const std::string&, std::uint32_t productId,
                                                          const std::string& record,
                                                          corv::ssoUtil::ssoBackup::completion done) {
  std::string error;
  auto remote = backup::readBackupRecord(record, &error);
  if (!remote) {
    log("Error: " + error);
    done(failed("JSON parse error"));
    return;
  }
  onMainLoop([&] {
    context_.api->setDeviceSettingsUnitIdSettings(productId, 0, *remote);
    done({200, "Device settings restored successfully", 1, {}});
    context_.api->postDaemonNotification(kSettingsChangedNotice, productId, 0, 0, &*remote);
  });
}

}  // namespace agent
