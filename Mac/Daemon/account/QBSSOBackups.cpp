/*
 * Stores a first settings backup for devices whose model has none from this computer. Its two
 * entry points, one for a connecting device and one for the pass over the device list, check the
 * account and the global setting, then fetch the listing and decide in its callback, because the
 * decision reads the records that reply has just refreshed. Listed paths become records through
 * one regular expression, and the text hexModel makes is compared with the model component of each
 * path. The pass also keeps a flag and two counters, so that another pass started meanwhile
 * returns at once.
 */
#include "Mac/Daemon/account/QBSSOBackups.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>
#include <regex>

#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Daemon/Utils/AgentLog.h"
#include "Platform/ipc/LogText.h"

namespace agent {

namespace {

#define BACKUPS_LOG(level, ...) ::agent::agentLog("Untagged", level, __VA_ARGS__)

constexpr const char* kAutobackupsKey = "SSOAutobackups";
// The platform name of this system's paths, in any case.
constexpr const char* kThisPlatform = "linux";
constexpr const char* kUnknown = "Unknown";

// One leading "/", six "/"-terminated components, then the machine name's three
// "::"-terminated parts or any rest.
const std::regex& pathLayout() {
  // Compiled once, on first use. With "/Linux/12/ID/abc/0/20261102T101500Z/desk::Maker::M7::"
  // group 1 is "Linux", 4 "abc", 6 the time, 7 "desk" and 9 "M7". When the three "::" parts are
  // absent, group 10 takes the rest and groups 7 to 9 stay unmatched.
  static const std::regex layout(
      "^/([^/]*)/([^/]*)/([^/]*)/([^/]*)/([^/]*)/([^/]*)/(?:(?:([^:]*)::([^:]*)::([^:]*)::)|(.*))");
  return layout;
}

std::string lowerCase(std::string text) {
  // The parameter is unsigned because std::tolower is undefined for negative values, which a plain
  // char can hold.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// "yyyyMMdd'T'HHmmss'Z'" in UTC.
std::optional<plist::Date> backupTime(const std::string& text) {
  // The length test comes first so that the fixed positions read here and below exist.
  if (text.size() != 16 || text[8] != 'T' || text[15] != 'Z') return std::nullopt;
  // strptime accepts shorter numbers and leading blanks, so the digits are checked beforehand.
  for (std::size_t i : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14})
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
  std::tm time{};
  const char* end = ::strptime(text.c_str(), "%Y%m%dT%H%M%SZ", &time);
  if (!end || *end != '\0') return std::nullopt;
  // timegm normalises its argument in place, so the parsed fields are kept for comparison.
  // "20260231T000000Z" turns into 3 March: day 31 against day 3 gives no date.
  std::tm check = time;
  const std::time_t seconds = ::timegm(&time);
  if (time.tm_mday != check.tm_mday || time.tm_mon != check.tm_mon) return std::nullopt;  // 31 February
  return plist::Date::fromUnixTime(static_cast<double>(seconds));
}

// The number a hexadecimal text begins with; none for an empty text or one without digits.
std::optional<std::uint64_t> numberWithHex(const std::string& text) {
  std::size_t digits = 0;
  while (digits < text.size() && std::isxdigit(static_cast<unsigned char>(text[digits]))) ++digits;
  // Sixteen digits fill 64 bits, and stoull would throw on a larger number. Reading stops at the
  // first other character, so "5A3G" gives 0x5A3, which is 1443.
  if (digits == 0 || digits > 16) return std::nullopt;
  return std::stoull(text.substr(0, digits), nullptr, 16);
}

// Lower case without prefix or padding: 171 becomes "ab", not "0x00AB". The result is compared
// character by character with a path's model, so a change of format here would make existing
// backups look absent.
std::string hexModel(std::uint64_t productId) {
  char text[20];
  std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(productId));
  return text;
}

}  // namespace

QBSSOBackups::QBSSOBackups(QBSSOBackend& front, Services services) : front_(front), services_(std::move(services)) {}

bool QBSSOBackups::automaticBackupsOff() const {
  const plist::Dictionary global = services_.settings->accessGlobalSettings();
  const plist::Value* value = global.get(kAutobackupsKey);
  // Only a stored boolean false turns the backups off; a missing key or a value of another type
  // leaves them on.
  return value && value->asBool() && !*value->asBool();
}

