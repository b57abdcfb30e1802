// The keyboard whose top row carries brightness, app-switch, launchpad, desktop, backlight,
// media, volume, calculator, screen-capture, look-up and lock keys.

#include "Mac/Daemon/assignments/QB1B04_Dev6526Implementation.h"
#include "Mac/Daemon/assignments/PerDeviceClassEntries.h"

#include "Mac/Daemon/assignments/ControlRows.h"

namespace assignments {
namespace {

using namespace rows;

constexpr const char* kFKeys = "6b35b_FKeyAssignmentList";

const DeviceDefaultsTable& dev6526Defaults() {
  static const DeviceDefaultsTable table{
      .controls = rowsOf({
          brightnessKeys(kFKeys),
          {
              key(0xe0, "MultiPlatformAppSwitch", 150, kFKeys),
              key(0xe1, "Launchpad", 110, kFKeys),
              key(0x6e, "ShowDesktop", 67, kFKeys),
              key(0xe2, "BacklightDown", 193, "6b35b_FKeyAssignmentListWithBacklightDown"),
              key(0xe3, "BacklightUp", 194, "6b35b_FKeyAssignmentListWithBacklightUp"),
          },
          mediaKeys(kFKeys),
          {
              key(0x0a, "Calculator", 10, kFKeys),
              key(0xbf, "MacScreenCapture", 155, kFKeys),
              key(0xea, "LookUp", 160, kFKeys),
              key(0x6f, "ScreenLock", 68, "6b35b_FKeyAssignmentListWithLockScreen"),
              fnKey(),
          },
      }),
  };
  return table;
}

const PerDeviceClassRow& dev6526Class() {
  static const PerDeviceClassRow row =
      keyboardClass("QB1B04_Dev6526Implementation", 0x6526, 0x6B35B, dev6526Defaults());
  return row;
}

}  // namespace

const BacklightLists& dev6526BacklightLists() {
  static const BacklightLists lists{"6b35b_FKeyAssignmentListWithBacklight",
                                    "6b35b_FKeyAssignmentListWithBacklightDown",
                                    "6b35b_FKeyAssignmentListWithBacklightUp"};
  return lists;
}

bool enterQB1B04_Dev6526Classes(PerDeviceClasses& classes) {
  return classes.add(dev6526Class(), backlightCorrectingKeyboardMaker(dev6526BacklightLists()));
}

}  // namespace assignments
