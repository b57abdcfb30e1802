#pragma once
// The record of one device as the settings window lists it: identity, address, bus,
// name, type, connection state and battery reading, and the newer settings product's flags.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Mac/Common/DeviceInfo/QBBatteryState.h"

enum QBConnState : std::int32_t {
  kQBConnStateUnknown = 0,
  kQBConnStateConnected = 1,
  kQBConnStateDisconnected = 2,
  kQBConnStateUnpaired = 3,
};

struct QBDeviceModel {
  std::uint32_t productId = 0;
  std::uint32_t unitId = 0;
  std::uint32_t extendedModelId = 0;
  std::int32_t deviceType = 255;
  std::optional<std::string> deviceName;
  std::optional<std::string> deviceAddress;
  std::optional<std::string> versionString;
  std::optional<std::string> deviceSerialNumber;
  std::int32_t connectionState = kQBConnStateUnknown;
  double actionTime = 0;  // seconds since 1970 of the last connection or charging change
  std::shared_ptr<QBBatteryState> batteryState;
  std::int32_t busType = 0;  // 1 Bluetooth, 2 Tavrin, 3 USB, 4 Tavrin-ready, 5 Kestrin
  std::uint64_t deviceCapabilities = 0;
  bool velmoraSupport = false;
  bool velmoraConnected = false;

  // "Bluetooth", "Tavrin", "USB" for 1, 2, 3; empty for any other.
  static std::string stringForBusType(std::int32_t busType);
  // "BLUE", "TVRN", "USB!" for 1, 2, 3; "????" for any other.
  static std::string fourCCForBusType(std::int32_t busType);
  // "QBConnStateUnknown" ... "QBConnStateUnpaired"; none for any other value.
  static std::optional<std::string> connectionStateString(std::int32_t state);
  // "QBDeviceTypeKeyboard" ... "QBDeviceTypeReceiver", "QBDeviceTypeUnknown" for 8 and 255.
  static std::optional<std::string> deviceTypeString(std::int32_t type);
};
