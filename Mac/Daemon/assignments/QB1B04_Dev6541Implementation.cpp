// A second model of the backlight and delete keyboard: the same keys, its own model id;
// its operations come from the keyboard it derives from.

#include "Mac/Daemon/assignments/QB1B04_Dev6540Implementation.h"
#include "Mac/Daemon/assignments/PerDeviceClassEntries.h"
#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"

namespace assignments {
namespace {

const PerDeviceClassRow& dev6541Class() {
  static const PerDeviceClassRow row = [] {
    PerDeviceClassRow made = dev6540Class();
    made.className = "QB1B04_Dev6541Implementation";
    made.pseudoId = 0x6541;
    made.modelIds = {0x2B36E};
    return made;
  }();
  return row;
}

}  // namespace

bool enterQB1B04_Dev6541Classes(PerDeviceClasses& classes) { return classes.add(dev6541Class()); }

}  // namespace assignments
