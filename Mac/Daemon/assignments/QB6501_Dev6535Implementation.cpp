// The gesture-feature side of the Pivex mouse's second model: its thumb wheel and the
// gesture-button settings of three buttons, as the first gesture-feature mouse has them.
// Its buttons' own defaults come from the model's special-keys class.

#include "Mac/Daemon/assignments/QB6501_Dev6533Implementation.h"
#include "Mac/Daemon/assignments/PerDeviceClassEntries.h"
#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"

namespace assignments {
namespace {

const PerDeviceClassRow& dev6535Class() {
  static const PerDeviceClassRow row{
      .className = "QB6501_Dev6535Implementation",
      .pseudoId = 0x6535,
      .feature = RequiredFeature::Gestures,
      .modelIds = {0x6B01E},
      .publishesTaskTypes = false,
      .initFormat = "%s self = 0x%x, model Id = 0x%08x",
      .defaults = &dev6533Defaults(),
  };
  return row;
}

}  // namespace

bool enterQB6501_Dev6535Classes(PerDeviceClasses& classes) { return classes.add(dev6535Class()); }

}  // namespace assignments
