#pragma once
// What the device objects of a test whose program links the gesture code are handed
// beyond the required wires: tasks run through the task registry, the classes of the
// features, the buttons and the gestures (unless the wiring holds a table already), and the
// objects and their
// special keys make their gesture handlers from one table (the built-in handlers, as in the
// agent, unless the test hands its own, which outlives the objects).

#include "Mac/Daemon/actions/tests/TaskRegistryWiring.h"
#include "Mac/Daemon/actions/BuiltInActionClasses.h"
#include "Mac/Daemon/buttons/tests/DivertedControlsWiring.h"
#include "Mac/Daemon/gestures/DivertedControlGestureHandlers.h"
#include "Mac/Daemon/gestures/GestureActionClasses.h"
#include "Mac/Daemon/gestures/GestureFeatureClasses.h"
#include "Mac/Daemon/gestures/QBGestureHandlerFactory.h"
#include "Mac/Daemon/gestures/tests/BuiltInHandlerTable.h"

namespace agent_testing {

// The features' built-in classes, the buttons' and the gestures' (made once, never changed).
inline const QBFeatureImplementationFactory& featureTableWithGestures() {
  static const QBFeatureImplementationFactory table{builtInFeatureClasses(), buttonFeatureClasses(),
                                                    gestureFeatureClasses()};
  return table;
}

// The actions' classes and the gestures' (made once, never changed), as the agent's
// registry holds them.
inline const QBActionRegistry& actionsWithGestures() {
  static const QBActionRegistry registry =
      QBActionRegistry::ofTables({&builtInActionClasses(), &gestureActionClasses()});
  return registry;
}

// The tasks of actionsWithGestures() posting nowhere.
inline TestObjectExtras gestureTaskWiring() {
  static const RegistryTasks tasks(nowhereInjectors(), actionsWithGestures());
  return tasks.wiring();
}

// A whole wiring of a test (testWiring) whose tasks run through actionsWithGestures().
inline DeviceObjectWiring gestureTaskRegistryDeviceWiring(QBSettingsManager& settings) {
  return testWiring(settings, gestureTaskWiring());
}

inline TestObjectExtras withGestureHandlers(TestObjectExtras wiring,
                                            const QBGestureHandlerFactory& handlers = builtInHandlerTable()) {
  wiring.gestureHandlers = &handlers;
  if (!wiring.featureClasses) wiring.featureClasses = &featureTableWithGestures();
  return withDivertedControls(std::move(wiring), DivertedControlGestureHandlers::maker(handlers));
}

inline TestObjectExtras gestureWiring() { return withGestureHandlers(gestureTaskWiring()); }

// The same with the gesture handlers made from a table of the test's own.
inline TestObjectExtras gestureWiring(const QBGestureHandlerFactory& handlers) {
  return withGestureHandlers(gestureTaskWiring(), handlers);
}

// A table of the test's own that holds the handler class T under `handlerId` alone.
template <class T>
QBGestureHandlerFactory handlerTableWith(std::int32_t handlerId) {
  QBGestureHandlerFactory table;
  table.registerHandlerImplementationClassForHandler(handlerClass<T>(), handlerId);
  return table;
}

// The same with the tasks run by a runner of the test's own (which must outlive the device
// objects), such as one over the test's desktop commands.
inline TestObjectExtras gestureWiring(const RegistryTaskRunner& runner) {
  return withGestureHandlers(taskRegistryWiring(runner));
}

}  // namespace agent_testing
