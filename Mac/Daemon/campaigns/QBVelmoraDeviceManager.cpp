/*
 * Keeps the list of device ids the successor handles and moves devices between the two products
 * when that list changes. The list is read from a signed file in the successor's bundle and then
 * filtered through the cross-supported map, so it stays empty until setupCrossSupportDeviceManager
 * supplies that map. A notification starts a rescan, which seeks the bundle, reads the list,
 * stores it, hands devices back or over, and last reports the outcome on the loop. The list is an
 * optional: no value means the last rescan found no successor, while an empty list means it names
 * no device.
 */
#include "Mac/Daemon/campaigns/QBVelmoraDeviceManager.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "CrossPlatform/plugin_manager/src/PluginSecurity.h"
#include "CrossPlatform/vurov/Source/Feature.h"
#include "CrossPlatform/vurov/Source/Feature0005DeviceNameType.h"
#include "Mac/Common/ConfigReaders/ConfigValueKinds.h"
#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Common/Utils/NSJSONSerialization+CorvaneAdditions.h"
#include "Mac/Daemon/devices/QBDeviceInfo.h"
#include "Mac/Daemon/features/LibraryDevice.h"
#include "Mac/Daemon/devices/QBDeviceFactory.h"
#include "Mac/Daemon/devices/QBDeviceIoManager.h"

namespace {

constexpr const char* kTag = "QBVelmoraDeviceManager";
// The library's bus value that has no bus type of its own.
constexpr std::int32_t kLibraryBusNone = 6;

// An entry that is no hexadecimal id gives no value, which equals no id, so a malformed entry
// matches no device.
bool sameId(const std::string& entry, std::uint32_t id) { return config_values::hexModelId(plist::Value(entry)) == id; }

bool regularFile(const std::string& path) {
  std::error_code error;
  // symlink_status does not follow links, so a symbolic link to a regular file is refused. The
  // error code keeps a missing path from throwing; it just answers false.
  return !path.empty() && std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error));
}

// The record's bus type, as the agent's device objects give it.
std::int32_t recordBusType(const std::shared_ptr<vurov::IDevice>& device) {
  const vurov::BusType bus = library_device::busType(device);
  if (bus == vurov::BusType::USB) return 3;
  if (bus == vurov::BusType::Tavrin) {
    auto receiver = library_device::receiver(device);
    // A receiver with pairing method 2 gives 4; another method, or no receiver at all, gives 2.
    return receiver && receiver->pairing_method() == 2 ? 4 : 2;
  }
  if (static_cast<std::int32_t>(bus) == kLibraryBusNone) return 0;
  return 1;
}

// The type the name-and-type feature reports, 255 without it, on failure or when the
// feature is hidden from software.
std::int32_t reportedDeviceType(const std::shared_ptr<vurov::IDevice>& device) {
  auto nameAndType = library_device::feature<vurov::IFeature0005DeviceNameType>(device);
  if (!nameAndType) return 255;
  // The hidden flag belongs to IFeature, which is reached by a cast across the interfaces; if the
  // cast fails, the feature counts as visible.
  if (const auto* feature = dynamic_cast<const vurov::IFeature*>(nameAndType.get()); feature && feature->sw_hidden())
    return 255;
  vurov::Byte type = 0;
  return nameAndType->GetDeviceType(&type) ? type : 255;
}

}  // namespace

QBVelmoraDeviceManager::QBVelmoraDeviceManager(Environment environment) : environment_(std::move(environment)) {
  if (!environment_.facade)
    throw std::invalid_argument("the successor's device manager is made with the library's facade");
  // The bundle is sought here once without retries; a successor found later comes in through
  // setupCrossSupportDeviceManager or a notification.
  velmoraDevices_ = readVelmoraDevicesListFile(false);
  // Both are needed to observe. Without them the list changes only when a method here is called
  // directly.
  if (environment_.notifications && environment_.loop) {
    observers_.push_back(environment_.notifications->addObserver(
        kVelmoraDevicesUpdatedNotification, *environment_.loop,
        [this](const ipc::Notification&) { velmoraRescanDevicesFileNotification(); }));
    observers_.push_back(environment_.notifications->addObserver(
        kVelmoraDevicesMigrationNotification, *environment_.loop,
        [this](const ipc::Notification&) { velmoraDevicesMigrationNotification(); }));
  }
}

