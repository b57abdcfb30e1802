/*
 * Turns the numeric codes of a device record into text from constant tables, without needing a
 * record. Bus codes are searched for by value, while connection states and device types are used
 * as indexes, so the order of those two tables must follow the numbering.
 */
#include "Mac/Common/DeviceInfo/QBDeviceModel.h"

#include <iterator>

namespace {
const char* const kConnectionStates[] = {"QBConnStateUnknown", "QBConnStateConnected", "QBConnStateDisconnected",
                                         "QBConnStateUnpaired"};
const char* const kDeviceTypes[] = {"QBDeviceTypeKeyboard",  "QBDeviceTypeRemoteCtrl", "QBDeviceTypeNumpad",
                                    "QBDeviceTypeMouse",     "QBDeviceTypeTouchpad",   "QBDeviceTypeTrackball",
                                    "QBDeviceTypePresenter", "QBDeviceTypeReceiver",   "QBDeviceTypeUnknown"};
struct BusName {
  std::int32_t busType;
  const char* text;
  const char* fourCC;
};
// Bus codes 4 and 5 have no row here, so both bus lookups give their fallback for them.
constexpr BusName kBusNames[] = {{1, "Bluetooth", "BLUE"}, {2, "Tavrin", "TVRN"}, {3, "USB", "USB!"}};
}  // namespace

std::string QBDeviceModel::stringForBusType(std::int32_t busType) {
  for (const auto& bus : kBusNames)
    if (bus.busType == busType) return bus.text;
  return {};
}

std::string QBDeviceModel::fourCCForBusType(std::int32_t busType) {
  for (const auto& bus : kBusNames)
    if (bus.busType == busType) return bus.fourCC;
  return "????";
}

std::optional<std::string> QBDeviceModel::connectionStateString(std::int32_t state) {
  if (state < 0 || state >= static_cast<std::int32_t>(std::size(kConnectionStates))) return std::nullopt;
  return kConnectionStates[state];
}

std::optional<std::string> QBDeviceModel::deviceTypeString(std::int32_t type) {
  // 255 is the type a record starts with; it must be mapped before the range check, which would
  // reject it.
  if (type == 255) return kDeviceTypes[8];
  if (type < 0 || type >= static_cast<std::int32_t>(std::size(kDeviceTypes))) return std::nullopt;
  return kDeviceTypes[type];
}
