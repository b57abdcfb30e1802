#pragma once
// What the device objects of a test whose program links the buttons code are handed to make
// their 0x1B04 implementations (the diverted controls) as the agent's composition does: the
// buttons' classes beside the features' (unless the extras hold a table already), the
// maker with the extras' task runner (none: one that runs no tasks), the gesture handlers'
// maker a test hands (none: a control's gesture task runs no gesture) and the key-repeat
// preference it hands (none: the defaults), which must outlive the device objects.

#include "Mac/Daemon/buttons/ButtonFeatureClasses.h"
#include "Mac/Daemon/buttons/QB1B04FeatureImplementation.h"
#include "Mac/Daemon/devices/tests/TestDeviceWiring.h"

namespace agent_testing {

// The features' built-in classes and the buttons' (made once, never changed).
inline const QBFeatureImplementationFactory& featureTableWithButtons() {
  static const QBFeatureImplementationFactory table{builtInFeatureClasses(), buttonFeatureClasses()};
  return table;
}

inline TestObjectExtras withDivertedControls(
    TestObjectExtras extras, QB1B04FeatureImplementation::GestureHandlersMaker gestureHandlers = nullptr,
    SystemKeyRepeat* systemKeyRepeat = nullptr) {
  const DeviceTaskRunner& tasks = extras.taskRunner ? *extras.taskRunner : noTasks();
  if (!extras.featureClasses) extras.featureClasses = &featureTableWithButtons();
  extras.implementationMakers[QB1B04FeatureImplementation::kFeatureID] =
      QB1B04FeatureImplementation::maker({tasks, std::move(gestureHandlers), systemKeyRepeat});
  return extras;
}

}  // namespace agent_testing
