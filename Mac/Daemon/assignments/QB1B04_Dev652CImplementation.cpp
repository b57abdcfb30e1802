// The keyboard whose top row carries brightness, app-switch, launchpad, backlight, media,
// volume, eject, calculator, screen-capture, look-up and lock keys; stored backlight keys
// of earlier releases are brought in line.

#include "Mac/Daemon/assignments/BacklightCorrectingKeyboard.h"
#include "Mac/Daemon/assignments/PerDeviceClassEntries.h"
#include "Mac/Daemon/assignments/ControlRows.h"

namespace assignments {
namespace {

using namespace rows;

constexpr const char* kFKeys = "6b361_FKeyAssignmentList";

const DeviceDefaultsTable& dev652CDefaults() {
  static const DeviceDefaultsTable table{
      .controls = rowsOf({
          brightnessKeys(kFKeys),
          {
              key(0xe0, "MultiPlatformAppSwitch", 150, kFKeys),
              key(0xe1, "Launchpad", 110, kFKeys),
              key(0xe2, "BacklightDown", 193, "6b361_FKeyAssignmentListWithBacklightDown"),
              key(0xe3, "BacklightUp", 194, "6b361_FKeyAssignmentListWithBacklightUp"),
          },
          mediaKeys(kFKeys),
          {
              key(0x0d, "Eject", 13, "6b361_FKeyAssignmentListWithEject"),
              key(0x0a, "Calculator", 10, kFKeys),
              key(0xbf, "MacScreenCapture", 155, kFKeys),
              key(0xea, "LookUp", 160, kFKeys),
              key(0x6f, "ScreenLock", 68, "6b361_FKeyAssignmentListWithLockScreen"),
              fnKey(),
          },
      }),
  };
  return table;
}

const BacklightLists& dev652CBacklightLists() {
  static const BacklightLists lists{"6b361_FKeyAssignmentListWithBacklight",
                                    "6b361_FKeyAssignmentListWithBacklightDown",
                                    "6b361_FKeyAssignmentListWithBacklightUp"};
  return lists;
}

const PerDeviceClassRow& dev652CClass() {
  static const PerDeviceClassRow row =
      keyboardClass("QB1B04_Dev652CImplementation", 0x652C, 0x6B361, dev652CDefaults());
  return row;
}

}  // namespace

bool enterQB1B04_Dev652CClasses(PerDeviceClasses& classes) {
  return classes.add(dev652CClass(), backlightCorrectingKeyboardMaker(dev652CBacklightLists()));
}

}  // namespace assignments
