/*
 * Gives each package kind a constant row of values and builds its description by handing that row
 * to the common base constructor. Where a row holds nullptr, the matching constructor supplies the
 * value: formatted from a product id, read from a property list, or passed in by the caller. A
 * pending update takes its name and version from its record and keeps the record for the getters
 * it overrides.
 */
#include "Mac/Daemon/updates/SoftwarePackageKinds.h"

#include <cstdio>

#include "Mac/Common/OtherAdditions/PathUtils.h"
#include "Platform/plist/File.h"

namespace Corvane::KDeviceMgr::KUpdater::Package {

namespace {

using enum SoftwareId;

// id, product name, product version, extension, rank, automatic-update policy, success,
// cancel and failure result-code sets; nullptr: the instance's own.
constexpr PackageKind kFirstRun = {CorvMgr, "firstrun", kApplicationVersion, "zip", 0, 0, "0", "", ">0"};
// Lists single codes where most rows use ">0" for failure: 0 is success, 2 is cancel and 1 is
// failure. It is also the one row with rank -1.
constexpr PackageKind kFirmware = {DeviceFirmware, nullptr, nullptr, "zip", -1, 0, "0", "2", "1"};
constexpr PackageKind kVideo = {DeviceVideo, nullptr, kApplicationVersion, "zip", 0, 1, "0", "", ">0"};
constexpr PackageKind kImage = {DeviceImage, nullptr, kApplicationVersion, "zip", 0, 1, "0", "", ">0"};
constexpr PackageKind kGrelt = {Grelt, "Grelt", kApplicationVersion, "zip", 0, 0, "0", "", ">0"};
// The name is "" and not nullptr, so the row itself settles it as empty. With nullptr the name
// would be left to the instance, and the constructor passes none.
constexpr PackageKind kUnknownDevice = {UnknownDevice, "", kApplicationVersion, "zip", 0, 0, "0", "", ">0"};
constexpr PackageKind kAmbrel = {Ambrel, "Ambrel", nullptr, "zip", 0, 1, "0", "", ">0"};
constexpr PackageKind kNewSoftwareSettings = {NewSoftwareSettings, "NewSoftwareSettings", "0.0", "json", 0, 1,
                                              "0",                 "",                    ">0"};
constexpr PackageKind kCorvVelmora = {CorvVelmora, "corvvelmora", "0.0", "zip", 0, 1, "0", "", ">0"};
constexpr PackageKind kNewNonBrivelDevices = {NewNonBrivelDevices, "npidevices", "0.0", "json", 0, 1, "0", "", ">0"};
constexpr PackageKind kConfigDrivenData = {ConfigDrivenData, "configdialogpackage", "0.0", "json", 0, 1,
                                           "0",              "",                    ">0"};
constexpr PackageKind kConfigDrivenImage = {ConfigDrivenImage, nullptr, "0.0", "png", 0, 1, "0", "", ">0"};
// The record answers for the rest.
constexpr PackageKind kPending = {Pending, nullptr, nullptr, "", 0, 0, "", "", ""};

// The format must read an unsigned long long first and may read an int after it; a format without
// the second simply ignores busType. The cast is needed because std::uint64_t is a plain unsigned
// long on some platforms, which %llx does not match. The longest name here has 16 digits,
// "_fw_bt_" and 5 digits, 28 characters, so 64 bytes suffice.
std::string named(const char* format, std::uint64_t productId, int busType = 0) {
  char name[64];
  std::snprintf(name, sizeof name, format, static_cast<unsigned long long>(productId), busType);
  return name;
}

// Each step passes a null on to the next, so an unreadable file, a root that is no dictionary, a
// missing key and a value that is no string all end in "0.0". The text is returned as a copy
// because the pointer refers into `list`, which ends with this call.
std::string ambrelVersion(const std::filesystem::path& file) {
  auto list = plist::readPropertyListFile(file);
  const plist::Dictionary* dictionary = list ? list->asDict() : nullptr;
  const plist::Value* version = dictionary ? dictionary->get("version") : nullptr;
  const std::string* text = version ? version->asString() : nullptr;
  return text ? *text : "0.0";
}

}  // namespace

CCorvMgrFirstRunPackageDescription::CCorvMgrFirstRunPackageDescription()
    : CCorvMgrPackagePackageDescription(kFirstRun, 0) {}

// Product 0x82 on bus type 2 gives "0082_fw_bt_2": %04llx pads short ids to four digits and leaves
// longer ones whole.
CKDeviceFirmwarePackageDescription::CKDeviceFirmwarePackageDescription(std::uint64_t productId,
                                                                       std::string firmwareVersion,
                                                                       std::uint16_t busType)
    : CCorvMgrPackagePackageDescription(kFirmware, productId, named("%04llx_fw_bt_%d", productId, busType),
                                        std::move(firmwareVersion)) {}

CKDeviceVideoPackageDescription::CKDeviceVideoPackageDescription(std::uint64_t productId)
    : CCorvMgrPackagePackageDescription(kVideo, productId, named("%04llx_video", productId)) {}

// Unlike the video name, this one is not padded: product 0x82 gives "82_image" here but
// "0082_video" there.
CKDeviceImagePackageDescription::CKDeviceImagePackageDescription(std::uint64_t productId)
    : CCorvMgrPackagePackageDescription(kImage, productId, named("%llx_image", productId)) {}

CKDeviceGreltPackageDescription::CKDeviceGreltPackageDescription() : CCorvMgrPackagePackageDescription(kGrelt, 0) {}

CUnknownDevicePackageDescription::CUnknownDevicePackageDescription(std::uint16_t productId, std::uint16_t)
    : CCorvMgrPackagePackageDescription(kUnknownDevice, productId) {}

CAmbrelPackageDescription::CAmbrelPackageDescription()
    : CAmbrelPackageDescription(PathUtils::GetDeviceDataFolder() / "Ambrel.plist") {}

// The row leaves the version to the instance, so the file is read once, at construction; a later
// change to it does not reach this object.
CAmbrelPackageDescription::CAmbrelPackageDescription(const std::filesystem::path& ambrelFile)
    : CCorvMgrPackagePackageDescription(kAmbrel, 0, {}, ambrelVersion(ambrelFile)) {}

CNewSoftwareSettingsPackageDescription::CNewSoftwareSettingsPackageDescription()
    : CCorvMgrPackagePackageDescription(kNewSoftwareSettings, 0) {}

CCorvVelmoraPackagePackageDescription::CCorvVelmoraPackagePackageDescription()
    : CCorvMgrPackagePackageDescription(kCorvVelmora, 0) {}

CNewNonBrivelDevicesPackageDescription::CNewNonBrivelDevicesPackageDescription()
    : CCorvMgrPackagePackageDescription(kNewNonBrivelDevices, 0) {}

CConfigDrivenDataPackageDescription::CConfigDrivenDataPackageDescription()
    : CCorvMgrPackagePackageDescription(kConfigDrivenData, 0) {}

CConfigDrivenImagePackageDescription::CConfigDrivenImagePackageDescription(std::string productName)
    : CCorvMgrPackagePackageDescription(kConfigDrivenImage, 0, std::move(productName)) {}

// The base is initialised before record_, so name and version are copied out while the record is
// still whole, and only then is it moved. The overridden getters depend on record_ and so must not
// be used before construction ends.
CPendingPackageDescription::CPendingPackageDescription(Records::PendingUpdates::tagOfRecord record)
    : CCorvMgrPackagePackageDescription(kPending, 0, record.name, record.version), record_(std::move(record)) {}

}  // namespace Corvane::KDeviceMgr::KUpdater::Package
