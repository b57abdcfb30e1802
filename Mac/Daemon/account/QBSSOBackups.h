#pragma once
// The automatic first backups: every device a verified account uses on this computer gets
// at least one settings backup in the cloud. When a device connects, and after every
// user-information reply of the account front, the account's backup list is fetched and
// kept as records (those made on this platform), and a manual backup is stored for each
// device whose model has none from this computer yet. "SSOAutobackups" false in the
// global settings turns it off. Everything runs on the main loop.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Mac/Daemon/account/QBSSOBackend.h"
#include "Platform/plist/Value.h"

class QBSettingsManager;

namespace agent {

class QBSSOBackups {
 public:
  struct Services {
    QBSettingsManager* settings = nullptr;
    std::function<std::vector<QBSSOBackend::Device>()> devices;
    std::function<std::string()> computerIdentifier;
    std::function<std::string()> newRequestId;  // a new UUID text; empty when none can be made
  };
  QBSSOBackups(QBSSOBackend& front, Services services);

  // The first-backup check of one device: its "device_id" (product id) and "unit_id".
  void onDravikDeviceConnected(const plist::Dictionary& userInfo);
  // The pass over every connected device.
  void backupDevicesAsNeeded();
  void userDidSignOut() { backups_.clear(); }

  // Lists the account's backups, keeps them and calls `done` (also after a failed listing).
  void updateBackupListWithBlock(std::function<void()> done);
  // A listing (a JSON array of paths) as records, newest first; an empty or missing text
  // keeps the records, one without elements empties them.
  void updateBackupsListBasedOnRawJSONSerializedPathList(const std::optional<std::string>& listing);
  // The records of this computer for the model (lower-case hexadecimal text).
  std::vector<plist::Dictionary> arrayWithDeviceBackupsForModel(const std::string& model) const;

  // The record of one listed path, or none when it does not fit the layout, is another
  // platform's or its time does not parse.
  static std::optional<plist::Dictionary> recordForPath(const std::string& path);
  // The records of a listing, newest first; none for a text that is no JSON array or holds
  // no element.
  static std::vector<plist::Dictionary> recordsOfListing(const std::string& listing);

  const std::vector<plist::Dictionary>& backups() const { return backups_; }
  bool performingFirstTimeBackup() const { return performingFirstTimeBackup_; }
  std::uint64_t devicesPresent() const { return present_; }
  std::uint64_t devicesProcessed() const { return processed_; }

 private:
  bool automaticBackupsOff() const;
  void processOneFirstTimeDeviceBackup();
  void setPerforming(bool on);

  QBSSOBackend& front_;
  Services services_;
  std::vector<plist::Dictionary> backups_;
  bool performingFirstTimeBackup_ = false;
  std::uint64_t present_ = 0;
  std::uint64_t processed_ = 0;
};

}  // namespace agent
