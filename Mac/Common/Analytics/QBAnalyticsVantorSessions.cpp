#include "Mac/Common/Analytics/QBAnalyticsVantorSessions.h"

#include <cstdlib>

#include "Mac/Common/Analytics/QBAnalytics.h"
#include "Mac/Common/Analytics/QBAnalyticsValues.h"

namespace corv {
namespace {

enum TouchState : std::int32_t { kNoTouchChange = 0, kTouchStart = 1, kTouchStop = 3 };
enum RotateState : std::int32_t { kRotationStart = 1, kRotationInProgress = 2 };
enum PressState : std::int32_t { kPressStart = 1, kLongPress = 3, kLongPressHeld = 4, kPressStop = 5 };

std::uint64_t magnitude(std::int32_t amount) { return static_cast<std::uint64_t>(std::llabs(amount)); }

}  // namespace

const QBAnalyticsVantorSessions::Record* QBAnalyticsVantorSessions::record(std::uint32_t unit) const {
  auto it = records_.find(unit);
  return it == records_.end() ? nullptr : &it->second;
}

void QBAnalyticsVantorSessions::handle(const QBAnalyticsVantorEvent& event, std::uint32_t unit, Events& events) {
  switch (event.touchState) {
    case kNoTouchChange:
      return;
    case kTouchStart:
      records_[unit] = Record{QBAnalyticsValues::newUuidText(), std::nullopt, std::nullopt};
      events.touch(unit);
      return;
    case kTouchStop:
      touchStop(event, unit, events);
      return;
    default:
      touchContinues(event, unit, events);
      return;
  }
}

void QBAnalyticsVantorSessions::touchStop(const QBAnalyticsVantorEvent& event, std::uint32_t unit, Events& events) {
  auto it = records_.find(unit);
  if (it == records_.end()) return;
  const Record& record = it->second;
  if (record.rotation) {
    const std::uint64_t value = record.rotation->accumulated + magnitude(event.rotationAmount);
    if (record.rotation->pressed)
      events.pressedRotation(unit, value, event.ratchetMode);
    else
      events.rotation(unit, value, event.ratchetMode ? 1 : 0);
  } else if (event.tapState == 1) {
    events.tap(unit);
  } else if (record.press && !record.press->ignore) {
    events.click(unit);
  }
  events.release(unit);
  records_.erase(unit);
}

void QBAnalyticsVantorSessions::touchContinues(const QBAnalyticsVantorEvent& event, std::uint32_t unit,
                                               Events& events) {
  auto it = records_.find(unit);
  if (it == records_.end() || it->second.uuid.empty()) return;
  Record& record = it->second;
  if (event.rotateState == kRotationStart || event.rotateState == kRotationInProgress) {
    if (!record.rotation) record.rotation = Rotation{event.pressState != 0, 0};
    record.rotation->accumulated += magnitude(event.rotationAmount);
    return;
  }
  switch (event.pressState) {
    case kLongPress:
    case kLongPressHeld:
      if (!record.press) record.press = Press{};
      record.press->ignore = true;
      return;
    case kPressStop:
      if (record.press && !record.press->ignore) {
        events.click(unit);
        record.press.reset();
      }
      return;
    case kPressStart:
      record.press = Press{};
      return;
    default:
      return;
  }
}

}  // namespace corv
