#include "Mac/PreferencePane/Assignment/AssignmentOptionsControllerFactory.h"

namespace prefpane {

AssignmentOptionsControllerFactory& AssignmentOptionsControllerFactory::sharedInstance() {
  static AssignmentOptionsControllerFactory factory;
  return factory;
}

void AssignmentOptionsControllerFactory::registerEditorClassForTaskId(std::int64_t taskId,
                                                                      AssignmentOptionsEditorClass editor) {
  editors_[taskId] = std::move(editor);
}

void AssignmentOptionsControllerFactory::removeEditorClassForTaskId(std::int64_t taskId) { editors_.erase(taskId); }

const AssignmentOptionsEditorClass* AssignmentOptionsControllerFactory::findClassFromTid(std::int64_t taskId) const {
  const auto it = editors_.find(taskId);
  return it == editors_.end() ? nullptr : &it->second;
}

}  // namespace prefpane
