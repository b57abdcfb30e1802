#pragma once
// Tasks 63 and 64: horizontal scrolling to the left or right for as long as the control
// is held. A wheel handler of the action's own (horizontal only, no acceleration, the
// assignment's speed) over the wheel services of its context gets one wheel step per tick
// of an 11 ms timer on the main run loop, so the speed follows the user's setting and not
// the device's report rate.

#include <cstdint>
#include <memory>
#include <string_view>

#include "Mac/Daemon/actions/QBActionBase.h"
#include "Mac/Daemon/features/wheel/QBWheelMouseHandler.h"
#include "Platform/runloop/RunLoop.h"

class QBTiltHorizontalScrollingAction : public QBPostingActionBase {
 public:
  using QBPostingActionBase::QBPostingActionBase;
  static constexpr double kDefaultSpeed = 35;
  static bool isStateLess() { return false; }
  static bool canAutoRepeat() { return false; }
  static AssignmentData defaultAssignmentDataForTask(std::int32_t taskId);

  ~QBTiltHorizontalScrollingAction() override;
  void executeActionKeyPressWithData(const AssignmentData& data, QBDravikDevice* device, bool pressed,
                                     std::int32_t controlId) override;

  // The handler's scrolling speed for the assignment data: "horizontalScrollingSpeed"
  // (0 to 100, clamped; 35 when missing or not a number) / 100 x 0.299 + 0.001.
  static double scrollingSpeedForData(const AssignmentData& data);

  bool scrollLeft = false;

 private:
  void onScrollTimer();
  void stop();

  runloop::SourceRef scrollRepeatTimer_;
  std::unique_ptr<QBWheelMouseHandler> wheelMouseHandler_;
};

class QBLeftHorizontalScrollingAction : public QBTiltHorizontalScrollingAction {
 public:
  static std::string_view className() { return "QBLeftHorizontalScrollingAction"; }
  explicit QBLeftHorizontalScrollingAction(const ActionContext& context) : QBTiltHorizontalScrollingAction(context) {
    scrollLeft = true;
  }
};

class QBRightHorizontalScrollingAction : public QBTiltHorizontalScrollingAction {
 public:
  static std::string_view className() { return "QBRightHorizontalScrollingAction"; }
  explicit QBRightHorizontalScrollingAction(const ActionContext& context) : QBTiltHorizontalScrollingAction(context) {
    scrollLeft = false;
  }
};
