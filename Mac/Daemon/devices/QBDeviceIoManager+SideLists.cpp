// The devices of the older settings product (the Ambrel list, a property list) and of the
// newer one (a JSON list delivered with signature companions): the agent leaves them alone
// and records the connected ones for the settings window.

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Common/Utils/NSJSONSerialization+CorvaneAdditions.h"
#include "Mac/Daemon/features/LibraryDevice.h"
#include "Mac/Daemon/devices/QBDeviceIoManager.h"
#include "Platform/security/SignatureCheck.h"
#include "Platform/plist/PropertyList.h"

namespace {
constexpr const char* kTag = "QBDeviceIoManager";
constexpr const char* kNpiDevicesFileName = "npidevices";
// Lists larger than this are no device list.
constexpr std::uintmax_t kMaxListBytes = 4u << 20;

std::optional<std::vector<std::uint8_t>> readSmallFile(const std::filesystem::path& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error || size > kMaxListBytes) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return bytes;
}

std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

std::string ambrelKey(std::uint32_t pid) {
  char key[16];
  std::snprintf(key, sizeof key, "0x%02x", pid);
  return key;
}
}  // namespace

// ---- the older product's list ------------------------------------------------------------------

std::optional<plist::Dictionary> QBDeviceIoManager::parseAmbrelList(std::span<const std::uint8_t> bytes) {
  auto value = plist::read(bytes);
  if (!value.ok() || !value->isDict()) return std::nullopt;
  return *value->asDict();
}

void QBDeviceIoManager::readAmbrelFile() {
  // Until the older product's package brings it, there is no list: nothing is wrong.
  std::error_code error;
  if (!std::filesystem::exists(std::filesystem::symlink_status(configuration_.ambrelFile, error))) {
    corv::trace(kTag, 2, "-- no list of the older product's devices yet at %s", configuration_.ambrelFile.c_str());
    return;
  }
  auto bytes = readSmallFile(configuration_.ambrelFile);
  auto list = bytes ? parseAmbrelList(*bytes) : std::nullopt;
  if (!list) {
    corv::trace(kTag, 0, "Error reading plist: %s, format: %d", configuration_.ambrelFile.c_str(), 0);
    return;
  }
  ambrelList_ = std::move(list);
}

bool QBDeviceIoManager::isAmbrelHalvetDevice(const DevicePtr& device) const {
  if (!device || isSupportedHalvetDevice(device->pid()) || !ambrelList_) return false;
  const plist::Dictionary* devices = ambrelList_->getDict("devices");
  const plist::Dictionary* entry = devices ? devices->getDict(ambrelKey(device->pid())) : nullptr;
  if (!devices || !devices->contains(ambrelKey(device->pid()))) return false;
  corv::trace(kTag, 2, "-- device %s is an Halvet supported device.",
              entry ? entry->getString("name").c_str() : "");
  return true;
}

void QBDeviceIoManager::addAmbrelHalvetDevice(const DevicePtr& device) {
  if (!isAmbrelHalvetDevice(device)) return;
  const plist::Dictionary* entry = ambrelList_->getDict("devices")->getDict(ambrelKey(device->pid()));
  halvetDevices_[device->pid()] = entry ? entry->getString("name") : std::string();
}

void QBDeviceIoManager::removeAmbrelHalvetDevice(const DevicePtr& device) {
  if (device) halvetDevices_.erase(device->pid());
}

void QBDeviceIoManager::refreshHalvetDevices() {
  for (const auto& device : configuration_.facade->devices())
    if (isAmbrelHalvetDevice(device)) addAmbrelHalvetDevice(device);
}

// ---- the newer product's list ------------------------------------------------------------------

std::optional<std::string> QBDeviceIoManager::pickNewNonBrivelFileName(const std::vector<std::string>& names) {
  std::optional<std::string> picked;
  for (const auto& name : names) {
    if (name.find(kNpiDevicesFileName) == std::string::npos || name.find(".json") == std::string::npos) continue;
    if (name.find(".json.sig") != std::string::npos) continue;  // ".json.sig" and ".json.sigx"
    picked = name;
  }
  return picked;
}

std::optional<std::vector<std::string>> QBDeviceIoManager::parseNewNonBrivelList(const std::string& text) {
  auto value = CorvaneAdditions::JSONObjectWithString(text);
  if (!value || !value->isDict()) return std::nullopt;
  return value->asDict()->keys();
}

void QBDeviceIoManager::readNewNonBrivelFile() {
  std::vector<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator it(configuration_.updatesFolder, error), end; !error && it != end;
       it.increment(error))
    names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  const auto picked = pickNewNonBrivelFileName(names);
  // Until the updater brings it, there is no list: nothing is wrong.
  if (!picked) {
    corv::trace(kTag, 2, "-- no list of the newer product's devices yet in %s", configuration_.updatesFolder.c_str());
    return;
  }
  const std::filesystem::path path = configuration_.updatesFolder / *picked;
  std::optional<std::vector<std::string>> keys;
  auto data = readSmallFile(path);
  auto signature = readSmallFile(path.string() + ".sigx");
  // Read only what the updater's key vouches for, from a key no one but root could have put there.
  if (data && signature &&
      signature_check::isTrustedFile(configuration_.updaterPublicKey, configuration_.updaterKeyTrust) &&
      signature_check::verify(*data, std::string(signature->begin(), signature->end()),
                              configuration_.updaterPublicKey))
    keys = parseNewNonBrivelList(std::string(data->begin(), data->end()));
  if (!keys) {
    corv::trace(kTag, 0, "Error reading json: %s", path.c_str());
    return;
  }
  newDevicesKeys_ = std::move(keys);
}

bool QBDeviceIoManager::isNewNonBrivelDevice(const DevicePtr& device) const {
  if (!device || isAmbrelHalvetDevice(device) || !newDevicesKeys_) return false;
  char text[16];
  std::snprintf(text, sizeof text, "%04X", device->pid());
  for (const auto& key : *newDevicesKeys_) {
    if (upper(key) != text) continue;
    corv::trace(kTag, 2, "-- device %s is a new non supported by Brivel device.", library_device::name(device).c_str());
    return true;
  }
  return false;
}

void QBDeviceIoManager::addNewNonBrivelDevice(const DevicePtr& device) {
  if (isNewNonBrivelDevice(device)) newNonBrivelDevices_[device->pid()] = library_device::name(device);
}

void QBDeviceIoManager::removeNewNonBrivelDevice(const DevicePtr& device) {
  if (device) newNonBrivelDevices_.erase(device->pid());
}

void QBDeviceIoManager::refreshNewNonBrivelDevices() {
  for (const auto& device : configuration_.facade->devices())
    if (isNewNonBrivelDevice(device)) addNewNonBrivelDevice(device);
}
