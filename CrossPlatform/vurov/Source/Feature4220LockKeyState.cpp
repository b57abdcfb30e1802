#include "CrossPlatform/vurov/Source/Feature4220LockKeyState.h"

#include "CrossPlatform/vurov/Source/RuntimeLog.h"

namespace vurov {

using namespace feature_frame;

bool Feature4220LockKeyState::GetLockState(short* lockStates) {
  std::vector<Byte> p;
  if (!request(*this, kGetLockState, {}, Cached::No, 1, p)) return false;
  if (lockStates) *lockStates = p[0];
  VUROV_TRACE("Feature4220LockKeyState", 2, "Feature4220LockKeyState::GetLockState(*lockStates = %d)", p[0]);
  return true;
}

void Feature4220LockKeyState::onFeatureReport(int /*function*/, const std::vector<Byte>& payload) {
  if (payload.empty()) {
    fail(ErrorCode::CommandResponseTooShort);
    return;
  }
  const short locks = payload[0];
  IFeature4220LockKeyState::produce([locks](IIFeature4220LockKeyState::Report* s) { s->onLockKeyChange(locks); },
                                    "Feature4220LockKeyState::Report::onLockKeyChange");
}

VUROV_FEATURE_REGISTRATION(4220, IFeature4220LockKeyState, Feature4220LockKeyState)

}  // namespace vurov
