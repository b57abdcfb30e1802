#pragma once
// The registry of tasks: task id -> the action class that carries the task out.
//
// A table of action classes is a list of rows (class, task id). Each library holding action
// classes has its table (BuiltInActionClasses.h here, DeviceActionClasses.h, the gestures'
// GestureActionClasses.h); a program's composition makes its registry of the tables of the
// libraries it runs (ofTables) and hands it to what runs or looks up tasks;
// a test makes its own and may register classes of its own in it. A later row or
// registration of an id replaces an earlier one. Task ids without a class (plug-in tasks,
// tasks served by gesture handlers) are not registered; callers hand those to the plug-in
// host.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <unordered_map>
#include <vector>

#include "Mac/Daemon/devices/QBActionProtocol.h"

// A row of a table of action classes: `{actionClass<QBFooAction>(), 42}`.
struct ActionClassRow {
  std::reference_wrapper<const QBActionClass> actionClass;
  std::int32_t taskId;
};
using ActionClassRows = std::vector<ActionClassRow>;

// The rows of the tables, one after another.
ActionClassRows joinedRows(std::initializer_list<const ActionClassRows*> tables);

class QBActionRegistry {
 public:
  // An empty registry.
  QBActionRegistry() = default;
  // A registry of the rows of the tables, in their order.
  static QBActionRegistry ofTables(std::initializer_list<const ActionClassRows*> tables);
  // A registry of the action classes of this library alone (builtInActionClasses()).
  static QBActionRegistry builtIn();

  void registerActionClassForTask(const QBActionClass& actionClass, std::int32_t taskId);
  // The class registered under taskId, or nullptr.
  const QBActionClass* actionClassForTask(std::int32_t taskId) const;

  // Every registered task id, in ascending order.
  std::vector<std::int32_t> registeredTasks() const;

 private:
  std::unordered_map<std::int32_t, const QBActionClass*> classDict_;
};
