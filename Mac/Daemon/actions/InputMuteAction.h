#pragma once
// Task 241: every microphone muted or unmuted at once (the context's MicrophoneMuting).
// Stateless; it repeats while held like the key it stands for.

#include <cstdint>
#include <string_view>

#include "Mac/Daemon/actions/QBActionBase.h"

class QBInputMuteAction : public QBStatelessActionBase {
 public:
  static std::string_view className() { return "QBInputMuteAction"; }
  static bool canAutoRepeat() { return true; }
  static void executeActionWithData(const ActionContext& context, const AssignmentData&, QBDravikDevice* device,
                                    std::int32_t);
};
