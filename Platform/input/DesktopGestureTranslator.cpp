/*
 * Turns gesture events into key taps, wheel steps and desktop commands. postGestureEvent picks a
 * handler by kind, then by type and subtype. The swipe handlers gather a direction or a travel
 * from the progress events and act when the end arrives, while magnification gives wheel steps as
 * it goes, with Control held. What is gathered lives in the object between events, so the events
 * of one gesture must reach the same translator in order. No lock is taken here.
 */
#include "Platform/input/DesktopGestureTranslator.h"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Platform/input/KeyTables.h"
#include "Platform/input/Log.h"
#include "Platform/input/OutputQueue.h"
#include "Platform/input/QBInjector.h"

namespace input {
namespace {

constexpr double kZoomStep = 0.1;
constexpr int32_t kHiResPerNotch = 120;
// The most wheel steps one magnification event gives: a scale from a stored factor can be
// large, and the queue must not fill with one event's steps.
constexpr int kMaxZoomStepsPerEvent = 20;

}  // namespace

DesktopGestureTranslator::DesktopGestureTranslator(QBGestureLogger* logger, DesktopCommands& desktop,
                                                   OutputQueue& queue, double appSwipeTravel)
    : logger_(logger), desktop_(desktop), queue_(queue), appSwipeTravel_(appSwipeTravel) {}

DesktopGestureTranslator::~DesktopGestureTranslator() {
  // Control never stays held after the magnification that pressed it.
  if (controlHeld_) holdControl(false);
}

QBInjectorFactory::Maker DesktopGestureTranslator::injectorMaker(DesktopCommands& desktop) {
  return [&desktop](double unit, double width, double height, QBGestureLogger* logger,
                    std::shared_ptr<InjectorSharedState> shared, OutputQueue& queue) {
    auto injector = std::make_unique<QBInjector>(unit, width, height, logger, std::move(shared), queue);
    // With a translator for each injector, the half-finished swipes and zoom sums of two injectors
    // do not mix.
    injector->setGestureTranslator(std::make_shared<DesktopGestureTranslator>(logger, desktop, queue));
    return injector;
  };
}

void DesktopGestureTranslator::record(const GestureEvent& event, std::string output) {
  log(LogLevel::Trace, "GestureTranslator",
      "gesture " + std::to_string(event.type) + "/" + std::to_string(event.subtype) + " state " +
          std::to_string(event.state) + " -> " + output);
  // The logger may be null; the trace line above is written either way.
  if (logger_) logger_->logTranslation(event, output);
}

void DesktopGestureTranslator::postGestureEvent(const GestureEvent& event) {
  // Zoom and rotation are told by their kind alone; a plain event leaves the switch and is sorted
  // by its type and subtype numbers.
  switch (event.kind) {
    case GestureKind::Zoom:
      magnification(event);
      return;
    case GestureKind::Rotate:
      record(event, "rotation: none");
      return;
    case GestureKind::Event:
      break;
  }
  if (event.type == 29 && event.subtype == 16) {
    navigationSwipe(event);
  } else if (event.type == 29 && (event.subtype == 6 || event.subtype == 0)) {
    applicationSwipe(event);
  } else if (event.type == 30 && event.subtype == 23) {
    dockSwipe(event);
  } else if (event.type == 29 && event.subtype == 22) {
    record(event, "smart zoom: none");
  } else if (event.type == 31 && event.subtype == 27) {
    record(event, "notification-centre swipe: none");
  } else {
    record(event, "touch frame: none");
  }
}

void DesktopGestureTranslator::navigationSwipe(const GestureEvent& event) {
  switch (event.state) {
    case 1:
      navigationMask_ = 0;
      record(event, "navigation swipe begins");
      return;
    case 2:
      // The latest 4 or 8 stands; a step with another mask leaves the direction as it was.
      if (event.swipeMask == 4 || event.swipeMask == 8) navigationMask_ = event.swipeMask;
      return;
    case 4: {
      // The mask is cleared as it is taken, so an end without new progress finds 0 and taps no
      // key.
      const unsigned mask = navigationMask_;
      navigationMask_ = 0;
      if (mask == 4) {
        tapKey(KEY_BACK);
        record(event, "KEY_BACK");
      } else if (mask == 8) {
        tapKey(KEY_FORWARD);
        record(event, "KEY_FORWARD");
      } else {
        record(event, "navigation swipe without a direction: none");
      }
      return;
    }
    default:
      navigationMask_ = 0;
      record(event, "navigation swipe cancelled: none");
      return;
  }
}

void DesktopGestureTranslator::applicationSwipe(const GestureEvent& event) {
  if (event.subtype == 0) return;  // the swipe's announcement
  if (event.begend == 61) {
    appSwipeTravelled_ = 0;
    record(event, "application swipe begins (scroll only)");
    return;
  }
  // Progress is summed with its sign, so moving back cancels travel already made. An event in
  // state 2 is only counted, whatever its begend.
  if (event.state == 2) {
    appSwipeTravelled_ += event.dx;
    return;
  }
  if (event.begend != 62) return;
  const double travelled = appSwipeTravelled_;
  appSwipeTravelled_ = 0;
  // The travel must exceed the setting: with 1000, a deliberate end after 1200 taps KEY_BACK,
  // after -1200 KEY_FORWARD, and after exactly 1000 nothing.
  if (!event.deliberateEnd || std::fabs(travelled) <= appSwipeTravel_) {
    record(event, "application swipe ends (scroll only)");
    return;
  }
  const bool back = travelled > 0;
  tapKey(back ? KEY_BACK : KEY_FORWARD);
  record(event, back ? "KEY_BACK" : "KEY_FORWARD");
}

void DesktopGestureTranslator::dockSwipe(const GestureEvent& event) {
  switch (event.state) {
    case 1:
      dockMask_ = 0;
      record(event, "dock swipe begins");
      return;
    case 2:
      // Any mask but 0 is kept, as the vertical ones (1 and 2) count here too.
      if (event.swipeMask != 0) dockMask_ = event.swipeMask;
      return;
    case 4: {
      const unsigned mask = dockMask_;
      dockMask_ = 0;
      // The vertical test comes first, so motion 2 gives the overview even when the mask is 4 or
      // 8.
      if (event.motion == 2 || mask == 1 || mask == 2) {
        QBInjector::InjectMissionControl(desktop_);
        record(event, "overview");
      } else if (mask == 4) {
        // The queue goes along because a switch the desktop leaves to the injector is posted as a
        // key chord.
        record(event,
               QBInjector::InjectMoveToLeftSpace(desktop_, queue_) ? "workspace to the left" : "workspace to the left: none");
      } else if (mask == 8) {
        record(event, QBInjector::InjectMoveToRightSpace(desktop_, queue_) ? "workspace to the right"
                                                                   : "workspace to the right: none");
      } else {
        record(event, "dock swipe without a direction: none");
      }
      return;
    }
    default:
      dockMask_ = 0;
      record(event, "dock swipe cancelled: none");
      return;
  }
}

bool DesktopGestureTranslator::tapKey(uint16_t code) {
  // The release is queued only after the press was accepted, so a refused press leaves no lone
  // key-up.
  return queue_.key(VirtualDevice::Keyboard, code, KeyAction::Down) &&
         queue_.key(VirtualDevice::Keyboard, code, KeyAction::Up);
}

// controlHeld_ follows each change made here; magnification and the destructor read it so that
// every press is paired with one release.
void DesktopGestureTranslator::holdControl(bool press) {
  queue_.holdModifiers(modifiersOfFlags(kFlagControl), press);
  controlHeld_ = press;
}

// Each step is a scroll of its own: 3 gives three of 1 and 120, -2 gives two of -1 and -120, and 0
// gives none.
void DesktopGestureTranslator::wheelSteps(int steps) {
  const int direction = steps > 0 ? 1 : -1;
  for (int i = 0; i < std::abs(steps); ++i) queue_.scroll(direction, 0, direction * kHiResPerNotch, 0);
}

void DesktopGestureTranslator::magnification(const GestureEvent& event) {
  // A begin goes on into the summing below, so a scale it carries already counts. A second begin
  // without an end restarts the sum but does not press Control again.
  if (event.state == 1) {
    zoomSum_ = 0;
    zoomStepsGiven_ = false;
    if (!controlHeld_) holdControl(true);
  }
  if (event.state == 1 || event.state == 2) {
    if (!controlHeld_) {
      record(event, "magnification without a begin: none");
      return;
    }
    // Once added, a NaN or an infinity would spoil the sum for the rest of the gesture, so it is
    // turned away first; Control stays held.
    if (!std::isfinite(event.scaleFactor)) {
      record(event, "magnification by a scale that is no number: none");
      return;
    }
    // A sum of 0.25 gives 2 steps and keeps 0.05; another 0.05 then gives 1 more. The 1e-9 saves a
    // step that rounding would lose, as 0.3 / 0.1 comes out just under 3.
    zoomSum_ += event.scaleFactor;
    // Whole steps go out, at most kMaxZoomStepsPerEvent; the fraction waits for the next
    // event, and what lies beyond the bound is dropped.
    const double whole = std::trunc(zoomSum_ / kZoomStep + (zoomSum_ > 0 ? 1e-9 : -1e-9));
    // The clamp works on the double, because converting a value beyond the range of int is
    // undefined.
    const int steps = static_cast<int>(std::clamp(whole, -double(kMaxZoomStepsPerEvent), double(kMaxZoomStepsPerEvent)));
    // A scale of 5 asks for 50 steps: 20 go out and the sum restarts at 0. Exactly 20 is within
    // the bound, so its fraction is kept.
    zoomSum_ = std::fabs(whole) > kMaxZoomStepsPerEvent ? 0 : zoomSum_ - steps * kZoomStep;
    if (steps != 0) {
      wheelSteps(steps);
      zoomStepsGiven_ = true;
    }
    record(event, "Control + wheel " + std::to_string(steps));
    return;
  }
  // Only a completed end (4) can give the least step; a cancelled one (8) just lets Control go. A
  // sum of 0.04 with no step given yet sends one step up, and it must go before the release, or it
  // would be a wheel step without Control.
  if (event.state == 4 || event.state == 8) {
    // A completed magnification that moved less than a step still zooms by one, so a
    // single short press of a zoom control does something.
    if (event.state == 4 && controlHeld_ && !zoomStepsGiven_ && std::fabs(zoomSum_) > 1e-9) {
      wheelSteps(zoomSum_ > 0 ? 1 : -1);
      record(event, std::string("Control + wheel ") + (zoomSum_ > 0 ? "1" : "-1") + " (the least a zoom gives)");
    }
    if (controlHeld_) holdControl(false);
    zoomSum_ = 0;
    zoomStepsGiven_ = false;
    record(event, "magnification ends: Control released");
    return;
  }
  // Any other state leaves the sum and a held Control as they are.
  record(event, "magnification phase " + std::to_string(event.state) + ": none");
}

}  // namespace input
