#pragma once
// Task 216, dictation: a Linux desktop has no system dictation, so a press is a recorded
// no-op. Task 242, do-not-disturb of the desktop's notifications, switched over through
// the desktop services (ActionPlatform); a recorded no-op where the desktop offers none.
// Both stateless, repeating while held.

#include <cstdint>
#include <string_view>

#include "Mac/Daemon/actions/QBActionBase.h"

class QBDictationAction : public QBStatelessActionBase {
 public:
  static std::string_view className() { return "QBDictationAction"; }
  static bool canAutoRepeat() { return true; }
  static void executeActionWithData(const AssignmentData&, QBDravikDevice*, std::int32_t) { executeAction(); }
  static void executeAction();
};

struct ActionPlatform;

class QBDoNotDisturbAction : public QBStatelessActionBase {
 public:
  static std::string_view className() { return "QBDoNotDisturbAction"; }
  static bool canAutoRepeat() { return true; }
  static void executeActionWithData(const ActionContext& context, const AssignmentData&, QBDravikDevice*,
                                    std::int32_t) {
    executeAction(context.platform);
  }
  static void executeAction(const ActionPlatform& platform);
};
