// The window's option editors, one row per task id: the editor class, how the popup places
// it (L: its scroll bar on the left, C: it may stay collapsed, F: full width) and, where
// the editor is built here, how it is made and how it describes its task.

#include <array>

#include "Mac/PreferencePane/Assignment/AssignmentOptionsControllerFactory.h"
#include "Mac/PreferencePane/Assignment/Editors/ClickViewController.h"
#include "Mac/PreferencePane/Assignment/Editors/CustomizableTaskListAssignmentViewController.h"
#include "Mac/PreferencePane/Assignment/Editors/HorizontalScrollingAssignmentViewController.h"
#include "Mac/PreferencePane/Assignment/Editors/KeystrokeAssignmentViewController.h"
#include "Mac/PreferencePane/Assignment/Editors/KeystrokeDirectionsAssignmentViewController.h"
#include "Mac/PreferencePane/Assignment/Editors/ModifiersViewController.h"
#include "Mac/PreferencePane/Assignment/Editors/MouseSensitivityViewController.h"
#include "Mac/PreferencePane/Assignment/Editors/OpenActionViewController.h"
#include "Mac/PreferencePane/Assignment/Editors/ScreenCaptureViewController.h"
#include "Mac/PreferencePane/Assignment/Emoji/EmojiAssignmentViewController.h"
#include "Mac/PreferencePane/Assignment/Emoji/WeChat/WeChatEmojiAssignmentViewController.h"
#include "Mac/PreferencePane/Assignment/Gestures/AssignmentOptionsGestureEnableController.h"

namespace prefpane {

namespace {
// One row becomes one registration: registerWindowOptionsControllers walks the rows in table
// order, asks the row's function for an editor class, lays the row's name, id and placement flags
// over it and hands the result to the factory under the row's task id. The rows are filled by
// position, so the order of these fields is the order of the table's columns.
struct Registration {
  std::int32_t taskId;
  const char* className;
  bool scrollBarOnLeft;
  bool canRemainCollapsed;
  bool requiresFullWidth;
  // Several rows share one function, which gets the task id to tell them apart: 63 and 64 both
  // call HorizontalScrollingAssignmentViewController::editorClassForTask. Where a function takes
  // no id, the row wraps it in a lambda that drops the argument; the lambda must capture nothing,
  // or it would not convert to this plain pointer.
  AssignmentOptionsEditorClass (*editor)(std::int32_t taskId);  // null: the class's editor is not built
};

// L, C and F are the same value, so the compiler cannot catch a letter in the wrong column: an F
// written in the second flag's place would act as C. Keep each letter in its own column, with _
// for false.
constexpr bool L = true, C = true, F = true, _ = false;

// The size is spelled out and must match the rows. One row too many does not compile, but one too
// few does: it leaves a zeroed row at the end, which the loop would register under task id 0 with
// a null class name.
const std::array<Registration, 28> kRegistrations{{
    {63, "ScrollLeftAssignmentViewController", L, C, _, &HorizontalScrollingAssignmentViewController::editorClassForTask},
    {64, "ScrollRightAssignmentViewController", L, C, _, &HorizontalScrollingAssignmentViewController::editorClassForTask},
    {69, "OpenDocumentViewController", L, _, _, [](std::int32_t) { return openDocumentEditorClass(); }},
    {70, "OpenFolderViewController", L, _, _, [](std::int32_t) { return openFolderEditorClass(); }},
    {71, "OpenWebpageViewController", L, _, _, [](std::int32_t) { return openWebpageEditorClass(); }},
    {73, "KeystrokeAssignmentViewController", L, C, _, [](std::int32_t) { return KeystrokeAssignmentViewController::editorClass(); }},
    {155, "ScreenCaptureViewController", L, C, _, &ScreenCaptureViewController::editorClassForTask},
    {156, "AssignmentOptionsGestureEnableController", L, _, F, [](std::int32_t) { return AssignmentOptionsGestureEnableController::editorClass(); }},
    {217, "Emoji1AssignmentViewController", L, _, _, &EmojiAssignmentViewController::editorClassForTask},
    {218, "Emoji2AssignmentViewController", L, _, _, &EmojiAssignmentViewController::editorClassForTask},
    {219, "Emoji3AssignmentViewController", L, _, _, &EmojiAssignmentViewController::editorClassForTask},
    {220, "Emoji4AssignmentViewController", L, _, _, &EmojiAssignmentViewController::editorClassForTask},
    {223, "PrintScreen2AssignmentViewController", L, C, _, &ScreenCaptureViewController::editorClassForTask},
    {502, "KeystrokeLeftRightAssignmentViewController", L, _, _, [](std::int32_t) { return keystrokeLeftRightEditorClass(); }},
    {504, "KeystrokeUpDownAssignmentViewController", L, _, _, [](std::int32_t) { return keystrokeUpDownEditorClass(); }},
    {601, "MouseSensitivityViewController", L, C, _, [](std::int32_t) { return MouseSensitivityViewController::editorClass(); }},
    {604, "ModifiersViewController", L, _, _, [](std::int32_t) { return ModifiersViewController::editorClass(); }},
    {605, "ClickViewController", L, _, _, [](std::int32_t) { return ClickViewController::editorClass(); }},
    {606, "AdvancedClickViewController", L, _, _, [](std::int32_t) { return ClickViewController::advancedEditorClass(); }},
    {607, "OpenApplicationViewController", L, _, _, [](std::int32_t) { return openApplicationEditorClass(); }},
    {615, "CustomizableTaskListAssignmentViewController", _, _, _, [](std::int32_t) { return CustomizableTaskListAssignmentViewController::editorClass(); }},
    {627, "EmojiAssignmentViewController", L, _, _, &EmojiAssignmentViewController::editorClassForTask},
    {628, "WeChatEmojiAssignmentViewController", L, _, _, &WeChatEmojiAssignmentViewController::editorClassForTask},
    {629, "WeChatEmoji1AssignmentViewController", L, _, _, &WeChatEmojiAssignmentViewController::editorClassForTask},
    {630, "WeChatEmoji2AssignmentViewController", L, _, _, &WeChatEmojiAssignmentViewController::editorClassForTask},
    {631, "WeChatEmoji3AssignmentViewController", L, _, _, &WeChatEmojiAssignmentViewController::editorClassForTask},
    {632, "WeChatEmoji4AssignmentViewController", L, _, _, &WeChatEmojiAssignmentViewController::editorClassForTask},
    {703, "TiltWheelHorizontalScrollingAssignmentViewController", L, C, _, &HorizontalScrollingAssignmentViewController::editorClassForTask},
}};
}  // namespace

void registerWindowOptionsControllers(AssignmentOptionsControllerFactory& registry) {
  for (const Registration& row : kRegistrations) {
    // A row without a function is still registered, from an empty class that carries just what is
    // set below.
    AssignmentOptionsEditorClass editor = row.editor ? row.editor(row.taskId) : AssignmentOptionsEditorClass{};
    // The table has the last word: these assignments come after the call and overwrite what the
    // function put there. Row 64 ends as ScrollRightAssignmentViewController with the scroll bar
    // on the left, allowed to stay collapsed and not full width.
    editor.name = row.className;
    editor.taskId = row.taskId;
    editor.assignmentScrollBarOnLeft = row.scrollBarOnLeft;
    editor.canRemainCollapsed = row.canRemainCollapsed;
    editor.requiresFullWidth = row.requiresFullWidth;
    // The key is read from the row, not from editor, so moving editor away in the same call cannot
    // disturb it.
    registry.registerOptionsControllerForTid(std::move(editor), row.taskId);
  }
}

}  // namespace prefpane