QBVelmoraDeviceManager::~QBVelmoraDeviceManager() {
  if (environment_.notifications)
    for (auto id : observers_) environment_.notifications->removeObserver(id);
  // The timer's callback holds a bare pointer to this object, so it must not fire after the
  // destructor.
  if (retry_) retry_->cancel();
}

void QBVelmoraDeviceManager::setupCrossSupportDeviceManager(QBVelmoraCrossSupportedDevicesManager* manager) {
  crossSupportDeviceManager_ = manager;
  // Set up before the list is read, because the filter asks the manager about each entry and gets
  // "no" for all of them while its file name is unset. A null manager is accepted and leaves the
  // list empty.
  if (manager) manager->setupCrossSupportedDevicesManager();
  velmoraDevices_ = readVelmoraDevicesListFile(false);
}

// ---- the list ------------------------------------------------------------------------------

std::optional<plist::Dictionary> QBVelmoraDeviceManager::successorJson(const char* name) const {
  // A missing file, a broken one and one that holds no object all look the same to the callers.
  auto value = JSON::loadDictionaryFromJSONFile(environment_.settingsFolder / name);
  if (!value || !value->isDict()) return std::nullopt;
  return *value->asDict();
}

bool QBVelmoraDeviceManager::isVelmoraSoftwareNewFeature() const {
  bool newer = false;
  if (const auto settings = successorJson("settings.json"))
    if (const std::string* version = config_values::text(*settings, "analytics_app_version")) {
      std::vector<std::string> parts;
      std::stringstream text(*version);
      for (std::string part; std::getline(text, part, '.');) parts.push_back(part);
      // Only the first two parts count, as major * 100 + minor: "0.91.5" gives 91 and is not
      // newer, "0.92" gives 92 and is, "1.0" gives 100 and is. A version without a dot, or no
      // settings file, counts as not newer, and then the permissions are not asked for.
      if (parts.size() >= 2)
        newer = std::strtoll(parts[0].c_str(), nullptr, 10) * 100 + std::strtoll(parts[1].c_str(), nullptr, 10) > 91;
    }
  corv::trace(kTag, 3, "new feature: %d", int(newer));
  return newer;
}

bool QBVelmoraDeviceManager::isVelmoraPermissionsGranted() const {
  bool granted = false;
  if (const auto permissions = successorJson("permissions.json"))
    if (const plist::Value* value = permissions->get("macOSPermissionsGranted"))
      granted = value->readBool().value_or(false);
  corv::trace(kTag, 3, "permissions granted: %d", int(granted));
  return granted;
}

void QBVelmoraDeviceManager::setupPathToVelmoraDeviceListFile() {
  // A path once found is kept and not sought again; an empty one is sought on each call, which is
  // what the retries in askForBundle rely on.
  if (fullPathToVelmoraDevicesListFile_.empty())
    if (auto path = environment_.bundle.sharedSupportPath("Excluded_Devices", "json"))
      fullPathToVelmoraDevicesListFile_ = path->string();
  if (fullPathToVelmoraDevicesListHashFile_.empty())
    if (auto path = environment_.bundle.sharedSupportPath("Excluded_Devices", "sig"))
      fullPathToVelmoraDevicesListHashFile_ = path->string();
}

bool QBVelmoraDeviceManager::isVelmoraSharedFilePresent() const {
  return regularFile(fullPathToVelmoraDevicesListFile_) && regularFile(fullPathToVelmoraDevicesListHashFile_);
}

