#pragma once
// The options editors of tasks, found by task id: an editor class may describe a task's
// assignment data in a standard text (in place of the task's name) and a custom text
// (shown after the name). Editors register their class here; a task without an editor
// is named by its task name alone.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "Platform/plist/Value.h"

namespace prefpane {

struct AssignmentOptionsEditorClass {
  using Describe = std::function<std::optional<std::string>(const plist::Value* assignmentData)>;
  std::string name;
  Describe standardDescriptionTextForAssignmentData;  // empty: the class does not answer it
  Describe customDescriptionTextForAssignmentData;    // empty: the class does not answer it
};

class AssignmentOptionsControllerFactory {
 public:
  static AssignmentOptionsControllerFactory& sharedInstance();

  void registerEditorClassForTaskId(std::int64_t taskId, AssignmentOptionsEditorClass editor);
  void removeEditorClassForTaskId(std::int64_t taskId);
  // The editor class of a task, or null.
  const AssignmentOptionsEditorClass* findClassFromTid(std::int64_t taskId) const;

 private:
  std::map<std::int64_t, AssignmentOptionsEditorClass> editors_;
};

}  // namespace prefpane
