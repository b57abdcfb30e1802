/*
 * Keeps a hash map from task id to action class, filled row by row from tables or by single
 * registrations, and answers lookups from it. The map holds bare pointers, so each class object
 * must outlive the registry, while the tables themselves are not needed once ofTables returns.
 */
#include "Mac/Daemon/actions/QBActionRegistry.h"

#include <algorithm>
#include <string>

#include "Mac/Common/OtherAdditions/Trace.h"

ActionClassRows joinedRows(std::initializer_list<const ActionClassRows*> tables) {
  ActionClassRows all;
  for (const ActionClassRows* table : tables) all.insert(all.end(), table->begin(), table->end());
  return all;
}

QBActionRegistry QBActionRegistry::ofTables(std::initializer_list<const ActionClassRows*> tables) {
  QBActionRegistry registry;
  // Quietly: the tables are the program's own, not something a caller adds.
  for (const ActionClassRows* table : tables)
    for (const auto& row : *table) registry.classDict_[row.taskId] = &row.actionClass.get();
  return registry;
}

void QBActionRegistry::registerActionClassForTask(const QBActionClass& actionClass, std::int32_t taskId) {
  const std::string name(actionClass.name());
  corv::trace("Application", 3, "QBActionRegistry - adding class %s for task id: %d", name.c_str(), taskId);
  // Assigning through the index is what lets a later class take over an id; an insert would keep
  // the earlier one.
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
  // The hash map has no useful order, so the ascending order promised to callers comes from this
  // sort alone.
  std::sort(tasks.begin(), tasks.end());
  return tasks;
}
