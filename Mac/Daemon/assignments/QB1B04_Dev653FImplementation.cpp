// The keyboard with backlight, dictation, emoji, print-screen, microphone, media and
// do-not-disturb keys; the backlight and delete keyboards derive their operations from it.

#include "Mac/Daemon/assignments/ControlRows.h"
#include "Mac/Daemon/assignments/PerDeviceClassEntries.h"
#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"

namespace assignments {
namespace {

using namespace rows;

constexpr const char* kFKeys = "2b363_FKeyAssignmentList";

const DeviceDefaultsTable& dev653FDefaults() {
  static const DeviceDefaultsTable table{
      .controls = rowsOf({
          {
              key(0xe2, "BacklightDown", 193, "2b363_FKeyAssignmentListWithBacklightDown"),
              key(0xe3, "BacklightUp", 194, "2b363_FKeyAssignmentListWithBacklightUp"),
              key(0x103, "Dictation", 216, kFKeys),
              key(0x108, "UnicodeEmojiMenu", 221, kFKeys),
              key(0x10a, "PrintScreen2", 223, kFKeys),
              key(0x11c, "MuteMicrophone", 241, kFKeys),
              key(0xe5, "PlayPause", 4, kFKeys),
          },
          volumeKeys(kFKeys),
          {
              key(0x11d, "MacDoNotDisturb", 242, "2b36a_FKeyAssignmentListWithDND"),
              fnKey(),
          },
      }),
  };
  return table;
}

const PerDeviceClassRow& dev653FClass() {
  static const PerDeviceClassRow row =
      keyboardClass("QB1B04_Dev653FImplementation", 0x653F, 0x2B36A, dev653FDefaults());
  return row;
}

}  // namespace

bool enterQB1B04_Dev653FClasses(PerDeviceClasses& classes) { return classes.add(dev653FClass()); }

}  // namespace assignments
