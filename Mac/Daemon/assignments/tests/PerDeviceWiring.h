#pragma once
// What the device objects of a test whose program links the per-device classes are handed
// to make their implementations as the agent does: the classes of the features, the
// buttons, the gestures and the per-device classes (made once, never changed).

#include "Mac/Daemon/assignments/PerDeviceFeatureClasses.h"
#include "Mac/Daemon/gestures/tests/GestureWiring.h"

namespace agent_testing {

inline const QBFeatureImplementationFactory& featureTableWithPerDeviceClasses() {
  static const QBFeatureImplementationFactory table{builtInFeatureClasses(), buttonFeatureClasses(),
                                                    gestureFeatureClasses(), assignments::perDeviceFeatureClasses()};
  return table;
}

inline TestObjectExtras withPerDeviceClasses(TestObjectExtras extras) {
  extras.featureClasses = &featureTableWithPerDeviceClasses();
  return extras;
}

}  // namespace agent_testing
