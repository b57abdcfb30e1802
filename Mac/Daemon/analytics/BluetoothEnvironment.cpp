/*
 * Builds the environment report as nested property-list dictionaries, drawing its facts through
 * the callbacks in Sources, so the same code runs over the live system or over fakes.
 * reportDictionary joins four sections, and the Bluetooth one wraps a single radio dictionary,
 * where nearly all the decisions are made. There the adapter is read first, because its presence
 * decides whether devices are asked for and its object path gives the index for the controller
 * query. The class keeps no results between calls.
 */
#include "Mac/Daemon/analytics/BluetoothEnvironment.h"

#include <cstdio>
#include <utility>

#include "Mac/Common/FoundationAdditions/NSDate+additions.h"
#include "Mac/Common/OtherAdditions/SystemQueries.h"
#include "Mac/Common/OtherAdditions/SystemVersionUtil.h"
#include "Mac/Daemon/analytics/mac_helpers.h"

namespace {

// The Bluetooth release each HCI and LMP version number stands for.
constexpr const char* kVersionNames[] = {"1.0b",     "1.1", "1.2", "2.0 + EDR", "2.1 + EDR", "3.0 + HS", "4.0",
                                         "4.1",      "4.2", "5.0", "5.1",       "5.2",       "5.3"};

// The format must take exactly one unsigned. With "0x%04X" a 16-bit id fills six characters (0x46D
// gives "0x046D"), and snprintf would cut a longer text at the buffer's end.
std::string hex(unsigned value, const char* format) {
  char text[16];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The controller index of an adapter path ("/org/bluez/hci1" gives 1).
std::optional<std::uint16_t> controllerIndex(const std::string& path) {
  const auto at = path.rfind("/hci");
  // A path that ends in "/hci" has no digits to read and gives no index, rather than 0.
  if (at == std::string::npos || at + 4 >= path.size()) return std::nullopt;
  unsigned index = 0;
  for (std::size_t i = at + 4; i < path.size(); ++i) {
    // The bound is tested before a digit is added: index is then at most 4095, so the result is at
    // most 40959 and fits 16 bits. "hci40960" is refused at its last digit, when index is already
    // 4096.
    if (path[i] < '0' || path[i] > '9' || index > 0xFFF) return std::nullopt;
    index = index * 10 + static_cast<unsigned>(path[i] - '0');
  }
  return static_cast<std::uint16_t>(index);
}

}  // namespace

// The sources keep a reference to `pairedDevices`, which must outlive them; `log` may be empty.
BluetoothEnvironment::Sources BluetoothEnvironment::Sources::system(bluetooth::PairedDevices& pairedDevices,
                                                                    std::string bundleVersion,
                                                                    std::uint16_t makerVendorId,
                                                                    std::function<void(const std::string&)> log) {
  Sources sources;
  sources.pairedDevices = [&pairedDevices] { return pairedDevices.pairedDevices(); };
  sources.adapter = [log = std::move(log)] {
    std::string error;
    std::optional<bluetooth::AdapterState> adapter = bluetooth::readBluezAdapter({}, &error);
    // A missing adapter without an error text is passed on silently; only a query that left an
    // error is logged.
    if (!error.empty() && log) log("Bluetooth Report: BlueZ cannot be asked: " + error);
    return adapter;
  };
  sources.controller = [](std::uint16_t index) { return bluetooth::readControllerInformation(index); };
  sources.firmwareIdentity = [](const std::string& field) { return corv::firmwareIdentity(field); };
  // The version helper is made once, when the sources are built, and lives inside the callback.
  sources.operatingSystemVersion = [system = SystemVersionUtil()] {
    const OperatingSystemVersion v = system.operatingSystemVersion();
    return std::to_string(v.majorVersion) + "." + std::to_string(v.minorVersion) + "." +
           std::to_string(v.patchVersion);
  };
  sources.now = [] { return std::chrono::system_clock::now(); };
  sources.bundleVersion = std::move(bundleVersion);
  sources.makerVendorId = makerVendorId;
  return sources;
}

BluetoothEnvironment::BluetoothEnvironment(Sources sources) : sources_(std::move(sources)) {}

std::string BluetoothEnvironment::bluetoothVersionStringRevision(int version, std::optional<int> revision) {
  // The table is indexed from 0, so 9 gives "5.0" and 12, the last entry, "5.3"; 13 and negative
  // numbers fall to "Unknown".
  const char* name = version >= 0 && static_cast<std::size_t>(version) < std::size(kVersionNames)
                         ? kVersionNames[version]
                         : "Unknown";
  std::string text = std::to_string(version);
  if (revision) text += "." + std::to_string(*revision);
  return text + " (Bluetooth v" + name + ")";
}

plist::Dictionary BluetoothEnvironment::reportDictionary() const {
  return plist::Dictionary{{"App_Info", appInfoDictionary()},
                           {"Operating_System", operatingSystemDictionary()},
                           {"Hardware", hardwareDictionary()},
                           {"Bluetooth", bluetoothDictionary()}};
}

plist::Dictionary BluetoothEnvironment::appInfoDictionary() const {
  return plist::Dictionary{{"DateTime", additions::iso8601String(sources_.now())},
                           {"Version", sources_.bundleVersion}};
}

plist::Dictionary BluetoothEnvironment::operatingSystemDictionary() const {
  return plist::Dictionary{{"Type", "Linux"}, {"Version", sources_.operatingSystemVersion()}};
}

// May come back empty, yet reportDictionary still sets "Hardware" to it.
plist::Dictionary BluetoothEnvironment::hardwareDictionary() const {
  plist::Dictionary hardware;
  if (auto vendor = sources_.firmwareIdentity("sys_vendor")) hardware.set("System_Manufacturer", *vendor);
  if (auto model = sources_.firmwareIdentity("product_name")) hardware.set("System_Model_ID", *model);
  return hardware;
}

plist::Dictionary BluetoothEnvironment::bluetoothDictionary() const {
  return plist::Dictionary{{"Radio", plist::Value::array({bluetoothRadioDictionary()})}};
}

plist::Dictionary BluetoothEnvironment::bluetoothRadioDictionary() const {
  plist::Dictionary radio{{"Name", "Radio"}};
  const std::optional<bluetooth::AdapterState> adapter = sources_.adapter();
  plist::Array classic, lowEnergy;
  // Decided once here, so the loop below simply runs over nothing when there is no adapter.
  const std::vector<bluetooth::PairedDevice> devices =
      adapter ? sources_.pairedDevices() : std::vector<bluetooth::PairedDevice>{};
  for (const bluetooth::PairedDevice& device : devices) {
    // Devices without ids cannot be attributed to a maker and are skipped; of the ids only the
    // vendor number is compared.
    if (!device.ids || device.ids->vendorId != sources_.makerVendorId) continue;
    plist::Dictionary entry{{"Device_Name", device.name},
                            {"Vendor_ID", hex(device.ids->vendorId, "0x%04X")},
                            {"Product_ID", hex(device.ids->productId, "0x%04X")}};
    (device.lowEnergy ? lowEnergy : classic).push_back(std::move(entry));
  }
  // An empty list leaves its key out, so a reader must not expect either key.
  if (!classic.empty()) radio.set("Classic_Devices", std::move(classic));
  if (!lowEnergy.empty()) radio.set("LE_Devices", std::move(lowEnergy));

  // Stays empty without an adapter, with a path that yields no index, or when the source has no
  // answer; the manufacturer and HCI version keys are then left out.
  std::optional<bluetooth::ControllerInformation> controller;
  if (adapter)
    if (auto index = controllerIndex(adapter->path)) controller = sources_.controller(*index);
  if (controller) {
    const std::string name = mac_helpers::getBluetoothManufacturer(controller->manufacturer);
    // The trailing space is part of the reported value, as in "Intel Corp. ".
    if (!name.empty()) radio.set("Bluetooth_Manufacturer", name + " ");
  }
  // The controller's own USB ids are not known to BlueZ.
  radio.set("Vendor_ID", "0x0");
  radio.set("Product_ID", "0x0");
  // No revision is passed, so the text has no dot: HCI version 9 gives "9 (Bluetooth v5.0)".
  if (controller) radio.set("Bluetooth_HCI_Version", bluetoothVersionStringRevision(controller->hciVersion, std::nullopt));
  // An adapter that is switched off reports false here; absent keys mean there was no adapter.
  if (adapter) {
    radio.set("Bluetooth_Powered_ON", adapter->powered);
    radio.set("Bluetooth_Discoverable", adapter->discoverable);
  }
  radio.set("Apple_Bluetooth_Software_Version", "Unknown");
  return radio;
}
