#pragma once
// Emoji tasks: typing an emoji or a sticker code into the application in front, and the
// input method's emoji picker. Text is typed by pasting it (ClipboardPaste), so the
// user's clipboard survives the paste, also that of quick presses one after another. The
// picker is the running desktop's emoji chord (LinuxChords, id 221), else a recorded
// no-op.

#include <cstdint>
#include <string>
#include <string_view>

#include "Mac/Daemon/actions/QBActionBase.h"

// Types `text` by pasting it (see above) with the context's paste state, Ctrl+V posted
// through its injector; false when there is nothing to type.
bool pasteText(const ActionContext& context, const std::string& text);

// Tasks 627 and 217 to 220: an emoji, defaulting by task, with a display name in the
// user's language.
class QBEmojiDaemonAction : public QBPostingActionBase {
 public:
  using QBPostingActionBase::QBPostingActionBase;
  static std::string_view className() { return "QBEmojiDaemonAction"; }
  static bool isStateLess() { return false; }
  static bool canAutoRepeat() { return false; }
  static std::int32_t timeBeforeNewGestureCanBePerformedInMs() { return 400; }
  static AssignmentData defaultAssignmentDataForTask(std::int32_t taskId);
  // The same for a locale identifier reduced to one per language ("fr_FR", "zh_CN", ...).
  static AssignmentData defaultAssignmentDataForTaskInLocale(std::int32_t taskId, std::string_view localeId);
  void executeActionKeyPressWithData(const AssignmentData& data, QBDravikDevice*, bool pressed,
                                     std::int32_t controlId) override;
};

// Tasks 628 to 632: a sticker code of the chat application, in Chinese for Chinese locales.
class QBWeChatEmojiDaemonAction : public QBEmojiDaemonAction {
 public:
  using QBEmojiDaemonAction::QBEmojiDaemonAction;
  static std::string_view className() { return "QBWeChatEmojiDaemonAction"; }
  static AssignmentData defaultAssignmentDataForTask(std::int32_t taskId);
  static AssignmentData defaultAssignmentDataForTaskInLocale(std::int32_t taskId, std::string_view localeId);
};

// Task 221: the emoji picker.
class QBEmojiAction : public QBStatelessActionBase {
 public:
  static std::string_view className() { return "QBEmojiAction"; }
  static std::int32_t timeBeforeNewGestureCanBePerformedInMs() { return 400; }
  static AssignmentData defaultAssignmentDataForTask(std::int32_t) {
    return plist::Value::dict({{"name", "UnicodeEmojiMenu"}, {"path", ""}});
  }
  static void executeActionWithData(const ActionContext& context, const AssignmentData&, QBDravikDevice*, std::int32_t);
};
