#include "Mac/Daemon/actions/HorizontalScrollingActions.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/actions/ActionClassOf.h"
#include "Mac/Daemon/actions/DeviceActionClasses.h"
#include "Mac/Daemon/actions/QBActionRegistry.h"

namespace {

constexpr const char* kTag = "QBTiltHorizontalScrollingAction";
constexpr auto kTickInterval = std::chrono::microseconds(11000);
constexpr int kScreenResolution = 15;

}  // namespace

AssignmentData QBTiltHorizontalScrollingAction::defaultAssignmentDataForTask(std::int32_t) {
  return plist::Value::dict({{"name", "horizontalScrolling"}, {"horizontalScrollingSpeed", 35}});
}

double QBTiltHorizontalScrollingAction::scrollingSpeedForData(const AssignmentData& data) {
  double speed = kDefaultSpeed;
  const plist::Value* value = data.get("horizontalScrollingSpeed");
  if (value && (value->isInteger() || value->isReal())) {
    const std::optional<double> given = value->asReal();
    if (given && std::isfinite(*given)) speed = std::clamp(*given, 0.0, 100.0);
  }
  return speed / 100.0 * 0.299 + 0.001;
}

QBTiltHorizontalScrollingAction::~QBTiltHorizontalScrollingAction() { stop(); }

void QBTiltHorizontalScrollingAction::executeActionKeyPressWithData(const AssignmentData& data, QBDravikDevice*,
                                                                    bool pressed, std::int32_t controlId) {
  corv::trace(kTag, 3, "[QBTiltHorizontalScrollingAction executeActionKeyPressWithData] direction: %s pressed: %d",
              scrollLeft ? "left" : "right", pressed ? 1 : 0);
  if (!pressed) {
    corv::trace(kTag, 3, "-- stopping horizontal scrolling timer.");
    stop();
    return;
  }
  stop();  // a second press without a release starts over
  ctrlID_ = controlId;
  wheelMouseHandler_ = std::make_unique<QBWheelMouseHandler>(context_.wheels);
  wheelMouseHandler_->setAccelerate(false);
  wheelMouseHandler_->setScreenDPI(kScreenResolution);
  wheelMouseHandler_->setHorizontalOnly(true);
  wheelMouseHandler_->setNaturalScroll(false);
  const double speed = scrollingSpeedForData(data);
  wheelMouseHandler_->setScrollingSpeed(speed);
  corv::trace(kTag, 3, "-- scrolling with speed: %f", speed);
  corv::trace(kTag, 3, "-- starting horizontal scrolling timer.");
  scrollRepeatTimer_ = context_.loop.addTimer(kTickInterval, [this] { onScrollTimer(); }, kTickInterval);
}

void QBTiltHorizontalScrollingAction::onScrollTimer() {
  corv::trace(kTag, 4, "-- scrolling timer fired!");
  if (wheelMouseHandler_) wheelMouseHandler_->OnMouseWheelWithPeriodDeltaVDeltaH(1, scrollLeft ? 1 : -1, 0);
}

void QBTiltHorizontalScrollingAction::stop() {
  if (scrollRepeatTimer_) scrollRepeatTimer_->cancel();
  scrollRepeatTimer_.reset();
  wheelMouseHandler_.reset();
}

const ActionClassRows& horizontalScrollingActionClasses() {
  static const ActionClassRows rows = {
      {actionClass<QBLeftHorizontalScrollingAction>(), 63},
      {actionClass<QBRightHorizontalScrollingAction>(), 64},
  };
  return rows;
}
