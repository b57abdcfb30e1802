#pragma once
// What the device object reads of its feature implementations to answer identity
// questions. The implementations in this folder realise these; the device object finds
// them by feature id and asks through these interfaces only.

#include <cstdint>
#include <optional>
#include <string>

// Firmware information (feature 0x0003): model ids, unit id, serial number, version.
class QBFirmwareIdentity {
 public:
  virtual ~QBFirmwareIdentity() = default;
  virtual std::uint32_t modelId() const = 0;
  virtual std::uint32_t extendedModelId() const = 0;
  virtual std::uint32_t unitId() const = 0;
  virtual std::string deviceSerialNumber() const = 0;
  // "%02d.%02d.%04d" of the main application firmware; none when it cannot be read.
  virtual std::optional<std::string> getFwVersionString() = 0;
  // The firmware's transport field; none when it cannot be read.
  virtual std::optional<std::uint32_t> transportField() = 0;
  // The bus code of the update check (3: Bluetooth Low Energy).
  virtual int transport() = 0;
};

// Device name and type (feature 0x0005).
class QBDeviceTypeSource {
 public:
  virtual ~QBDeviceTypeSource() = default;
  virtual int deviceType() const = 0;
};

// Host change (feature 0x1814).
class QBHostIndexSource {
 public:
  virtual ~QBHostIndexSource() = default;
  virtual int currentHostIndex() const = 0;
  virtual int pairedHostIndex() const = 0;
};

// Lock keys (feature 0x4220).
class QBCapsLockSource {
 public:
  virtual ~QBCapsLockSource() = default;
  virtual bool capsLockState() const = 0;
};

// Pointer speed (features 0x2205 and 0x2201): a speed setting (percent) in the device's
// own unit.
class QBPointerSpeedConversion {
 public:
  virtual ~QBPointerSpeedConversion() = default;
  virtual std::uint16_t convertedSpeed(std::int32_t speed) = 0;
};
