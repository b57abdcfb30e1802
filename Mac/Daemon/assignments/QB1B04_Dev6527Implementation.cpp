// The keyboard whose top row carries brightness, desktop, search, media, volume, screen
// capture, calculator, look-up and lock keys.

#include "Mac/Daemon/assignments/ControlRows.h"
#include "Mac/Daemon/assignments/PerDeviceClassEntries.h"
#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"

namespace assignments {
namespace {

using namespace rows;

constexpr const char* kFKeys = "6b359_FKeyAssignmentList";

const DeviceDefaultsTable& dev6527Defaults() {
  static const DeviceDefaultsTable table{
      .controls =
          {
              key(0xc7, "BrightnessDown", 111, kFKeys),
              key(0xc8, "BrightnessUp", 112, kFKeys),
              key(0xe0, "MultiPlatformAppSwitch", 150, kFKeys),
              key(0x100, "MultiPlatformAppSwitch2", 213, "6b359_FKeyAssignmentListWithAppSwitch"),
              key(0x6e, "ShowDesktop", 67, kFKeys),
              key(0xd4, "MultiPlatformSearch", 177, kFKeys),
              key(0xe4, "PreviousSong", 6, kFKeys),
              key(0xe5, "PlayPause", 4, kFKeys),
              key(0xe6, "NextSong", 5, kFKeys),
              key(0xe7, "Mute", 3, kFKeys),
              key(0xe8, "VolumeDown", 2, kFKeys),
              key(0xe9, "VolumeUp", 1, kFKeys),
              key(0xbf, "MacScreenCapture", 155, kFKeys),
              key(0x0a, "Calculator", 10, kFKeys),
              key(0xea, "LookUp", 160, kFKeys),
              key(0x6f, "ScreenLock", 68, "6b359_FKeyAssignmentListWithLockScreen"),
              fnKey(),
          },
  };
  return table;
}

const PerDeviceClassRow& dev6527Class() {
  static const PerDeviceClassRow row =
      keyboardClass("QB1B04_Dev6527Implementation", 0x6527, 0x6B359, dev6527Defaults());
  return row;
}

}  // namespace

bool enterQB1B04_Dev6527Classes(PerDeviceClasses& classes) { return classes.add(dev6527Class()); }

}  // namespace assignments
