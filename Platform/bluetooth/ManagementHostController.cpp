/*
 * Asks the kernel about the first controller with two exchanges on one management socket: the
 * index list yields a controller index, and the information request is addressed to that index.
 * Each stage that goes wrong returns at once with its own error text. Having no socket gives
 * kNotAnswered, while a failure after that point gives kFailed.
 */
#include "Platform/bluetooth/ManagementHostController.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "Platform/bluetooth/ManagementSocket.h"
#include "Platform/hid/UniqueFd.h"

namespace bluetooth {

namespace {

// The address bytes are stored lowest first, so they are printed from offset 5 down to 0: 4E 3D 2C
// 1B 0A C4 becomes C4:0A:1B:2C:3D:4E, 17 characters plus the terminator.
std::string addressText(const mgmt::Bytes& info) {
  char text[18];
  std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", info[mgmt::kInfoAddress + 5],
                info[mgmt::kInfoAddress + 4], info[mgmt::kInfoAddress + 3], info[mgmt::kInfoAddress + 2],
                info[mgmt::kInfoAddress + 1], info[mgmt::kInfoAddress]);
  return text;
}

LocalVersionAnswer failed(std::string error) { return {LocalVersionAnswer::Outcome::kFailed, {}, std::move(error)}; }

}  // namespace

int ManagementHostController::openManagementSocket() { return mgmt::openControlSocket(); }

LocalVersionAnswer ManagementHostController::readLocalVersion() {
  const hid::UniqueFd fd(open_());
  if (fd.get() < 0)
    return {LocalVersionAnswer::Outcome::kNotAnswered, {}, std::string("no management socket: ") + std::strerror(errno)};
  std::string error;
  const auto list = mgmt::exchange(fd.get(), mgmt::kReadIndexList, mgmt::kNoIndex, replyTimeoutMs_, &error);
  if (!list) return failed("controller list: " + error);
  if (list->status != 0) return failed("controller list: status " + std::to_string(list->status));
  // The size test must come first because le16 does not check bounds; a count and one index take 4
  // bytes.
  if (list->parameters.size() < mgmt::kIndexes + 2 || mgmt::le16(list->parameters, mgmt::kIndexCount) == 0)
    return failed("no controller");
  const std::uint16_t index = mgmt::le16(list->parameters, mgmt::kIndexes);

  const auto info = mgmt::exchange(fd.get(), mgmt::kReadControllerInfo, index, replyTimeoutMs_, &error);
  if (!info) return failed("controller information: " + error);
  if (info->status != 0) return failed("controller information: status " + std::to_string(info->status));
  const mgmt::Bytes& p = info->parameters;
  // The name field ends at 20 + 249 = 269, which is kInfoShortName, so this check covers the reads
  // below.
  if (p.size() < mgmt::kInfoShortName) return failed("controller information: short answer");
  LocalVersion version;
  version.lmpVersion = p[mgmt::kInfoVersion];
  version.manufacturer = mgmt::le16(p, mgmt::kInfoManufacturer);
  version.address = addressText(p);
  const std::uint32_t current = mgmt::le32(p, mgmt::kInfoCurrentSettings);
  version.powered = (current & mgmt::kSettingPowered) != 0;
  version.lowEnergy = (mgmt::le32(p, mgmt::kInfoSupportedSettings) & mgmt::kSettingLowEnergy) != 0;
  const auto* name = reinterpret_cast<const char*>(p.data() + mgmt::kInfoName);
  // A name that fills its field has no terminator, so the length is capped at 249.
  version.name.assign(name, strnlen(name, mgmt::kInfoNameSize));
  return {LocalVersionAnswer::Outcome::kAnswered, version, {}};
}

}  // namespace bluetooth
