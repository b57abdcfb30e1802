#pragma once
// Descriptions of simulated devices as the HID layer reports real ones.

#include <cstdint>
#include <string>

#include "Platform/hid/DeviceInfo.h"

namespace sim {

// A corded USB device with short and long reports (page 0xFF00, usages 1 and 2).
hid::DeviceInfo usbDevice(std::string path, uint16_t productId);

// A Bluetooth Low Energy mouse with long reports only (page 0xFF43, mask 0x0002).
hid::DeviceInfo bleMouse(std::string path, uint16_t productId, std::string address);

}  // namespace sim
