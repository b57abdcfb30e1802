#pragma once
// The description of the computer's Bluetooth radio and of the maker's Bluetooth devices
// known to it, for the Bluetooth environment report: "App_Info", "Operating_System",
// "Hardware" and "Bluetooth" with one radio. On Linux the radio comes from BlueZ (the
// adapter's Powered and Discoverable, the paired devices with their Device ID and bearer)
// and from the kernel's management interface (HCI version, manufacturer); the hardware
// from the firmware's DMI identity. What a source lacks leaves its key out; without an
// adapter no devices are asked for (BlueZ lists devices under their adapter).

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/bluetooth/BluezAdapter.h"
#include "Platform/bluetooth/ControllerInformation.h"
#include "Platform/bluetooth/PairedDevices.h"
#include "Platform/plist/Value.h"

class BluetoothEnvironment {
 public:
  struct Sources {
    std::function<std::vector<bluetooth::PairedDevice>()> pairedDevices;
    std::function<std::optional<bluetooth::AdapterState>()> adapter;
    // Of the controller with this index (the adapter's hciN).
    std::function<std::optional<bluetooth::ControllerInformation>(std::uint16_t index)> controller;
    // A field of the firmware's identity ("sys_vendor", "product_name").
    std::function<std::optional<std::string>(const std::string& field)> firmwareIdentity;
    std::function<std::string()> operatingSystemVersion;  // "major.minor.patch"
    std::function<std::chrono::system_clock::time_point()> now;
    std::string bundleVersion;
    std::uint16_t makerVendorId = 0;
    // The system's sources: BlueZ on the system bus, the management socket, /sys, os-release;
    // why BlueZ could not be asked goes to `log`.
    static Sources system(bluetooth::PairedDevices& pairedDevices, std::string bundleVersion,
                          std::uint16_t makerVendorId, std::function<void(const std::string&)> log);
  };

  explicit BluetoothEnvironment(Sources sources);

  plist::Dictionary reportDictionary() const;
  plist::Dictionary appInfoDictionary() const;
  plist::Dictionary operatingSystemDictionary() const;
  plist::Dictionary hardwareDictionary() const;
  plist::Dictionary bluetoothDictionary() const;
  plist::Dictionary bluetoothRadioDictionary() const;

  // "%d.%d (Bluetooth v%s)" of a version and its revision, or "%d (Bluetooth v%s)" when
  // the revision is not known; the name is "Unknown" for numbers outside the table.
  static std::string bluetoothVersionStringRevision(int version, std::optional<int> revision);

 private:
  Sources sources_;
};
