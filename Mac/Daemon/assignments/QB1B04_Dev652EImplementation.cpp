// The keyboard whose top row carries brightness, backlight, dictation, emoji, microphone,
// media, volume, calculator, print-screen, look-up and lock keys. Its operations, and the
// backlight corrections among them, are those of the backlight keyboard it derives from.

#include "Mac/Daemon/assignments/ControlRows.h"
#include "Mac/Daemon/assignments/PerDeviceClassEntries.h"
#include "Mac/Daemon/assignments/QB1B04_Dev6526Implementation.h"

namespace assignments {
namespace {

using namespace rows;

constexpr const char* kFKeys = "2b363_FKeyAssignmentList";

const DeviceDefaultsTable& dev652EDefaults() {
  static const DeviceDefaultsTable table{
      .controls = rowsOf({
          brightnessKeys(kFKeys),
          {
              key(0xe2, "BacklightDown", 193, "2b363_FKeyAssignmentListWithBacklightDown"),
              key(0xe3, "BacklightUp", 194, "2b363_FKeyAssignmentListWithBacklightUp"),
              key(0x103, "Dictation", 216, kFKeys),
              key(0x108, "UnicodeEmojiMenu", 221, kFKeys),
              key(0x11c, "MuteMicrophone", 241, kFKeys),
          },
          mediaKeys(kFKeys),
          {
              key(0x0a, "Calculator", 10, kFKeys),
              key(0x10a, "PrintScreen2", 223, kFKeys),
              key(0xea, "LookUp", 160, kFKeys),
              key(0x6f, "ScreenLock", 68, "2b363_FKeyAssignmentListWithLockScreen"),
              fnKey(),
          },
      }),
  };
  return table;
}

const PerDeviceClassRow& dev652EClass() {
  static const PerDeviceClassRow row =
      keyboardClass("QB1B04_Dev652EImplementation", 0x652E, 0x2B363, dev652EDefaults());
  return row;
}

}  // namespace

bool enterQB1B04_Dev652EClasses(PerDeviceClasses& classes) {
  return classes.add(dev652EClass(), backlightCorrectingKeyboardMaker(dev6526BacklightLists()));
}

}  // namespace assignments
