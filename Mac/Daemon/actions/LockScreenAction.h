#pragma once
// Locking the screen (task 68): every device's running actions are ended first, so that
// no synthetic key or button stays held while the session locks; then logind locks the
// agent's session (ActionPlatform's session lock).

#include <cstdint>
#include <string_view>

#include "Mac/Daemon/actions/QBActionBase.h"

class QBLockScreenAction : public QBStatelessActionBase {
 public:
  static std::string_view className() { return "QBLockScreenAction"; }
  static void executeActionWithData(const ActionContext& context, const AssignmentData&, QBDravikDevice*, std::int32_t);
};
