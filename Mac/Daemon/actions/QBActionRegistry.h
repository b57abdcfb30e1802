#pragma once
// The registry of tasks: task id -> the action class that carries the task out.
//
// Each action file registers its classes with static RegisterAction objects, so the
// registry is complete before main() runs and only read afterwards (on the main
// thread). A later registration of an id replaces an earlier one. Task ids without a
// class (plug-in tasks, tasks served by gesture handlers) are not registered; callers
// hand those to the plug-in host.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Mac/Daemon/devices/QBActionProtocol.h"

class QBActionRegistry {
 public:
  static QBActionRegistry& sharedInstance();

  void registerActionClassForTask(const QBActionClass& actionClass, std::int32_t taskId);
  // The class registered under taskId, or nullptr.
  const QBActionClass* actionClassForTask(std::int32_t taskId) const;

  // Every registered task id, in ascending order.
  std::vector<std::int32_t> registeredTasks() const;

 private:
  QBActionRegistry() = default;
  std::unordered_map<std::int32_t, const QBActionClass*> classDict_;
};

// A static registration record: `static RegisterAction r(actionClass<QBFooAction>(), 42);`
struct RegisterAction {
  RegisterAction(const QBActionClass& actionClass, std::int32_t taskId);
};
