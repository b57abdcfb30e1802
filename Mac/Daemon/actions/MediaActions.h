/*
 * Declares the media action classes, which hold no data and consist of static functions. Classes
 * that come in pairs share a support struct: Up and Down differ in the bool they pass, and the
 * struct chooses the key from it. Execution uses only the injector from the context and ignores
 * the assignment data, the device and the last integer. A class states its repeat behaviour by
 * declaring further static functions, which are found through the concrete type and not by virtual
 * dispatch.
 */
#pragma once
// Volume, mute, play/pause, next and previous track, and screen brightness: the
// keyboard's media keys, which the desktop routes (to the sound server, the media
// player over MPRIS, the backlight). All stateless; volume and brightness repeat while
// held.

#include <cstdint>
#include <string_view>

#include "Mac/Daemon/actions/QBActionBase.h"

class ActionInjector;

// Support classes with the shared code.
struct QBVolumeControl {
  // True raises the volume, false lowers it; one call posts one key.
  static void executeAction(ActionInjector& injector, bool up);
};
struct QBPreviousNextControl {
  // Here "up" means the next track and "down" the previous one.
  static void executeAction(ActionInjector& injector, bool up);
};
struct QBBrightnessControl {
  static void executeAction(ActionInjector& injector, bool up);
};

// Adds nothing to the stateless base; it gives the media actions a common type.
class QBMediaActionBase : public QBStatelessActionBase {};

class QBVolumeControlUpAction : public QBMediaActionBase {
 public:
  static std::string_view className() { return "QBVolumeControlUpAction"; }
  // Held input may repeat this action, so each execution has to be one complete step that needs no
  // matching release call.
  static bool canAutoRepeat() { return true; }
  static void executeActionWithData(const ActionContext& context, const AssignmentData&, QBDravikDevice*, std::int32_t) {
    QBVolumeControl::executeAction(context.injector, true);
  }
};
class QBVolumeControlDownAction : public QBMediaActionBase {
 public:
  static std::string_view className() { return "QBVolumeControlDownAction"; }
  static bool canAutoRepeat() { return true; }
  static void executeActionWithData(const ActionContext& context, const AssignmentData&, QBDravikDevice*, std::int32_t) {
    QBVolumeControl::executeAction(context.injector, false);
  }
};
class QBMuteAction : public QBMediaActionBase {
 public:
  static std::string_view className() { return "QBMuteAction"; }
  // Takes no direction and posts the same key each time, so whether sound ends up on or off is not
  // known here. It declares no repeat, unlike the volume steps.
  static void executeActionWithData(const ActionContext& context, const AssignmentData&, QBDravikDevice*, std::int32_t);
};
class QBPlayPauseAction : public QBMediaActionBase {
 public:
  static std::string_view className() { return "QBPlayPauseAction"; }
  static void executeActionWithData(const ActionContext& context, const AssignmentData&, QBDravikDevice*, std::int32_t);
};
class QBPreviousNextControlUpAction : public QBMediaActionBase {
 public:
  static std::string_view className() { return "QBPreviousNextControlUpAction"; }
  // Uses the custom gesture flag and not canAutoRepeat(), which the volume and brightness classes
  // declare.
  static bool canAutoRepeatInCustomGesture() { return true; }
  // Gives 400 ms as the time before a new gesture, matching the Down class; change both together
  // to keep the two directions alike.
  static std::int32_t timeBeforeNewGestureCanBePerformedInMs() { return 400; }
  static void executeActionWithData(const ActionContext& context, const AssignmentData&, QBDravikDevice*, std::int32_t) {
    QBPreviousNextControl::executeAction(context.injector, true);
  }
};
class QBPreviousNextControlDownAction : public QBMediaActionBase {
 public:
  static std::string_view className() { return "QBPreviousNextControlDownAction"; }
  static bool canAutoRepeatInCustomGesture() { return true; }
  static std::int32_t timeBeforeNewGestureCanBePerformedInMs() { return 400; }
  static void executeActionWithData(const ActionContext& context, const AssignmentData&, QBDravikDevice*, std::int32_t) {
    QBPreviousNextControl::executeAction(context.injector, false);
  }
};
class QBBrightnessControlUpAction : public QBMediaActionBase {
 public:
  static std::string_view className() { return "QBBrightnessControlUpAction"; }
  static bool canAutoRepeat() { return true; }
  static void executeActionWithData(const ActionContext& context, const AssignmentData&, QBDravikDevice*, std::int32_t) {
    // The bool is the only difference from the Down class, so a swapped value would reverse the
    // control without any compile error.
    QBBrightnessControl::executeAction(context.injector, true);
  }
};
class QBBrightnessControlDownAction : public QBMediaActionBase {
 public:
  static std::string_view className() { return "QBBrightnessControlDownAction"; }
  static bool canAutoRepeat() { return true; }
  static void executeActionWithData(const ActionContext& context, const AssignmentData&, QBDravikDevice*, std::int32_t) {
    QBBrightnessControl::executeAction(context.injector, false);
  }
};