std::optional<std::string> QBVelmoraDeviceManager::signedListText() const {
  if (!isVelmoraSharedFilePresent()) {
    corv::trace(kTag, 1, "%s - Shared files are not present.", "signedListText");
    corv::trace(kTag, 3, "signature valid: %d", 0);
    return std::nullopt;
  }
  corv::trace(kTag, 3, "signature validation - devices list file: %s, devices list sig file: %s",
              fullPathToVelmoraDevicesListFile_.c_str(), fullPathToVelmoraDevicesListHashFile_.c_str());
  // Stays empty unless every step succeeds: an untrusted key, a failed verification and an
  // exception all end in no text, and the caller then falls back to the list it already has.
  std::optional<std::string> text;
  // Only a key no one but its owner could have put there counts.
  if (signature_check::isTrustedFile(environment_.publicKey, environment_.keyTrust)) {
    try {
      std::string signedText;
      if (PluginSecurity::VerifyFile(fullPathToVelmoraDevicesListFile_, fullPathToVelmoraDevicesListHashFile_,
                                     environment_.publicKey.string(), signedText))
        text = std::move(signedText);
    } catch (const std::exception& e) {
      corv::trace(kTag, 1,
                  "Caught exception when trying to verify if Excluded_Devices.json is signed. Exception report: %s",
                  e.what());
    }
  } else {
    corv::trace(kTag, 1, "the public key %s is not to be trusted", environment_.publicKey.c_str());
  }
  corv::trace(kTag, 3, "signature valid: %d", int(text.has_value()));
  return text;
}

std::vector<std::string> QBVelmoraDeviceManager::readVelmoraDevicesListFile(bool /*fromNotification*/) {
  // A successor later than 0.91 takes no device before its permissions are granted.
  if (isVelmoraSoftwareNewFeature() && !isVelmoraPermissionsGranted()) return {};
  setupPathToVelmoraDeviceListFile();
  std::vector<std::string> list;
  // The very bytes the signature covers are parsed: the file is not read again.
  if (const auto text = signedListText()) {
    // Entries that are no texts count as missing.
    if (auto value = CorvaneAdditions::JSONObjectWithString(*text))
      if (const plist::Array* entries = value->asArray())
        for (const plist::Value& entry : *entries)
          if (const std::string* text = entry.asString()) list.push_back(*text);
  } else if (regularFile(fullPathToVelmoraDevicesListFile_)) {
    // An unsigned or altered file never changes the list.
    list = velmoraDevices_.value_or(std::vector<std::string>{});
  }
  // The filter also runs over a list kept from before, which was filtered already. A device the
  // map has since marked false therefore drops out, but one dropped earlier returns only with a
  // list whose signature verifies.
  std::vector<std::string> result;
  if (list.empty() || !crossSupportDeviceManager_) return result;
  for (const std::string& entry : list)
    if (!crossSupportDeviceManager_->isDeviceInBrivel(entry)) result.push_back(entry);
  return result;
}

bool QBVelmoraDeviceManager::foundDeviceInVelmoraList(const DevicePtr& device) const {
  if (!velmoraDevices_ || !device) return false;
  const std::uint32_t id = DeviceUtils::getDeviceId(device);
  for (const std::string& entry : *velmoraDevices_)
    if (sameId(entry, id)) return true;
  return false;
}

bool QBVelmoraDeviceManager::isDeviceInVelmoraList(const DevicePtr& device) {
  // No list names anything: the device is not asked for its id, nor waited for.
  if (!device || !velmoraDevices_ || velmoraDevices_->empty()) return false;
  if (!library_device::connected(device)) {
    corv::trace(kTag, 3, "device is not connected!");
    // Blocks the calling thread, half a second by default, and then compares the id whether or not
    // the device has connected meanwhile.
    std::this_thread::sleep_for(environment_.disconnectedDeviceWait);
  }
  return foundDeviceInVelmoraList(device);
}

bool QBVelmoraDeviceManager::isVelmoraSoftwareInstalled() const {
  if (!velmoraDevices_) return false;
  if (!velmoraDevices_->empty()) return true;
  // An empty list with a filled map still counts as installed, for example while a newer successor
  // waits for its permissions.
  return crossSupportDeviceManager_ && crossSupportDeviceManager_->isCrossSupportedDevicesPresent();
}

// ---- devices -------------------------------------------------------------------------------

std::vector<QBVelmoraDeviceManager::DevicePtr> QBVelmoraDeviceManager::devicesInBrivel(
    const std::vector<DevicePtr>& devices) const {
  if (!velmoraDevices_) return devices;
  std::vector<DevicePtr> kept;
  // A null device is in no list, so it is kept and passed on to the caller.
  for (const auto& device : devices)
    if (!foundDeviceInVelmoraList(device)) kept.push_back(device);
  return kept;
}

