#pragma once
// Turns the injector's system gesture events into what a Linux desktop understands:
//
//   navigation swipe (29/16) completed (state 4): KEY_BACK for mask 4, KEY_FORWARD for 8
//       (the mask of its first progress step); cancelled (8): nothing;
//   application swipe (29/6): its scroll already left as wheel motion; a deliberate end
//       after more travel than the setting gives KEY_BACK (travel forward in the swipe's
//       sense) or KEY_FORWARD;
//   dock swipe (30/23) completed: horizontally the workspace to the left (mask 4) or to
//       the right (mask 8), vertically the overview; cancelled: nothing;
//   magnification: Control held from its begin (1) to its end (4 or 8), one wheel step
//       (REL_WHEEL 1, REL_WHEEL_HI_RES 120) per 0.1 of summed scale, up for expansion, at
//       most 20 steps an event (the rest of a larger scale is dropped); a completed
//       magnification that moved by less than a step gives one step at its end; a scale
//       that is no finite number gives nothing;
//   rotation, smart zoom, the notification-centre swipe and touch frames: logged, no
//       output.
// Phased scrolling and momentum need no translation: the injector posts them as
// REL_WHEEL_HI_RES / REL_HWHEEL_HI_RES after its arbitration. Every translated record
// goes to the injector's gesture logger.

#include <cstdint>
#include <memory>
#include <string>

#include "Platform/input/QBInjectorFactory.h"
#include "Platform/input/SyntheticEvents.h"

namespace input {

class DesktopCommands;
class OutputQueue;

class DesktopGestureTranslator final : public GestureTranslator {
 public:
  // Travel (in the application swipe's posted units) a deliberate end needs to navigate.
  static constexpr double kDefaultAppSwipeTravel = 1000.0;

  // The dock swipes' commands go to `desktop`, the keys and wheel steps to `queue`; both
  // must outlive the translator.
  DesktopGestureTranslator(QBGestureLogger* logger, DesktopCommands& desktop, OutputQueue& queue,
                           double appSwipeTravel = kDefaultAppSwipeTravel);
  ~DesktopGestureTranslator() override;

  void postGestureEvent(const GestureEvent& event) override;

  bool controlHeld() const { return controlHeld_; }

  // An injector factory's maker whose injectors each carry a translator of their own over
  // `desktop`, which must outlive them, and the factory's queue (the agent's composition
  // makes its factory so, with its desktop commands and its output queue).
  static QBInjectorFactory::Maker injectorMaker(DesktopCommands& desktop);

 private:
  void record(const GestureEvent& event, std::string output);
  void navigationSwipe(const GestureEvent& event);
  void applicationSwipe(const GestureEvent& event);
  void dockSwipe(const GestureEvent& event);
  void magnification(const GestureEvent& event);
  bool tapKey(uint16_t code);
  void holdControl(bool press);
  void wheelSteps(int steps);

  QBGestureLogger* logger_;
  DesktopCommands& desktop_;
  OutputQueue& queue_;
  double appSwipeTravel_;
  unsigned navigationMask_ = 0;
  unsigned dockMask_ = 0;
  double appSwipeTravelled_ = 0;
  double zoomSum_ = 0;
  bool zoomStepsGiven_ = false;
  bool controlHeld_ = false;
};

}  // namespace input
