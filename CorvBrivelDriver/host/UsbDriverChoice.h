#pragma once
// Which driver a USB hidraw node of the maker gets: the Tavrin receiver's or one of the
// corded mice's, by product id as the host's settings give them (the drivers' matching
// belongs to the package: its unit passes "--usb-driver NAME:PID" per product).

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "CorvBrivelDriver/host/HidNode.h"

namespace driverhost {

enum class UsbDriver { TavrinReceiver, LegacyMouseC, LegacyMouseD, LegacyTrackballA };

struct UsbDriverRow {
  uint16_t productId = 0;
  UsbDriver driver = UsbDriver::TavrinReceiver;
};

// The class name of each driver, as the settings name it.
std::string_view usbDriverName(UsbDriver driver);
// "NAME:PID" (PID in hex, with or without 0x); nullopt for an unknown name or a bad id.
std::optional<UsbDriverRow> parseUsbDriverSetting(std::string_view setting);

// The row that drives `node`, or nullopt (another bus or vendor, a product not in the table,
// a clone).
std::optional<UsbDriverRow> chooseUsbDriver(const HidNode& node, uint16_t vendorId,
                                            const std::vector<UsbDriverRow>& table);

}  // namespace driverhost
