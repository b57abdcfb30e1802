#include "ulsclient/DeviceData.h"

#include <cstdio>

#include "CrossPlatform/vurov/Source/CVurov.h"
#include "CrossPlatform/vurov/Source/Device.h"
#include "CrossPlatform/vurov/Source/Feature0000Root.h"
#include "CrossPlatform/vurov/Source/Feature0001FeatureSet.h"
#include "CrossPlatform/vurov/Source/Feature0003FirmwareInfo.h"
#include "CrossPlatform/vurov/Source/Feature0005DeviceNameType.h"
#include "CrossPlatform/vurov/Source/Feature1000BatteryUnifiedLeveStatus.h"
#include "CrossPlatform/vurov/Source/TypedFeatureLookup.h"
#include "ulsclient/features/Feature0007DeviceFriendlyName.h"
#include "ulsclient/features/Feature1F1FFirmwareProperties.h"

namespace uls {
namespace {

using nlohmann::json;

void addNameAndType(vurov::Device& device, json& entry) {
  auto feature = vurov::feature<vurov::IFeature0005DeviceNameType>(device);
  if (!feature) return;
  std::string name;
  feature->GetDeviceName(&name);
  entry["devname"] = name;
  vurov::Byte type = 0;
  feature->GetDeviceType(&type);
  // A type code the table does not know gives no type name.
  if (type < devtypename.size()) entry["devtype"] = devtypename[type];
}

void addBattery(vurov::Device& device, json& entry) {
  auto feature = vurov::feature<vurov::IFeature1000BatteryUnifiedLevelStatus>(device);
  if (!feature) return;
  short level = 0;
  if (feature->GetBatteryLevelStatus(&level, nullptr, nullptr)) entry["battery"] = level;
}

void addFirmware(vurov::Device& device, json& entry) {
  auto feature = vurov::feature<vurov::IFeature0003FirmwareInfo>(device);
  if (!feature) return;
  uint32_t count = 0, unitId = 0, transport = 0, pid1 = 0, pid2 = 0, pid3 = 0, extid = 0;
  feature->GetEntityCount(&count, &unitId, &transport, &pid1, &pid2, &pid3, &extid, vurov::Cached::Yes);
  entry["transport"] = transport;
  entry["pid1"] = to_hex(pid1);
  entry["pid2"] = to_hex(pid2);
  entry["pid3"] = to_hex(pid3);
  entry["extid"] = extid;
  json firmware = json::array();
  for (uint32_t entity = 0; entity < count; ++entity) {
    int type = 0;
    uint32_t rdnf = 0;
    std::string prefix, version, build;
    feature->GetFwInfo(static_cast<int>(entity), &type, &prefix, &version, &build, &rdnf, nullptr,
                       vurov::Cached::Yes);
    firmware.push_back({{"type", type}, {"prefix", prefix}, {"version", version}, {"build", build}, {"rdnf", rdnf}});
  }
  entry["fws"] = std::move(firmware);
}

json deviceEntry(vurov::IDevice& listed) {
  json entry = json::object();
  auto* device = dynamic_cast<vurov::Device*>(&listed);
  entry["name"] = device ? device->name() : std::string();
  entry["bustype"] = static_cast<unsigned>(device ? device->bus_type() : vurov::BusType::Unknown);
  entry["busport"] = device ? device->bus_port() : 0u;
  const bool connected = device && device->connected();
  entry["connected"] = connected;
  entry["pid1"] = to_hex(listed.pid());
  if (connected) {
    addNameAndType(*device, entry);
    addBattery(*device, entry);
    addFirmware(*device, entry);
  }
  return entry;
}

}  // namespace

std::string to_hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", value);
  return text;
}

void getVurovData(json& data, vurov::CVurov& facade) {
  for (vurov::ConfigItem item : {vurov::ConfigItem::Usb, vurov::ConfigItem::Tavrin, vurov::ConfigItem::Bluetooth})
    facade.config_set(item, true);
  const auto devices = facade.devices();
  json list = json::array();
  for (const auto& device : devices)
    if (device) list.push_back(deviceEntry(*device));
  data["corv"]["a"] = std::move(list);
}

}  // namespace uls
