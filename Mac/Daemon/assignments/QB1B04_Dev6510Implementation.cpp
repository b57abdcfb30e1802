// The multi-platform keyboard with home, menu, back, search and insert keys.

#include "Mac/Daemon/assignments/ControlRows.h"
#include "Mac/Daemon/assignments/PerDeviceClassEntries.h"
#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"

namespace assignments {
namespace {

using namespace rows;

constexpr const char* kFKeys = "FKeyAssignmentList6B33B";

const DeviceDefaultsTable& dev6510Defaults() {
  static const DeviceDefaultsTable table{
      .controls = withRows(multiPlatformKeys(kFKeys),
                           {
                               fixed(0xbe, 154),
                               fnKey(),
                           }),
  };
  return table;
}

const PerDeviceClassRow& dev6510Class() {
  static const PerDeviceClassRow row =
      keyboardClass("QB1B04_Dev6510Implementation", 0x6510, 0x6B33B, dev6510Defaults());
  return row;
}

}  // namespace

bool enterQB1B04_Dev6510Classes(PerDeviceClasses& classes) { return classes.add(dev6510Class()); }

}  // namespace assignments
