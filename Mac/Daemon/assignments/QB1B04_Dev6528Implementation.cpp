// The keyboard whose top row adds an app-switch key to brightness, dictation, emoji,
// print-screen, microphone, media, calculator, desktop, search and lock keys.

#include "Mac/Daemon/assignments/ControlRows.h"
#include "Mac/Daemon/assignments/PerDeviceClassEntries.h"
#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"

namespace assignments {
namespace {

using namespace rows;

constexpr const char* kFKeys = "2b364_FKeyAssignmentList";

const DeviceDefaultsTable& dev6528Defaults() {
  static const DeviceDefaultsTable table{
      .controls = rowsOf({
          brightnessKeys(kFKeys),
          {
              key(0xe0, "MultiPlatformAppSwitch", 150, kFKeys),
              key(0x109, "MultiPlatformAppSwitch3", 222, "2b364_FKeyAssignmentListWithAppSwitch"),
              key(0x103, "Dictation", 216, kFKeys),
              key(0x108, "UnicodeEmojiMenu", 221, kFKeys),
              key(0x10a, "PrintScreen2", 223, kFKeys),
              key(0x11c, "MuteMicrophone", 241, kFKeys),
          },
          mediaKeys(kFKeys),
          {
              key(0x0a, "Calculator", 10, kFKeys),
              key(0x6e, "ShowDesktop", 67, kFKeys),
              key(0xd4, "MultiPlatformSearch", 177, kFKeys),
              key(0x6f, "ScreenLock", 68, "2b364_FKeyAssignmentListWithLockScreen"),
              fnKey(),
          },
      }),
  };
  return table;
}

const PerDeviceClassRow& dev6528Class() {
  static const PerDeviceClassRow row =
      keyboardClass("QB1B04_Dev6528Implementation", 0x6528, 0x2B364, dev6528Defaults());
  return row;
}

}  // namespace

bool enterQB1B04_Dev6528Classes(PerDeviceClasses& classes) { return classes.add(dev6528Class()); }

}  // namespace assignments
