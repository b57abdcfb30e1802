#include "Mac/Daemon/features/hosts/QB1815FeatureImplementation.h"

#include <cctype>

#include "Mac/Common/OtherAdditions/ScopeTimer.h"
#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Daemon/features/QBFeatureServices.h"

namespace {
constexpr const char* kTag = QB1815FeatureImplementation::kClassName;

// The maker's receivers: Tavrin, Tavrin-ready and Kestrin.
bool onAReceiver(int busType) { return busType == 2 || busType == 4 || busType == 5; }

// A 16-bit index of a command; none when missing.
std::optional<short> indexEntry(const plist::Dictionary& block, const char* key) {
  const plist::Value* value = block.get(key);
  if (!value) return std::nullopt;
  const auto number = value->readInteger();
  if (!number) return std::nullopt;
  return static_cast<short>(*number);
}

std::string lowercase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}
}  // namespace

QB1815FeatureImplementation::QB1815FeatureImplementation(FeatureDeviceServices& device) : QBFeatureImplementationFrame(device) {
  corv::trace(kTag, 3, "QB1815FeatureImplementation::initWithDevice self = 0x%p, model Id = 0x%08x",
              static_cast<void*>(this), device.modelId());
  corv::trace(kTag, 3, "There are %d instances of QB1815FeatureImplementation.", liveInstances().load());
}

QB1815FeatureImplementation::~QB1815FeatureImplementation() { hostsInfo_.reset(); }

void QB1815FeatureImplementation::storeHosts(const plist::Array& hosts) {
  FeatureDeviceServices& device = featureDevice();
  device.settingsStore().updateSettingsByDevicePidUnitIdPreferences(
      device.modelId(), device.unitId(), plist::Dictionary{{kDaemonKeyHostsInfo, hosts}});
}

void QB1815FeatureImplementation::onConnected(bool settingsRetained) {
  clearCacheUnlessSettingsRetained(settingsRetained);
  corv::trace(kTag, 3, "QB1815FeatureImplementation::onConnected(settingsRetained = %d)", settingsRetained ? 1 : 0);
  if (!feature()) {
    corv::trace(kTag, 3, "QB1815FeatureImplementation: getting 0x1815 feature...");
    lookUpFeature();
    hostsInfo_ = QBHostsInfoInterface::initWithFeatureObject(feature(), featureDevice().featureServices().texts());
  }
  const auto hosts = refreshDeviceSettingsWithLatestHostInfo();
  if (onAReceiver(featureDevice().busType())) {
    corv::trace(kTag, 3, "-- device is paired via Tavrin... attempting to set the host name");
    setHostNameFromComputerName(hosts);
  }
}

void QB1815FeatureImplementation::onDisconnected() {
  dropFeature();
  hostsInfo_.reset();
  refreshDeviceSettingsWithLatestHostInfo();
  corv::trace(kTag, 3, "QB1815FeatureImplementation::onDisconnected");
}

void QB1815FeatureImplementation::setupDevicePidDictContext(const plist::Dictionary&,
                                                           const plist::Dictionary& deviceSettings, int) {
  if (!feature()) {
    corv::trace(kTag, 0, "[QB1815FeatureImplementation::setupDevice] - no 0x1815 feature available.");
    return;
  }
  if (const plist::Dictionary* block = deviceSettings.getDict(kCommandBlockKey)) {
    processCommandBlock(*block);
    refreshDeviceSettingsWithLatestHostInfo();
  }
  corv::trace(kTag, 3, "QB1815FeatureImplementation::setupDevice");
}

void QB1815FeatureImplementation::processCommandBlock(const plist::Dictionary& block) {
  const std::string command = block.getString("Command");
  if (hostsInfo_) {
    if (command == "SetHostName") {
      const auto index = indexEntry(block, "Index");
      const plist::Value* name = block.get("Name");
      if (index && name && name->asString()) hostsInfo_->setNameForHostAtIndex(*name->asString(), *index);
    } else if (command == "SwapHosts") {
      const auto from = indexEntry(block, "FromIndex");
      const auto to = indexEntry(block, "ToIndex");
      if (from && to) hostsInfo_->moveHostFromIndexToIndex(*from, *to);
    } else if (command == "DeleteHost") {
      if (const auto index = indexEntry(block, "Index")) hostsInfo_->deleteHostAtIndex(*index);
    }
  }
  FeatureDeviceServices& device = featureDevice();
  device.settingsStore().updateSettingsByDevicePidUnitIdPreferences(
      device.modelId(), device.unitId(), plist::Dictionary{{kCommandBlockKey, plist::Dictionary{}}});
}

