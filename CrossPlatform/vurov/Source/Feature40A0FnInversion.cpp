/*
 * Reads and writes a single keyboard-wide Fn state, asking the device afresh on each call.
 */
#include "CrossPlatform/vurov/Source/Feature40A0FnInversion.h"

namespace vurov {

using namespace feature_frame;

bool Feature40A0FnInversion::GetGlobalFnInversion(bool& inverted) {
  std::vector<Byte> p;
  if (!request(*this, kGetGlobalFnInversion, {}, Cached::No, 1, p)) return false;
  // Exactly 1 counts as inverted: 0x11 gives true, while 0x02 gives false.
  inverted = (p[0] & 0x0F) == 1;
  return true;
}

bool Feature40A0FnInversion::SetGlobalFnInversion(bool inverted) {
  std::vector<Byte> p;
  return request(*this, kSetGlobalFnInversion, {static_cast<Byte>(inverted ? 1 : 0)}, Cached::No, 1, p);
}

VUROV_FEATURE_REGISTRATION(40A0, IFeature40A0FnInversion, Feature40A0FnInversion)

}  // namespace vurov