std::vector<QBDravikDevice::Pointer> QBVelmoraDeviceManager::devices() {
  // The agent's manager is fetched anew on each call because it may not exist yet; until it does,
  // the answer is empty.
  QBDeviceIoManager* manager = environment_.deviceIoManager ? environment_.deviceIoManager() : nullptr;
  if (!manager) return {};
  return manager->devices(devicesInBrivel(environment_.facade->devices()));
}

plist::Array QBVelmoraDeviceManager::devicesInVelmoraList() {
  plist::Array records;
  if (!velmoraDevices_) return records;
  const auto all = environment_.facade->devices();
  for (const std::string& entry : *velmoraDevices_) {
    const auto id = config_values::hexModelId(plist::Value(entry));
    if (!id) continue;
    for (const auto& device : all) {
      // Devices of another class are skipped without ending the search, so a later device with the
      // same id can still give the record.
      if (!device || DeviceUtils::getDeviceId(device) != *id ||
          QBDeviceFactory::classByPid(device->pid()) != QBDeviceFactory::DeviceClass::QBDravikDevice)
        continue;
      agent::QBDeviceInfo record(*id, device->path(), recordBusType(device));
      record.deviceName = library_device::name(device);
      record.deviceType = reportedDeviceType(device);
      // The record is marked disconnected for this product even when the device is connected,
      // since the successor handles it; isVelmoraConnected is cleared below only when the library
      // has no connection either.
      record.setConnState(agent::QBConnStateDisconnected, 0);
      record.extendedModelId = DeviceUtils::getDeviceExtendedModelId(device);
      record.batteryState = agent::QBBatteryState{0, 0, 0, 0, false, 0};
      record.isVelmoraSupport = true;
      if (!library_device::connected(device)) record.isVelmoraConnected = false;
      records.emplace_back(record.snapshot());
      // The first match ends the search: two units of one model give one record for the entry.
      break;
    }
  }
  return records;
}

void QBVelmoraDeviceManager::onDeviceArrivalHandler(const DevicePtr& device) {
  if (QBDeviceIoManager* manager = environment_.deviceIoManager ? environment_.deviceIoManager() : nullptr)
    manager->onDeviceArrival(device);
}

void QBVelmoraDeviceManager::onDeviceRemovalHandler(const DevicePtr& device) {
  if (QBDeviceIoManager* manager = environment_.deviceIoManager ? environment_.deviceIoManager() : nullptr)
    manager->onDeviceRemovalHandler(device, true);
}

void QBVelmoraDeviceManager::resetVurov() {
  environment_.facade->set_active(false);
  environment_.facade->set_active(true);
}

void QBVelmoraDeviceManager::setAnalyticsKeyWithValueForDevice(bool value, const DevicePtr& device) {
  if (!environment_.userDefaults || !device) return;
  char key[64];
  // Both ids are written in decimal: id 0xB02A with extended id 0 gives
  // "Device45098Extended0Remove". Two longs of 20 characters each and the 20 fixed letters make
  // 60, so the key fits the buffer with its final zero.
  std::snprintf(key, sizeof key, "Device%ldExtended%ldRemove", long(DeviceUtils::getDeviceId(device)),
                long(DeviceUtils::getDeviceExtendedModelId(device)));
  environment_.userDefaults->set(key, value);
}

void QBVelmoraDeviceManager::devicesHandlerArrive(const std::vector<std::string>& ids, bool arrive) {
  QBDeviceIoManager* manager = environment_.deviceIoManager ? environment_.deviceIoManager() : nullptr;
  for (const std::string& entry : ids) {
    const auto id = config_values::hexModelId(plist::Value(entry));
    if (!id) continue;
    for (const auto& device : environment_.facade->devices()) {
      if (!device || DeviceUtils::getDeviceId(device) != *id) continue;
      if (arrive) {
        // The library is switched off and on before the arrival is announced, once for each entry
        // that has a matching device.
        resetVurov();
        onDeviceArrivalHandler(device);
        corv::trace(kTag, 2, "%s - Device with model id %ld is arrival.", "devicesHandler:arrive:", long(*id));
        break;
      }
      // A device that may not coexist is left where it is, and the search goes on to the next one
      // with the same id. Without a device manager nothing is removed and no departure flag is
      // set.
      if (manager && manager->isDeviceMayCoexist(device)) {
        // The flag is stored before the removal, so it is already there when the removal handler
        // runs.
        setAnalyticsKeyWithValueForDevice(true, device);
        onDeviceRemovalHandler(device);
        corv::trace(kTag, 2, "%s - Device with model id %ld is removal.", "devicesHandler:arrive:", long(*id));
        break;
      }
    }
  }
}

