// The keyboard with backlight, dictation, emoji, print-screen, microphone and delete keys.
// Its operations are its base keyboard's: they log under the base's tag with this class's
// name.

#include "Mac/Daemon/assignments/QB1B04_Dev6540Implementation.h"
#include "Mac/Daemon/assignments/PerDeviceClassEntries.h"

#include "Mac/Daemon/assignments/ControlRows.h"
#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"

namespace assignments {
namespace {

using namespace rows;

constexpr const char* kFKeys = "2b363_FKeyAssignmentList";

const DeviceDefaultsTable& dev6540Defaults() {
  static const DeviceDefaultsTable table{
      .controls =
          {
              key(0xe2, "BacklightDown", 193, "2b363_FKeyAssignmentListWithBacklightDown"),
              key(0xe3, "BacklightUp", 194, "2b363_FKeyAssignmentListWithBacklightUp"),
              key(0x103, "Dictation", 216, kFKeys),
              key(0x108, "UnicodeEmojiMenu", 221, kFKeys),
              key(0x10a, "PrintScreen2", 223, kFKeys),
              key(0x11c, "MuteMicrophone", 241, kFKeys),
              key(0xe5, "PlayPause", 4, kFKeys),
              key(0xe7, "Mute", 3, kFKeys),
              key(0xe8, "VolumeDown", 2, kFKeys),
              key(0xe9, "VolumeUp", 1, kFKeys),
              key(0x117, "StandardDelete", 236, "2b369_FKeyAssignmentListWithDelete"),
              fnKey(),
          },
  };
  return table;
}

}  // namespace

const PerDeviceClassRow& dev6540Class() {
  static const PerDeviceClassRow row = [] {
    PerDeviceClassRow made = keyboardClass("QB1B04_Dev6540Implementation", 0x6540, 0x2B369, dev6540Defaults());
    made.tagClass = "QB1B04_Dev653FImplementation";
    return made;
  }();
  return row;
}

namespace {

}  // namespace

bool enterQB1B04_Dev6540Classes(PerDeviceClasses& classes) { return classes.add(dev6540Class()); }

}  // namespace assignments
