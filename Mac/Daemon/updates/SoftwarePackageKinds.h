#pragma once
// The kinds of package the update client asks the updater for. Each is the common
// description with its kind's row of values; a few take the values their names or
// versions are made of.

#include <cstdint>
#include <filesystem>
#include <string>

#include "Mac/Daemon/updates/CCorvMgrPackagePackageDescription.h"
#include "Mac/Daemon/updates/PendingUpdateRecord.h"

namespace Corvane::KDeviceMgr::KUpdater::Package {

class CCorvMgrFirstRunPackageDescription : public CCorvMgrPackagePackageDescription {
 public:
  CCorvMgrFirstRunPackageDescription();
};

// "<product id, four hexadecimal digits at least>_fw_bt_<bus type>", the firmware version.
class CKDeviceFirmwarePackageDescription : public CCorvMgrPackagePackageDescription {
 public:
  CKDeviceFirmwarePackageDescription(std::uint64_t productId, std::string firmwareVersion, std::uint16_t busType);
};

// "<product id, four hexadecimal digits at least>_video".
class CKDeviceVideoPackageDescription : public CCorvMgrPackagePackageDescription {
 public:
  explicit CKDeviceVideoPackageDescription(std::uint64_t productId);
};

// "<product id in hexadecimal>_image".
class CKDeviceImagePackageDescription : public CCorvMgrPackagePackageDescription {
 public:
  explicit CKDeviceImagePackageDescription(std::uint64_t productId);
};

class CKDeviceGreltPackageDescription : public CCorvMgrPackagePackageDescription {
 public:
  CKDeviceGreltPackageDescription();
};

// A device the suite does not know: no product name. The second value is not kept.
class CUnknownDevicePackageDescription : public CCorvMgrPackagePackageDescription {
 public:
  CUnknownDevicePackageDescription(std::uint16_t productId, std::uint16_t);
};

// The device data; its version is the "version" string of DeviceData/Ambrel.plist, "0.0"
// without one.
class CAmbrelPackageDescription : public CCorvMgrPackagePackageDescription {
 public:
  CAmbrelPackageDescription();
  explicit CAmbrelPackageDescription(const std::filesystem::path& ambrelFile);
};

class CNewSoftwareSettingsPackageDescription : public CCorvMgrPackagePackageDescription {
 public:
  CNewSoftwareSettingsPackageDescription();
};

class CCorvVelmoraPackagePackageDescription : public CCorvMgrPackagePackageDescription {
 public:
  CCorvVelmoraPackagePackageDescription();
};

class CNewNonBrivelDevicesPackageDescription : public CCorvMgrPackagePackageDescription {
 public:
  CNewNonBrivelDevicesPackageDescription();
};

class CConfigDrivenDataPackageDescription : public CCorvMgrPackagePackageDescription {
 public:
  CConfigDrivenDataPackageDescription();
};

class CConfigDrivenImagePackageDescription : public CCorvMgrPackagePackageDescription {
 public:
  explicit CConfigDrivenImagePackageDescription(std::string productName);
};

// A pending update as its record keeps it: identity, path, result-code sets and rank.
class CPendingPackageDescription : public CCorvMgrPackagePackageDescription {
 public:
  explicit CPendingPackageDescription(Records::PendingUpdates::tagOfRecord record);

  std::string GetProductExtension() const override { return record_.extension; }
  std::string GetTargetDirectory() const override { return record_.path; }
  std::string GetSuccessResultCodeSet() const override { return record_.success; }
  std::string GetCancelResultCodeSet() const override { return record_.cancel; }
  std::string GetFailureResultCodeSet() const override { return record_.failure; }
  std::int32_t GetPackageRank() const override { return record_.rank; }
  const Records::PendingUpdates::tagOfRecord& GetRecord() const { return record_; }

 private:
  Records::PendingUpdates::tagOfRecord record_;
};

}  // namespace Corvane::KDeviceMgr::KUpdater::Package
