// The keyboard whose top row carries desktop, app-switch, back, search, media and volume
// keys.

#include "Mac/Daemon/assignments/ControlRows.h"
#include "Mac/Daemon/assignments/PerDeviceClassEntries.h"
#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"

namespace assignments {
namespace {

using namespace rows;

constexpr const char* kFKeys = "6b35a_FKeyAssignmentList";

const DeviceDefaultsTable& dev6523Defaults() {
  static const DeviceDefaultsTable table{
      .controls = rowsOf({
          {
              key(0xfe, "ShowDesktop", 67, kFKeys),
              key(0xe0, "MultiPlatformAppSwitch", 150, kFKeys),
              key(0xbd, "MultiPlatformBack", 153, kFKeys),
              key(0xd4, "MultiPlatformSearch", 177, kFKeys),
          },
          mediaKeys(kFKeys),
          {fnKey()},
      }),
  };
  return table;
}

const PerDeviceClassRow& dev6523Class() {
  static const PerDeviceClassRow row =
      keyboardClass("QB1B04_Dev6523Implementation", 0x6523, 0x6B35A, dev6523Defaults());
  return row;
}

}  // namespace

bool enterQB1B04_Dev6523Classes(PerDeviceClasses& classes) { return classes.add(dev6523Class()); }

}  // namespace assignments