std::optional<plist::Dictionary> QBSSOBackups::recordForPath(const std::string& path) {
  std::smatch m;
  if (!std::regex_search(path, m, pathLayout())) return std::nullopt;
  if (lowerCase(m[1].str()) != kThisPlatform) return std::nullopt;
  const auto when = backupTime(m[6].str());
  if (!when) return std::nullopt;
  std::string name = m[7].matched ? m[7].str() : std::string(kUnknown);
  // "desk.local" becomes "desk"; the suffix is matched in lower case only.
  if (m[7].matched && name.size() >= 6 && name.compare(name.size() - 6, 6, ".local") == 0) name.resize(name.size() - 6);
  plist::Dictionary device{{"model", m[4].str()}};
  // The key is left out, not set to zero, when the component does not begin with a hexadecimal
  // digit.
  if (const auto serial = numberWithHex(m[5].str())) device.set("serial", *serial);
  return plist::Dictionary{
      {"computer", plist::Dictionary{{"name", name},
                                     {"model", m[9].matched ? m[9].str() : std::string(kUnknown)},
                                     {"identifier", m[3].str()},
                                     {"system", plist::Dictionary{{"name", m[1].str()}, {"version", m[2].str()}}}}},
      {"Device", std::move(device)},
      {"when", *when},
      {"path", path}};
}

std::vector<plist::Dictionary> QBSSOBackups::recordsOfListing(const std::string& listing) {
  // The last argument turns exceptions off: malformed text yields a discarded value, which is no
  // array and so ends in an empty list.
  const auto json = nlohmann::json::parse(listing, nullptr, false);
  std::vector<plist::Dictionary> records;
  if (!json.is_array()) return records;
  for (const auto& element : json) {
    // Other element types are skipped because get<std::string> would throw on them.
    if (!element.is_string()) continue;
    if (auto record = recordForPath(element.get<std::string>())) records.push_back(std::move(*record));
  }
  // The unchecked dereferences rely on recordForPath setting "when" in every record it returns.
  // Records with equal times keep their order from the listing.
  std::stable_sort(records.begin(), records.end(), [](const plist::Dictionary& a, const plist::Dictionary& b) {
    return a.get("when")->asDate()->secondsSinceReferenceDate > b.get("when")->asDate()->secondsSinceReferenceDate;
  });
  return records;
}

void QBSSOBackups::updateBackupsListBasedOnRawJSONSerializedPathList(const std::optional<std::string>& listing) {
  if (!listing || listing->empty()) return;
  // The list is replaced, not merged. Non-empty text that is no JSON array therefore empties it as
  // "[]" does.
  backups_ = recordsOfListing(*listing);
  BACKUPS_LOG(3, "%s", std::string(78, '-').c_str());
  BACKUPS_LOG(3, "Available backups dump begin.");
  for (const auto& record : backups_)
    BACKUPS_LOG(3, "%s", ipc::printableForLog(plist::Value(record).describe(), 1024).c_str());
  BACKUPS_LOG(3, "Available backups dump end.");
  BACKUPS_LOG(3, "%s", std::string(78, '-').c_str());
}

std::vector<plist::Dictionary> QBSSOBackups::arrayWithDeviceBackupsForModel(const std::string& model) const {
  // Without the service the identifier is empty and matches only records whose own identifier is
  // empty.
  const std::string computer = services_.computerIdentifier ? services_.computerIdentifier() : std::string();
  std::vector<plist::Dictionary> found;
  for (const auto& record : backups_) {
    const plist::Dictionary* c = record.getDict("computer");
    const plist::Dictionary* d = record.getDict("Device");
    if (c && d && c->getString("identifier") == computer && d->getString("model") == model) found.push_back(record);
  }
  return found;
}

void QBSSOBackups::updateBackupListWithBlock(std::function<void()> done) {
  const std::string id = services_.newRequestId ? services_.newRequestId() : std::string();
  if (id.empty()) return;
  // The handler is registered before the request goes out, so it is in place whenever the answer
  // comes.
  front_.registerReply(id, [this, done = std::move(done)](const plist::Dictionary& payload) {
    const plist::Dictionary* info = payload.getDict("info");
    const plist::Value* listing = info ? info->get("pathList") : nullptr;
    // A reply without a text "pathList" passes nullopt, so `done` then works on the records from
    // before.
    updateBackupsListBasedOnRawJSONSerializedPathList(listing && listing->asString()
                                                          ? std::optional<std::string>(*listing->asString())
                                                          : std::nullopt);
    if (done) done();
  });
  front_.listBackUpsForRequest(id);
}

