#pragma once
// A control acting as a mouse button: left, double, triple, right or middle click at the
// pointer, optionally with modifier keys held around it. A single, right or middle click
// follows the control (down with the press, up with the release, so drags work); a
// double or triple click is a burst on the press, the clicks 50 ms apart.

#include <cstdint>
#include <string_view>
#include <vector>

#include "Mac/Daemon/actions/QBActionBase.h"

class QBClickAction : public QBPostingActionBase {
 public:
  using QBPostingActionBase::QBPostingActionBase;
  enum ClickType : std::int32_t { kLeftClick = 0, kDoubleClick = 1, kTripleClick = 2, kRightClick = 3 };

  static std::string_view className() { return "QBClickAction"; }
  static bool isStateLess() { return false; }
  static bool canAutoRepeat() { return false; }
  static bool terminateActionRightAwayWhenGesture() { return true; }
  static std::optional<std::int32_t> remapOverrideToControlIDWithData(const AssignmentData&) { return std::nullopt; }
  static AssignmentData defaultAssignmentDataForTask(std::int32_t taskId);
  static AssignmentData defaultAssignmentDataForDirection(const plist::Value& direction);

  void executeActionKeyPressWithData(const AssignmentData& data, QBDravikDevice* device, bool pressed,
                                     std::int32_t controlId) override;
  void performClick(std::int32_t clickType, bool pressed, std::uint64_t flags);

  std::uint64_t eventFlags() const { return eventFlags_; }

 protected:
  std::int32_t clickType_ = kLeftClick;
  std::uint64_t eventFlags_ = 0;
};

class QBAdvancedClickAction : public QBClickAction {
 public:
  using QBClickAction::QBClickAction;
  static std::string_view className() { return "QBAdvancedClickAction"; }
  static AssignmentData defaultAssignmentDataForTask(std::int32_t taskId);
  static AssignmentData defaultAssignmentDataForDirection(const plist::Value& direction);

  void executeActionKeyPressWithData(const AssignmentData& data, QBDravikDevice* device, bool pressed,
                                     std::int32_t controlId) override;

 protected:
  // Adds the modifiers' flags to the event flags.
  void addModifierFlags(const std::vector<std::int64_t>& modifiers);
  std::vector<std::int64_t> modifiers_;
};

// A left click with the modifiers the chord table gives for it (Ctrl on Linux desktops).
class QBCommandLeftClick : public QBAdvancedClickAction {
 public:
  using QBAdvancedClickAction::QBAdvancedClickAction;
  static std::string_view className() { return "QBCommandLeftClick"; }
  void executeActionKeyPressWithData(const AssignmentData& data, QBDravikDevice* device, bool pressed,
                                     std::int32_t controlId) override;
};

class QBActionMiddleClick : public QBPostingActionBase {
 public:
  using QBPostingActionBase::QBPostingActionBase;
  static std::string_view className() { return "QBActionMiddleClick"; }
  static bool isStateLess() { return false; }
  static bool canAutoRepeat() { return false; }
  static bool terminateActionRightAwayWhenGesture() { return true; }
  void executeActionKeyPressWithData(const AssignmentData& data, QBDravikDevice* device, bool pressed,
                                     std::int32_t controlId) override;
};

class QBActionRightClick : public QBActionBase {
 public:
  static std::string_view className() { return "QBActionRightClick"; }
  static bool isStateLess() { return true; }
  static bool canAutoRepeat() { return false; }
  static void executeActionWithData(const ActionContext& context, const AssignmentData& data, QBDravikDevice* device,
                                    std::int32_t controlId);
};
