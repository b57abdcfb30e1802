#pragma once
// The registry of tasks: task id -> the action class that carries the task out.
//
// Each action file enters its classes in the table of action classes with static
// RegisterAction objects, so the table is complete before main() runs. A program's
// composition makes its registry from the table (ofRegisteredClasses) and hands it to
// what runs or looks up tasks; a test makes its own and may register classes of its own in
// it. A later registration of an id replaces an earlier one. Task ids without a class
// (plug-in tasks, tasks served by gesture handlers) are not registered; callers hand those
// to the plug-in host.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Mac/Daemon/devices/QBActionProtocol.h"

class QBActionRegistry {
 public:
  // An empty registry.
  QBActionRegistry() = default;
  // A registry of every class the table of action classes holds, in the order of their
  // registrations.
  static QBActionRegistry ofRegisteredClasses();

  void registerActionClassForTask(const QBActionClass& actionClass, std::int32_t taskId);
  // The class registered under taskId, or nullptr.
  const QBActionClass* actionClassForTask(std::int32_t taskId) const;

  // Every registered task id, in ascending order.
  std::vector<std::int32_t> registeredTasks() const;

 private:
  std::unordered_map<std::int32_t, const QBActionClass*> classDict_;
};

// A static entry of the table of action classes:
// `static RegisterAction r(actionClass<QBFooAction>(), 42);`
struct RegisterAction {
  RegisterAction(const QBActionClass& actionClass, std::int32_t taskId);
};
