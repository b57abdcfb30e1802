#include "Mac/Daemon/actions/QBActionRegistry.h"

#include <algorithm>
#include <string>
#include <utility>

#include "Mac/Common/OtherAdditions/Trace.h"

namespace {

// The table of action classes: the static RegisterAction entries of the action files, in
// the order they ran (before main()). A table of classes, filled once and read only after.
using ClassTable = std::vector<std::pair<const QBActionClass*, std::int32_t>>;
ClassTable& registeredClasses() {
  static auto* table = new ClassTable();  // lives until the process ends
  return *table;
}

}  // namespace

QBActionRegistry QBActionRegistry::ofRegisteredClasses() {
  QBActionRegistry registry;
  // Quietly, as the entries went in before main.
  for (const auto& [actionClass, taskId] : registeredClasses()) registry.classDict_[taskId] = actionClass;
  return registry;
}

void QBActionRegistry::registerActionClassForTask(const QBActionClass& actionClass, std::int32_t taskId) {
  const std::string name(actionClass.name());
  corv::trace("Application", 3, "QBActionRegistry - adding class %s for task id: %d", name.c_str(), taskId);
  classDict_[taskId] = &actionClass;
}

const QBActionClass* QBActionRegistry::actionClassForTask(std::int32_t taskId) const {
  auto found = classDict_.find(taskId);
  return found == classDict_.end() ? nullptr : found->second;
}

std::vector<std::int32_t> QBActionRegistry::registeredTasks() const {
  std::vector<std::int32_t> tasks;
  tasks.reserve(classDict_.size());
  for (const auto& [taskId, actionClass] : classDict_) tasks.push_back(taskId);
  std::sort(tasks.begin(), tasks.end());
  return tasks;
}

RegisterAction::RegisterAction(const QBActionClass& actionClass, std::int32_t taskId) {
  registeredClasses().emplace_back(&actionClass, taskId);
}
