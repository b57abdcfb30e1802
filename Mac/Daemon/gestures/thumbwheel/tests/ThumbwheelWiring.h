#pragma once
// What the device objects of a test whose program links the thumbwheel's and the dial's
// implementations are handed to make them as the agent does: the classes of the features,
// the buttons, the gestures, the thumbwheel and the dial (made once, never changed).

#include "Mac/Daemon/gestures/thumbwheel/ThumbwheelFeatureClasses.h"
#include "Mac/Daemon/gestures/tests/GestureWiring.h"

namespace agent_testing {

inline const QBFeatureImplementationFactory& featureTableWithThumbwheel() {
  static const QBFeatureImplementationFactory table{builtInFeatureClasses(), buttonFeatureClasses(),
                                                    gestureFeatureClasses(), thumbwheelFeatureClasses()};
  return table;
}

inline TestObjectExtras withThumbwheel(TestObjectExtras extras) {
  extras.featureClasses = &featureTableWithThumbwheel();
  return extras;
}

}  // namespace agent_testing
