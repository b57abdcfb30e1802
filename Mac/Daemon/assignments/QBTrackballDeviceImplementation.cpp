// Every trackball, whatever its model: the device type its name-and-type implementation
// reports accepts it. It gives a trackball's pointer defaults and swaps the left and right
// buttons on the device as the generic mouse does, under its own name.

#include "Mac/Daemon/assignments/QBMouseDeviceImplementation.h"
#include "Mac/Daemon/assignments/PerDeviceClassEntries.h"
#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"

namespace assignments {
namespace {

constexpr int kDeviceTypeTrackball = 5;

const PerDeviceClassRow& trackballDeviceClass() {
  static const PerDeviceClassRow row{
      .className = "QBTrackballDeviceImplementation",
      .pseudoId = 0x6503,
      .feature = RequiredFeature::DeviceType,
      .publishesTaskTypes = false,
      .deviceType = kDeviceTypeTrackball,
  };
  return row;
}

}  // namespace

bool enterQBTrackballDeviceClasses(PerDeviceClasses& classes) {
  return classes.add(trackballDeviceClass(), makeButtonSwapDevice);
}

}  // namespace assignments
