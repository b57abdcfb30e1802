#pragma once
// A keystroke of the user's choice (a key with modifiers) and a set of modifier keys:
// while the control is held its modifiers stay held, so the control works like a chord
// key; the keystroke's key itself is typed once on the press. The window commands
// (minimize, full screen, maximize) act on the active window.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Mac/Daemon/actions/QBActionBase.h"

class QBKeystrokeAction : public QBPostingActionBase {
 public:
  using QBPostingActionBase::QBPostingActionBase;
  static std::string_view className() { return "QBKeystrokeAction"; }
  static bool isStateLess() { return false; }
  static bool canAutoRepeat() { return false; }
  static bool canAutoRepeatInCustomGesture() { return true; }
  static std::int32_t timeBeforeNewGestureCanBePerformedInMs() { return 400; }
  static AssignmentData defaultAssignmentDataForTask(std::int32_t taskId);

  void executeActionKeyPressWithData(const AssignmentData& data, QBDravikDevice* device, bool pressed,
                                     std::int32_t controlId) override;

  // The data to use: the "languages" entry of the current language (by the language
  // sources of the context's platform) when there is one. `usedLanguageEntry` tells
  // whether one was taken.
  AssignmentData languageSpecificAssignmentData(const AssignmentData& data, bool* usedLanguageEntry = nullptr) const;

  const std::vector<std::int64_t>& modifiers() const { return modifiers_; }

 protected:
  std::vector<std::int64_t> modifiers_;
};

// Window commands: on an X11 desktop they change the active window's state; elsewhere
// they post the desktop's chord for them.
class QBWindowCommandAction : public QBKeystrokeAction {
 public:
  using QBKeystrokeAction::QBKeystrokeAction;
  static AssignmentData defaultAssignmentDataForTask(std::int32_t) { return {}; }
};

class QBMinimizeAction : public QBWindowCommandAction {
 public:
  using QBWindowCommandAction::QBWindowCommandAction;
  static std::string_view className() { return "QBMinimizeAction"; }
  void executeActionKeyPressWithData(const AssignmentData& data, QBDravikDevice* device, bool pressed,
                                     std::int32_t controlId) override;
};
class QBFullScreenAction : public QBWindowCommandAction {
 public:
  using QBWindowCommandAction::QBWindowCommandAction;
  static std::string_view className() { return "QBFullScreenAction"; }
  void executeActionKeyPressWithData(const AssignmentData& data, QBDravikDevice* device, bool pressed,
                                     std::int32_t controlId) override;
};
class QBMaximizeAction : public QBWindowCommandAction {
 public:
  using QBWindowCommandAction::QBWindowCommandAction;
  static std::string_view className() { return "QBMaximizeAction"; }
  void executeActionKeyPressWithData(const AssignmentData& data, QBDravikDevice* device, bool pressed,
                                     std::int32_t controlId) override;
};

class QBModifiersAction : public QBPostingActionBase {
 public:
  using QBPostingActionBase::QBPostingActionBase;
  static std::string_view className() { return "QBModifiersAction"; }
  static bool isStateLess() { return false; }
  static bool canAutoRepeat() { return false; }
  static AssignmentData defaultAssignmentDataForTask(std::int32_t taskId);

  void executeActionKeyPressWithData(const AssignmentData& data, QBDravikDevice* device, bool pressed,
                                     std::int32_t controlId) override;

  const std::vector<std::int64_t>& modifiers() const { return modifiers_; }

 private:
  std::vector<std::int64_t> modifiers_;
};
