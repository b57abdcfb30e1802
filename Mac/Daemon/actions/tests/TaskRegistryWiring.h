#pragma once
// What the device objects of a test whose program links the actions are handed beyond the
// required wires: tasks run through the task registry, as in the agent, their actions
// posting through the agent's kind of injector with GNOME's chords and no desktop layer,
// their wheel handlers through plain injectors of their own, all on one output queue: the
// queue of the injector factory a test hands, else one that reaches nothing (or through the
// context a test hands).

#include "Mac/Daemon/actions/ActionContext.h"
#include "Mac/Daemon/actions/ActionPlatform.h"
#include "Mac/Daemon/actions/ClipboardPaste.h"
#include "Mac/Daemon/actions/LinuxChords.h"
#include "Mac/Daemon/actions/QBActionRegistry.h"
#include "Mac/Daemon/actions/QueuedActionInjector.h"
#include "Mac/Daemon/actions/RegistryTaskRunner.h"
#include "Mac/Daemon/actions/tests/TestActionContext.h"
#include "Mac/Daemon/devices/tests/TestDeviceWiring.h"
#include "Mac/Daemon/features/tests/TestWheelServices.h"
#include "Platform/input/DesktopCommands.h"
#include "Platform/input/QBInjectorFactory.h"
#include "Platform/input/UnavailableOutput.h"

namespace agent_testing {

// The registry of the actions' own classes (a test of the rooms above makes one with theirs
// or its own), made once as the agent's composition makes its own.
inline const QBActionRegistry& registeredActions() {
  static const QBActionRegistry registry = QBActionRegistry::builtIn();
  return registry;
}

// The extras whose runner runs the registry's tasks with `actions`; the runner must outlive
// the device objects handed them.
inline agent_testing::TestObjectExtras taskRegistryWiring(const RegistryTaskRunner& runner) {
  agent_testing::TestObjectExtras extras;
  extras.taskRunner = &runner;
  return extras;
}

// The tasks of the registry (which must outlive them; by default registeredActions()) with
// the agent's kind of injector, GNOME's chords, no desktop layer, wheel outputs of the
// agent's kind and the injector factory a test hands (which must outlive them; the injector
// posts to its queue), as taskRegistryWiring() runs them with plain injectors.
struct RegistryTasks {
  explicit RegistryTasks(const input::QBInjectorFactory& injectors,
                         const QBActionRegistry& registry = registeredActions())
      : context(injectors), runner(registry, context.actions) {}
  TestObjectExtras wiring() const { return taskRegistryWiring(runner); }

  TestActionContext<QueuedActionInjector, TestWheelServices> context;
  const RegistryTaskRunner runner;
};

// For tests that do not look at the synthetic input: injectors whose output reaches
// nothing, as in an agent without /dev/uinput.
inline const input::QBInjectorFactory& nowhereInjectors() {
  static input::UnavailableOutput nowhere("tasks of a test that does not look at their output");
  static const input::PlainInjectorFactory injectors(nowhere.queue());
  return injectors;
}

// The tasks of registeredActions() posting nowhere.
inline agent_testing::TestObjectExtras taskRegistryWiring() {
  static const RegistryTasks tasks(nowhereInjectors());
  return tasks.wiring();
}

// A whole wiring of a test (testWiring) whose tasks run through the task registry.
inline DeviceObjectWiring taskRegistryDeviceWiring(QBSettingsManager& settings) {
  return testWiring(settings, taskRegistryWiring());
}

}  // namespace agent_testing
