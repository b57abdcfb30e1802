#pragma once
// The options editors of tasks, found by task id. An editor class names the task it edits,
// how the popup places it (scroll bar on the left, may stay collapsed, full width), how to
// make one for a control, and may describe a task's assignment data in a standard text (in
// place of the task's name), a custom text (shown after the name) and an emoji text. The
// window makes one registry of its editors (withWindowEditors) and hands it to its pages,
// popups and editors in their EditorServices; a later registration for an id replaces the
// earlier one. A task without an editor is named by its name alone.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Mac/PreferencePane/Assignment/AssignmentOptionsControllerFactoryProtocol.h"
#include "Mac/CorvUIControls/UIStrings.h"
#include "Mac/PreferencePane/Assignment/EditorServices.h"
#include "Platform/plist/Value.h"

namespace prefpane {

struct PrefDeviceModel;

struct AssignmentOptionsEditorClass {
  // A description in the resources of the window that asks for it.
  using Describe =
      std::function<std::optional<std::string>(const plist::Value* assignmentData, const PaneResources& resources)>;
  // A description in the texts and the resources of the window that asks for it.
  using DescribeInTexts = std::function<std::optional<std::string>(
      const plist::Value* assignmentData, const corv::ui::UIStrings& texts, const PaneResources& resources)>;
  // Makes an editor for a control with what the window makes editors with, which outlives
  // the editor.
  using Create = std::function<std::unique_ptr<AssignmentOptionsControllerFactoryProtocol>(
      std::shared_ptr<PrefDeviceModel> model, std::int32_t controlId, const EditorServices& services)>;
  // Undoes a replaced task's set-up without an editor; true when it changed the settings.
  using Unassign = std::function<bool(const plist::Value* assignmentData, std::int32_t controlId,
                                      plist::Dictionary& preferences)>;
  std::string name;
  Describe standardDescriptionTextForAssignmentData;  // empty: the class does not answer it
  DescribeInTexts customDescriptionTextForAssignmentData;  // empty: the class does not answer it
  std::int32_t taskId = 0;
  bool assignmentScrollBarOnLeft = false;
  bool canRemainCollapsed = false;
  bool requiresFullWidth = false;
  Create create;                                  // empty: no editor of it can be made
  Describe emojiTaskDescriptionTextForAssignmentData;  // empty: not answered
  Unassign unassignActionWithAssignmentData;           // empty: not answered
  // Whether the task's data holds what the task needs to do anything (a path, an address);
  // empty: every task's data does.
  using Complete = std::function<bool(const plist::Value* assignmentData)>;
  Complete assignmentDataIsComplete;
};

class AssignmentOptionsControllerFactory {
 public:
  AssignmentOptionsControllerFactory() = default;  // empty
  // A registry holding every editor of the window (the table of registerWindowOptionsControllers).
  static AssignmentOptionsControllerFactory withWindowEditors();

  void registerOptionsControllerForTid(AssignmentOptionsEditorClass editor, std::int32_t taskId);
  void registerEditorClassForTaskId(std::int64_t taskId, AssignmentOptionsEditorClass editor);
  void removeEditorClassForTaskId(std::int64_t taskId);
  // The editor class of a task, or null.
  const AssignmentOptionsEditorClass* findClassFromTid(std::int64_t taskId) const;
  // A new editor of the task for that control with the window's services, made from this
  // registry's class; null without a class or a way to make one.
  std::unique_ptr<AssignmentOptionsControllerFactoryProtocol> createControllerFromTidDeviceModelControlID(
      std::int32_t taskId, std::shared_ptr<PrefDeviceModel> model, std::int32_t controlId,
      const EditorServices& services) const;

  std::size_t size() const { return editors_.size(); }

 private:
  std::map<std::int64_t, AssignmentOptionsEditorClass> editors_;
};

// Fills a registry with the window's editors (one row per task id).
void registerWindowOptionsControllers(AssignmentOptionsControllerFactory& registry);

}  // namespace prefpane
