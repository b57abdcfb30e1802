// The multi-platform keyboard with home, app-switch, menu, back, insert and screen-capture
// keys and Fn brightness keys.

#include "Mac/Daemon/assignments/ControlRows.h"
#include "Mac/Daemon/assignments/PerDeviceClassEntries.h"
#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"

namespace assignments {
namespace {

using namespace rows;

constexpr const char* kFKeys = "FKeyAssignmentList1B342";

const DeviceDefaultsTable& dev650ADefaults() {
  static const DeviceDefaultsTable table{
      .controls = rowsOf({
          {
              key(0xbb, "Launchpad", 151, kFKeys),
              key(0xba, "MultiPlatformAppSwitch", 150, kFKeys),
              key(0xbc, "RightClick", 152, kFKeys),
              key(0xbd, "MultiPlatformBack", 153, kFKeys),
          },
          languageCaptureAndFnBrightnessKeys(),
      }),
  };
  return table;
}

const PerDeviceClassRow& dev650AClass() {
  static const PerDeviceClassRow row =
      keyboardClass("QB1B04_Dev650AImplementation", 0x650A, 0x1B342, dev650ADefaults());
  return row;
}

}  // namespace

bool enterQB1B04_Dev650AClasses(PerDeviceClasses& classes) { return classes.add(dev650AClass()); }

}  // namespace assignments
