/*
 * Maps the media actions to key numbers and hands them to the injector, then lists which class
 * serves which task. The paired controls get their direction as a bool from the classes in the
 * header.
 */
#include "Mac/Daemon/actions/MediaActions.h"

#include "Mac/Daemon/actions/BuiltInActionClasses.h"
#include "Mac/Daemon/actions/ActionClassOf.h"
#include "Mac/Daemon/actions/ActionInjector.h"
#include "Mac/Daemon/actions/QBActionRegistry.h"

namespace {

// The system's media key types.
enum AuxKey : std::uint8_t {
  // The values reach postAuxKey unchanged, so renumbering one changes the key that is sent.
  kSoundUp = 0,
  kSoundDown = 1,
  kBrightnessUp = 2,
  kBrightnessDown = 3,
  kMute = 7,
  kPlay = 16,
  kNext = 17,
  kPrevious = 18,
};

}  // namespace

void QBVolumeControl::executeAction(ActionInjector& injector, bool up) { injector.postAuxKey(up ? kSoundUp : kSoundDown); }

void QBPreviousNextControl::executeAction(ActionInjector& injector, bool up) {
  // Up gives 18 - 1 = 17, the next track, and down gives 18, the previous one. This relies on
  // kNext being exactly one below kPrevious.
  injector.postAuxKey(static_cast<std::uint8_t>(kPrevious - (up ? 1 : 0)));
}

void QBBrightnessControl::executeAction(ActionInjector& injector, bool up) {
  injector.postAuxKey(up ? kBrightnessUp : kBrightnessDown);
}

void QBMuteAction::executeActionWithData(const ActionContext& context, const AssignmentData&, QBDravikDevice*, std::int32_t) {
  context.injector.postAuxKey(kMute);
}

void QBPlayPauseAction::executeActionWithData(const ActionContext& context, const AssignmentData&, QBDravikDevice*, std::int32_t) {
  context.injector.postAuxKey(kPlay);
}

const ActionClassRows& mediaActionClasses() {
  // Brightness runs opposite to volume: the lower number, 111, is down.
  static const ActionClassRows rows = {
      {actionClass<QBVolumeControlUpAction>(), 1},
      {actionClass<QBVolumeControlDownAction>(), 2},
      {actionClass<QBMuteAction>(), 3},
      {actionClass<QBPlayPauseAction>(), 4},
      {actionClass<QBPreviousNextControlUpAction>(), 5},
      {actionClass<QBPreviousNextControlDownAction>(), 6},
      {actionClass<QBBrightnessControlDownAction>(), 111},
      {actionClass<QBBrightnessControlUpAction>(), 112},
  };
  return rows;
}
