/*
 * Turns an agent's device record into the values the window shows: identity, picture names,
 * battery icon and connection state. An update overwrites these fields in place from the record,
 * asking the page source for pictures and PaneResources for texts. The unplugged update has no
 * record and reuses the capabilities, bus type and model id stored by an earlier update. The
 * static helpers at the end choose texts and icon names from plain numbers.
 */
#include "Mac/PreferencePane/Helpers/PrefDeviceModel.h"

#include <cinttypes>
#include <cstdio>

#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"

namespace prefpane {

namespace {

constexpr const char* kTag = "PrefDeviceModel";

// The bus icons: connected, connected on a dark theme, disconnected.
struct BusIcons {
  std::int64_t busType;
  const char* connected;
  const char* connectedBlack;
  const char* disconnected;
};
// A bus without a dark-theme picture repeats its connected name, so connectedBlack can be used
// without a check.
constexpr BusIcons kBusIcons[] = {
    {2, "tavrin_connected", "tavrin_connected_black", "tavrin_disconnected"},
    {3, "cable_connected", "cable_connected", "cable_disconnected"},
    {4, "tavrin_ready_connected", "tavrin_ready_connected", "tavrin_ready_disconnected"},
    {5, "kestrin_connected", "kestrin_connected", "kestrin_disconnected"},
};
constexpr BusIcons kBluetoothIcons = {1, "bluetooth_connected", "bluetooth_connected_black", "bluetooth_disconnected"};

// Bus type 1 and every type not in the table, including 0 from a record without one, get the
// Bluetooth icons.
const BusIcons& iconsOfBus(std::int64_t busType) {
  for (const BusIcons& icons : kBusIcons)
    if (icons.busType == busType) return icons;
  return kBluetoothIcons;
}

// Ordered from empty to full: getBatteryStatusImageForLevel uses its result 0 to 3 as the index.
constexpr const char* kBatteryIcons[] = {"batteryCritical", "batteryLow", "batteryGood", "batteryFull"};

// A missing resource and one that is not a string both give an empty name.
std::string stringResource(const std::optional<plist::Value>& value) {
  return value && value->isString() ? *value->asString() : std::string();
}

}  // namespace

PrefDeviceModel PrefDeviceModel::createWithAKDevice(const plist::Dictionary& record,
                                                    const DevicePictureSource& pages, const PaneResources& texts) {
  PrefDeviceModel model;
  model.updateWithAKDeviceUiProperties(record, std::nullopt, pages, texts);
  return model;
}

// Refreshes the model from a full record rather than a set of changes: a field the record lacks is
// reset, not kept. The UI properties are the exception.
PrefDeviceModel& PrefDeviceModel::updateWithAKDeviceUiProperties(const plist::Dictionary& record,
                                                                 const std::optional<plist::Dictionary>& uiProperties,
                                                                 const DevicePictureSource& pages,
                                                                 const PaneResources& texts) {
  const std::int64_t connection = record.getInteger("connectionState");
  paneLog(kTag, 3, "update pid 0x%08x unit 0x%08x \"%s\" %s", std::uint32_t(record.getInteger("productId")),
          std::uint32_t(record.getInteger("unitId")), record.getString("deviceName").c_str(),
          stringFromConnectionState(connection).c_str());
  vendorId = kVendorId;
  modelId = static_cast<std::uint32_t>(record.getInteger("productId"));
  unitId = static_cast<std::uint32_t>(record.getInteger("unitId"));
  extendedModelId = static_cast<std::uint32_t>(record.getInteger("extendedModelId"));
  name = record.getString("deviceName");
  deviceType = static_cast<std::int32_t>(record.getInteger("deviceType"));
  delayedRemovalRequired = false;
  deviceCapabilities = static_cast<std::uint64_t>(record.getInteger("deviceCapabilities"));
  deviceSerialNumber = record.getString("deviceSerialNumber");
  velmoraSupport = record.getBool("isVelmoraSupport");

  // A device the successor product serves but that is not connected to it takes its
  // pictures from the page of its product id alone.
  const bool byIdAlone = velmoraSupport && !record.getBool("isVelmoraConnected");
  auto resource = [&](const char* key) {
    return byIdAlone ? pages.resourceWithKeyForPidForExtendedModelId(key, modelId, extendedModelId)
                     : pages.resourceWithKeyForPidForExtendedModelIdWithDeviceType(key, modelId, extendedModelId,
                                                                                   deviceType);
  };
  imageName = stringResource(resource(QBUIDeviceMainImageNameKey));
  secondaryImageName = stringResource(resource(QBUIDeviceSecondaryImageNameKey));
  selectorImageName = stringResource(resource(QBUIDeviceSelectorImageNameKey));
  // Unlike the names above, the scaling is asked for with extended model id 0, so it does not
  // depend on the device's variant.
  const auto scaling = byIdAlone ? pages.resourceWithKeyForPidForExtendedModelId(QBUIDeviceSelectorImageScalingKey,
                                                                                 modelId, 0)
                                 : pages.resourceWithKeyForPidForExtendedModelIdWithDeviceType(
                                       QBUIDeviceSelectorImageScalingKey, modelId, 0, deviceType);
  // A missing or non-real value leaves the picture at its natural scale, 1.0.
  selectorImageScalingFactor = scaling && scaling->asReal() ? *scaling->asReal() : 1.0;

  // Battery.
  const plist::Dictionary* battery = record.getDict("batteryState");
  // -2 marks a level that was not reported; together with zero limits it means the device has no
  // battery state.
  std::int64_t level = battery ? battery->getInteger("level", -2) : -2;
  std::int64_t minLevel = battery ? battery->getInteger("minLevel", 0) : 0;
  std::int64_t maxLevel = battery ? battery->getInteger("numberOfLevels", 0) : 0;
  const bool charging = battery && battery->getBool("charging");
  // A connected device reporting the range 1 to 2 is moved to a four-step scale. Level 1 becomes 2
  // and shows "batteryGood"; any other level becomes 0 and shows "batteryCritical".
  if (minLevel == 1 && maxLevel == 2 && connection == 1) {
    maxLevel = 4;
    level = level == 1 ? 2 : 0;
  }
  batteryAvailable = !(maxLevel == 0 && minLevel == 0 && level == -2);
  batteryImageName = getBatteryStatusImageForLevel(level, minLevel, maxLevel, charging);
  // Only an uncharged all-zero reading gives an empty name. A record without a battery gives
  // "batteryUnknown", so its absence shows in batteryAvailable, not here.
  batteryEmptyImage = batteryImageName.empty();

  powerState = static_cast<std::int32_t>(connection);
  powerStateText = connectionStateText(connection, texts);
  // Stored before the icon is chosen, and kept for updateWithUnpluggedState.
  busType = static_cast<std::int32_t>(record.getInteger("busType"));
  powerStateImageName = connectionStateImage(connection, busType);
  versionStringText = record.getString("versionString");
  // Without new properties the earlier ones stay, so a plain record update does not erase them.
  if (uiProperties) UIProperties = uiProperties;
  return *this;
}

// Call it after an update from a record, since it reads deviceCapabilities and busType from the
// model. Identity and picture names stay as they were, so the device can still be shown.
void PrefDeviceModel::updateWithUnpluggedState(const PaneResources& texts) {
  paneLog(kTag, 3, "updateWithUnpluggedState 0x%08x", modelId);
  // The lowest capability bit decides whether an unplugged device shows the unknown-battery icon
  // or none.
  batteryImageName = (deviceCapabilities & 1) ? "batteryUnknown" : "";
  batteryEmptyImage = false;
  powerState = 0;
  // The text comes from state 2, "Disconnected", although powerState is set to 0, whose text would
  // be "Unknown".
  powerStateText = connectionStateText(2, texts);
  powerStateImageName = iconsOfBus(busType).disconnected;
}

std::string PrefDeviceModel::imageProductName() const {
  char text[32];
  // Model 0xB010 shares the picture of 0xB011, so both give "b011_image". The longest result,
  // eight hex digits and the suffix, fits the buffer easily.
  std::snprintf(text, sizeof text, "%x_image", modelId == 0xB010 ? 0xB011u : modelId);
  return text;
}

// Fixed English names, used for the log line of an update; the text for the window comes from
// connectionStateText.
std::string PrefDeviceModel::stringFromConnectionState(std::int64_t state) {
  switch (state) {
    case 1: return "Connected";
    case 2: return "Disconnected";
    case 3: return "Unpaired";
    default: return "Unknown";
  }
}

std::string PrefDeviceModel::connectionStateText(std::int64_t state, const PaneResources& texts) {
  // State 3 has no text of its own here: it is shown as "Unknown", though the log calls it
  // "Unpaired".
  return texts.XlocalizedStringForKey(state == 1 ? "Connected" : state == 2 ? "Disconnected" : "Unknown");
}

std::string PrefDeviceModel::connectionStateImage(std::int64_t state, std::int64_t bus, bool blackTheme) {
  // State 0 has no icon at all, while any other state except 1 gets the bus's disconnected icon.
  if (state == 0) return {};
  const BusIcons& icons = iconsOfBus(bus);
  if (state != 1) return icons.disconnected;
  return blackTheme ? icons.connectedBlack : icons.connected;
}

std::string PrefDeviceModel::getBatteryStatusImageForLevel(std::int64_t level, std::int64_t minLevel,
                                                           std::int64_t maxLevel, bool charging) {
  // Charging wins over any level, even a missing or all-zero one.
  if (charging) return "batteryCharging";
  if (minLevel == 0 && level == 0 && maxLevel == 0) return {};
  std::int64_t index = level;
  // With a maximum of 15, levels 0 to 3 are already icon indexes. Scaling would spoil them: 3 * 4
  // / 15 is 0, which would show a full battery as critical.
  if (!(level >= 0 && level <= 3 && maxLevel == 15)) {
    // Scales to quarters with integer division: 50 of 100 gives 2, "batteryGood", and 20 of 100
    // gives 0, "batteryCritical". Below a maximum of 5 the level itself is the index.
    if (level >= 1 && maxLevel >= 5) index = (level * 4) / maxLevel;
    // A full battery scales to 4, as in 100 * 4 / 100, one past the last icon, so it is held at 3.
    if (index > 3) index = 3;
  }
  // Negative levels, such as the -2 default, pass the scaling unchanged and must be caught before
  // the array is indexed.
  if (index < 0) return "batteryUnknown";
  return kBatteryIcons[index];
}

}  // namespace prefpane
