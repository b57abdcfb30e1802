#pragma once
// Task 626: the settings window, opened on the page of the pressed device.

#include <cstdint>
#include <string_view>

#include "Mac/Daemon/actions/QBActionBase.h"

class QBLaunchBrivelAction : public QBStatelessActionBase {
 public:
  static std::string_view className() { return "QBLaunchBrivelAction"; }
  static void executeActionWithData(const ActionContext& context, const AssignmentData&, QBDravikDevice* device,
                                    std::int32_t);
};