void QBSSOBackups::onDravikDeviceConnected(const plist::Dictionary& userInfo) {
  BACKUPS_LOG(3, "SSO Backups: a device was connected. Checking if we need to perform a backup.");
  if (!front_.isVerified()) {
    BACKUPS_LOG(3, "-- the account is NOT verified. Cannot perform backups.");
    return;
  }
  if (automaticBackupsOff()) {
    BACKUPS_LOG(3, "-- automatic backups are NOT enabled. Cannot perform device backup.");
    return;
  }
  // The ids are copied out as numbers because userInfo is a reference and the callback may run
  // after this call has returned. A missing or unconvertible id counts as 0.
  const std::uint64_t productId = userInfo.get("device_id") ? userInfo.get("device_id")->asUInt64().value_or(0) : 0;
  const std::uint64_t unitId = userInfo.get("unit_id") ? userInfo.get("unit_id")->asUInt64().value_or(0) : 0;
  updateBackupListWithBlock([this, productId, unitId] {
    const std::string model = hexModel(productId);
    const auto existing = arrayWithDeviceBackupsForModel(model);
    if (!existing.empty()) {
      BACKUPS_LOG(3, "Device %s already has %d backups. Not performing first backup for it.", model.c_str(),
                  int(existing.size()));
      return;
    }
    BACKUPS_LOG(3, "Device: %s connected with no backups. Will perform first backup", model.c_str());
    const std::string id = services_.newRequestId ? services_.newRequestId() : std::string();
    if (id.empty()) return;
    // This reply only logs; the flag and the counters belong to the pass in backupDevicesAsNeeded.
    front_.registerReply(id, [model](const plist::Dictionary& payload) {
      if (payload.getBool("succeeded"))
        BACKUPS_LOG(3, "initial Backup on first connect successful for device: %s", model.c_str());
      else
        BACKUPS_LOG(3, "initial Backup on first connect failed for device: %s", model.c_str());
    });
    (void)unitId;  // backups are kept per model
    front_.storeBackUpForDevice(static_cast<std::uint32_t>(productId), 0, id);
  });
}

void QBSSOBackups::setPerforming(bool on) {
  BACKUPS_LOG(3, "%ssetting self.performingFirstTimeBackup = %s", on ? "" : "-- ", on ? "YES" : "NO");
  performingFirstTimeBackup_ = on;
}

void QBSSOBackups::backupDevicesAsNeeded() {
  if (performingFirstTimeBackup_) {
    BACKUPS_LOG(3, "===> Already in the process of performing a first device backup. Letting the current process "
                   "finish.");
    return;
  }
  // Set before the checks, so each early return below has to clear it again, or later passes would
  // be turned away.
  setPerforming(true);
  BACKUPS_LOG(3, "Trying to perform first device backups.");
  if (!front_.isVerified()) {
    BACKUPS_LOG(3, "-- the account is NOT verified. Cannot perform backups.");
    setPerforming(false);
    return;
  }
  if (automaticBackupsOff()) {
    BACKUPS_LOG(3, "-- automatic backups are NOT enabled. Cannot perform first device backups.");
    setPerforming(false);
    return;
  }
  updateBackupListWithBlock([this] {
    const auto devices = services_.devices ? services_.devices() : std::vector<QBSSOBackend::Device>{};
    BACKUPS_LOG(3, "-- there are %d devices to process for first time backup.", int(devices.size()));
    // The total is fixed before the loop. Were it counted up along the way, a first device that is
    // skipped would read as 1 of 1 and end the pass early.
    present_ = devices.size();
    processed_ = 0;
    // With no device nothing would reach processOneFirstTimeDeviceBackup, so the flag is cleared
    // here.
    if (devices.empty()) {
      BACKUPS_LOG(3, "-- There are no devices currently paired to this computer.");
      setPerforming(false);
      return;
    }
    for (const auto& device : devices) {
      BACKUPS_LOG(3, "-- processing device: %s", ipc::printableForLog(device.name, 128).c_str());
      const std::string model = hexModel(device.productId);
      const auto existing = arrayWithDeviceBackupsForModel(model);
      if (!existing.empty()) {
        // A skipped device counts as processed at once. With three devices, one of them already
        // backed up, the count starts at 1 and the two replies bring it to 3.
        processOneFirstTimeDeviceBackup();
        BACKUPS_LOG(3, "-- device %s already has %d backups. Not performing first backup for it.", model.c_str(),
                    int(existing.size()));
        continue;
      }
      BACKUPS_LOG(3, "-- device: %s connected with no backups. Will perform first backup", model.c_str());
      const std::string id = services_.newRequestId ? services_.newRequestId() : std::string();
      if (id.empty()) {
        BACKUPS_LOG(0, "-- could not obtain a UUID string for performing a device backup.");
        // No reply will come for this device, so it is counted here to let the pass finish.
        processOneFirstTimeDeviceBackup();
        continue;
      }
      front_.registerReply(id, [this, model](const plist::Dictionary& payload) {
        if (payload.getBool("succeeded"))
          BACKUPS_LOG(3, "-- initial Backup on login after first connect successful for device: %s", model.c_str());
        else
          BACKUPS_LOG(3, "-- initial Backup on login after first connect failed for device: %s", model.c_str());
        // Counted after a failure too, so one refused store does not hold the pass open.
        processOneFirstTimeDeviceBackup();
      });
      front_.storeBackUpForDevice(device.productId, 0, id);
    }
  });
}

void QBSSOBackups::processOneFirstTimeDeviceBackup() {
  ++processed_;
  BACKUPS_LOG(3, "-- initial device backup: %d out of %d devices processed", int(processed_), int(present_));
  // The equality test relies on each device being counted once: when skipped, when no id was made,
  // or by its reply.
  if (processed_ == present_) setPerforming(false);
}

}  // namespace agent