std::optional<plist::Array> QB1815FeatureImplementation::refreshDeviceSettingsWithLatestHostInfo() {
  ScopeTimer timer("QB1815FeatureImplementation::_refreshDeviceSettingsWithLatestHostInfo");
  std::optional<plist::Array> hosts;
  if (hostsInfo_) {
    QBFeatureServices& services = featureDevice().featureServices();
    const HostSystem thisComputer{static_cast<unsigned>(services.operatingSystemType()),
                                  services.operatingSystemVersion()};
    short current = 0;
    if (feature() && feature()->GetFeatureInfos(nullptr, nullptr, &current)) {
      corv::trace(kTag, 3, "OS Version: %s", thisComputer.version.c_str());
      hostsInfo_->setOSVersionAndTypeForHostAtIndex(thisComputer.version, static_cast<int>(thisComputer.type), current);
    }
    hosts = hostsInfo_->hostInformationSettings(thisComputer);
  }
  if (!hosts) {
    FeatureDeviceServices& device = featureDevice();
    const auto stored = device.settingsStore().accessSettingsByDevicePidUnitId(device.modelId(), device.unitId());
    const plist::Value* list = stored ? stored->get(kDaemonKeyHostsInfo) : nullptr;
    const plist::Array* entries = list ? list->asArray() : nullptr;
    if (!entries || entries->empty()) return std::nullopt;
    hosts = *entries;
    for (plist::Value& entry : *hosts)
      if (plist::Dictionary* slot = entry.asDict()) slot->set("IsCurrentHost", false);
  }
  storeHosts(*hosts);
  return hosts;
}

void QB1815FeatureImplementation::setHostNameFromComputerName(const std::optional<plist::Array>& hosts) {
  corv::trace(kTag, 3, "[QB1815FeatureImplementation _setHostNameFromComputerName]");
  if (!feature()) {
    corv::trace(kTag, 2, "[QB1815FeatureImplementation::_setHostNameFromComputerName] - no 0x1815 feature available.");
    return;
  }
  short index = 0;
  if (!feature()->GetFeatureInfos(nullptr, nullptr, &index)) {
    corv::trace(kTag, 0, "-- unable to retrieve current host index");
    return;
  }
  if (!hosts) {
    corv::trace(kTag, 0, "-- no host info settings were retrieved.");
    return;
  }
  if (index < 0 || static_cast<std::size_t>(index) >= hosts->size()) {
    corv::trace(kTag, 0, "-- current host index: %d out of bounds!", index);
    return;
  }
  const std::string computer = featureDevice().featureServices().computerName();
  if (computer.empty()) {
    corv::trace(kTag, 0, "-- could not retrieve computer name!");
    return;
  }
  const auto at = static_cast<std::size_t>(index);
  const plist::Dictionary* slot = (*hosts)[at].asDict();
  const std::string hostName = slot ? slot->getString("Name") : std::string();
  if (computer == hostName) {
    corv::trace(kTag, 3, "-- current computer name: \"%s\" matches current host name: \"%s\" at index %d.",
                computer.c_str(), hostName.c_str(), index);
    return;
  }
  corv::trace(kTag, 3, "-- current computer name: \"%s\" does not match current host name: \"%s\" at index %d. Setting it.",
              computer.c_str(), hostName.c_str(), index);
  if (hostsInfo_) hostsInfo_->setNameForHostAtIndex(computer, index);
  plist::Array renamed = *hosts;
  if (plist::Dictionary* entry = renamed[at].asDict()) entry->set("Name", computer);
  storeHosts(renamed);
}

std::string QB1815FeatureImplementation::compliantHostName(const std::string& name) {
  std::string compliant;
  for (unsigned char c : name) {
    if (c == ' ')
      compliant += '-';
    else if (c >= 0x80 || std::isalnum(c) || c == '-')
      compliant += static_cast<char>(c);
  }
  return compliant;
}

bool QB1815FeatureImplementation::hasHostNameOutCurrentHostIndex(const std::string& name, std::int32_t* index) const {
  FeatureDeviceServices& device = featureDevice();
  const auto stored = device.settingsStore().accessSettingsByDevicePidUnitId(device.modelId(), device.unitId());
  const plist::Value* list = stored ? stored->get(kDaemonKeyHostsInfo) : nullptr;
  const plist::Array* entries = list ? list->asArray() : nullptr;
  if (!entries) return false;
  for (std::size_t i = 0; i < entries->size(); ++i) {
    const plist::Dictionary* slot = (*entries)[i].asDict();
    if (!slot || !slot->contains("Name")) continue;
    if (lowercase(compliantHostName(slot->getString("Name"))) != lowercase(name)) continue;
    if (index) *index = static_cast<std::int32_t>(i);
    return true;
  }
  return false;
}
