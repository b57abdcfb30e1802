/*
 * Maps task ids to editor classes and makes editors through the class found. Registration
 * overwrites whatever the id held, and creation goes through the same lookup as a plain query, so
 * both see the latest class.
 */
#include "Mac/PreferencePane/Assignment/AssignmentOptionsControllerFactory.h"

#include "Mac/PaneLog/PaneLog.h"

namespace prefpane {

AssignmentOptionsControllerFactory AssignmentOptionsControllerFactory::withWindowEditors() {
  AssignmentOptionsControllerFactory registry;
  registerWindowOptionsControllers(registry);
  return registry;
}

void AssignmentOptionsControllerFactory::registerOptionsControllerForTid(AssignmentOptionsEditorClass editor,
                                                                         std::int32_t taskId) {
  // Logged first, since the next statement moves the name away.
  paneLog("AssignmentOptionsControllerFactory", 3, "AssignmentOptionsControllerFactory - adding class %s for tid %d",
          editor.name.c_str(), taskId);
  editors_[taskId] = std::move(editor);
}

void AssignmentOptionsControllerFactory::registerEditorClassForTaskId(std::int64_t taskId,
                                                                      AssignmentOptionsEditorClass editor) {
  editors_[taskId] = std::move(editor);
}

// An id that is not registered is left as it is, without error.
void AssignmentOptionsControllerFactory::removeEditorClassForTaskId(std::int64_t taskId) { editors_.erase(taskId); }

// The pointer leads into the map: adding other ids leaves it valid, removing this id ends it, and
// registering the id again changes the class it points to.
const AssignmentOptionsEditorClass* AssignmentOptionsControllerFactory::findClassFromTid(std::int64_t taskId) const {
  const auto it = editors_.find(taskId);
  return it == editors_.end() ? nullptr : &it->second;
}

std::unique_ptr<AssignmentOptionsControllerFactoryProtocol>
AssignmentOptionsControllerFactory::createControllerFromTidDeviceModelControlID(std::int32_t taskId,
                                                                               std::shared_ptr<PrefDeviceModel> model,
                                                                               std::int32_t controlId,
                                                                               const EditorServices& services) const {
  const AssignmentOptionsEditorClass* editor = findClassFromTid(taskId);
  // Calling an empty create function would throw, so such a class yields null, just as an unknown
  // id does.
  if (!editor || !editor->create) return nullptr;
  return editor->create(std::move(model), controlId, services);
}

}  // namespace prefpane
