// The keyboard whose top row carries brightness, app-switch, launchpad, language and
// screen-capture keys, with Fn-up and Fn-down keys fixed on brightness.

#include "Mac/Daemon/assignments/ControlRows.h"
#include "Mac/Daemon/assignments/PerDeviceClassEntries.h"
#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"

namespace assignments {
namespace {

using namespace rows;

constexpr const char* kFKeys = "FKeyAssignmentList1B342";

const DeviceDefaultsTable& dev652DDefaults() {
  static const DeviceDefaultsTable table{
      .controls = rowsOf({
          brightnessKeys(kFKeys),
          {key(0xe0, "MultiPlatformAppSwitch", 150, kFKeys), key(0xe1, "Launchpad", 110, kFKeys)},
          languageCaptureAndFnBrightnessKeys(),
      }),
  };
  return table;
}

const PerDeviceClassRow& dev652DClass() {
  static const PerDeviceClassRow row =
      keyboardClass("QB1B04_Dev652DImplementation", 0x652D, 0x1B362, dev652DDefaults());
  return row;
}

}  // namespace

bool enterQB1B04_Dev652DClasses(PerDeviceClasses& classes) { return classes.add(dev652DClass()); }

}  // namespace assignments
