#pragma once
// The synthetic events the injector builds before they leave: scroll-wheel events (which
// leave as wheel motion of the virtual pointer) and system gesture events (which the
// gesture translator turns into the desktop's own gestures), and the logger that
// receives every one of them.

#include <cstdint>
#include <string_view>
#include <vector>

namespace input {

// One finger of a touch frame, as far as the injector reads it.
struct TouchPoint {
  double x = 0;
  double y = 0;
  int id = 0;  // the engine's finger id
  double width = 0, height = 0;
};

// A scroll-wheel event in pixels and lines. Axis 1 is vertical (positive: content moves
// down, the wheel turned away from the user), axis 2 horizontal (positive: to the left).
struct ScrollWheelEvent {
  int32_t pointDelta1 = 0, pointDelta2 = 0;  // integer pixels
  int32_t lineDelta1 = 0, lineDelta2 = 0;    // lines
  double fixedDelta1 = 0, fixedDelta2 = 0;   // lines, rounded, vertical times the line factor
  int scrollPhase = 0;                       // the phase when a page swipe, else 0
  int momentumPhase = 0;
  bool natural = false;

  friend bool operator==(const ScrollWheelEvent&, const ScrollWheelEvent&) = default;
};

enum class GestureKind { Event, Zoom, Rotate };

// A system gesture event: the arguments of InjectEventType and of the zoom and rotation
// calls.
struct GestureEvent {
  GestureKind kind = GestureKind::Event;
  int type = 0;
  int subtype = 0;
  int begend = 0;  // 61 begin, 62 end, 0 none
  uint64_t actionTime = 0;
  uint64_t fingerTime = 0;
  std::vector<TouchPoint> fingers;
  int fingerCount = 0;
  int state = 0;  // 1 start, 2 progress, 4 end, 8 cancelled end
  unsigned swipeMask = 0;
  uint16_t motion = 0;
  double dx = 0, dy = 0, progress = 0, vx = 0, vy = 0, cx = 0, cy = 0;
  double scaleFactor = 0;  // zoom
  double rotation = 0;     // rotation
  bool deliberateEnd = false;  // an application swipe's end asked for by its source

  friend bool operator==(const GestureEvent&, const GestureEvent&) = default;
};

// Relative pointer motion, with the press or release it carries: Quartz event types 1/2,
// 3/4 and 25/26 press and release the left, right and middle button, 5 moves, 6, 7 and
// 27 drag.
struct PointerEvent {
  int eventType = 5;
  int32_t dx = 0, dy = 0;

  friend bool operator==(const PointerEvent&, const PointerEvent&) = default;
};

// Receives every scroll event and gesture event an injector builds, with the caller's
// time, whether or not it is posted.
class QBGestureLogger {
 public:
  virtual ~QBGestureLogger() = default;
  virtual void logActionEventTime(const ScrollWheelEvent& event, uint64_t eventTime) = 0;
  virtual void logActionEventTime(const GestureEvent& event, uint64_t eventTime) = 0;
  // Pointer motion and clicks a gesture causes, whether or not they are posted; the
  // logger takes the time of the gesture it is recording.
  virtual void logPointerEvent(const PointerEvent& /*event*/) {}
  // What the gesture translator made of a gesture event on this desktop.
  virtual void logTranslation(const GestureEvent& /*event*/, std::string_view /*output*/) {}
};

// Where gesture events go: the gesture translator, which knows the desktop's gestures.
class GestureTranslator {
 public:
  virtual ~GestureTranslator() = default;
  virtual void postGestureEvent(const GestureEvent& event) = 0;
};

}  // namespace input