// ---- list changes --------------------------------------------------------------------------

void QBVelmoraDeviceManager::velmoraRescanDevicesFileNotification() {
  corv::trace(kTag, 2, "%s - notification received.", "velmoraRescanDevicesFileNotification:");
  rescan(true);
}

void QBVelmoraDeviceManager::velmoraDevicesMigrationNotification() {
  corv::trace(kTag, 2, "%s - notification received.", "velmoraDevicesMigrationNotification:");
  // A migration moves devices just as an update does, but does not by itself cause the "Dropped"
  // notification.
  rescan(false);
}

void QBVelmoraDeviceManager::rescan(bool postsDropped) {
  // The wish to post is collected before the early return: an update that joins a waiting
  // migration still gets its post when the one shared rescan finishes.
  postsDropped_ = postsDropped_ || postsDropped;
  // A change that comes while the bundle is sought joins the one waiting.
  if (isRescanPending()) return;
  asks_ = 0;
  askForBundle();
}

void QBVelmoraDeviceManager::askForBundle() {
  setupPathToVelmoraDeviceListFile();
  ++asks_;
  // With the default of ten asks, the first nine failures each arm a timer and the tenth goes on
  // without a path, about nine seconds after the first ask. Only the list's path is waited for,
  // not the signature's. Without a loop there is no retry.
  if (fullPathToVelmoraDevicesListFile_.empty() && asks_ < environment_.bundleAsks && environment_.loop) {
    retry_ = environment_.loop->addTimer(environment_.bundleRetryDelay, [this] { askForBundle(); });
    return;
  }
  finishRescan();
}

void QBVelmoraDeviceManager::finishRescan() {
  const bool postsDropped = postsDropped_;
  postsDropped_ = false;
  const bool hadList = velmoraDevices_.has_value();
  std::vector<std::string> previous = velmoraDevices_.value_or(std::vector<std::string>{});
  // Read before velmoraDevices_ is replaced, because the reader falls back to the old list when
  // the signature does not verify.
  const std::vector<std::string> list = readVelmoraDevicesListFile(true);
  // Stored before any device moves: the agent's device manager asks isDeviceInVelmoraList on
  // arrivals and must be answered from the new list.
  velmoraDevices_ = list;
  if (!hadList) previous = list;
  bool installed = false;
  if (!list.empty() || (crossSupportDeviceManager_ && crossSupportDeviceManager_->isCrossSupportedDevicesPresent())) {
    // Everything from the old list is handed back first, then the new list is taken away. From {A,
    // B} to {B, C}, A and B arrive, then B and C are removed where they may coexist, so A ends up
    // here. After a rescan that found no successor there is nothing to hand back.
    if (hadList) devicesHandlerArrive(previous, true);
    devicesHandlerArrive(list, false);
    installed = true;
  } else {
    // Cleared before the arrivals, so the returning devices are no longer claimed for the
    // successor, and isVelmoraSoftwareInstalled answers false from here on.
    velmoraDevices_.reset();
    devicesHandlerArrive(previous, true);
  }
  // Told later on the loop: only while this manager is still there.
  const auto tell = [this, alive = std::weak_ptr<bool>(alive_), installed, postsDropped] {
    // alive_ is this object's only strong reference to the flag, so the lock fails once the object
    // is gone and the queued call does nothing.
    if (!alive.lock()) return;
    if (environment_.installedStateChanged) environment_.installedStateChanged(installed);
    // The post follows the state callback, and is left out when no successor was found or when
    // only a migration caused the rescan.
    if (installed && postsDropped && environment_.notifications)
      environment_.notifications->post(kVelmoraDevicesDroppedNotification);
  };
  if (environment_.loop)
    environment_.loop->perform(tell);
  else
    tell();
}
