/*
 * Reads the Fn state together with its default, writes the state, and announces writes made by
 * other programs. Reads and writes both demand a two-byte answer, while the event path needs only
 * the first byte.
 */
#include "CrossPlatform/vurov/Source/Feature40A2FnInversion.h"

#include "CrossPlatform/vurov/Source/RuntimeLog.h"

namespace vurov {
namespace {

using namespace feature_frame;

constexpr const char* kTag = "Feature40A2FnInversion";
constexpr size_t kAnswerBytes = 2;

}  // namespace

bool Feature40A2FnInversion::GetGlobalFnInversion(bool& state, bool& defaultState) {
  std::vector<Byte> p;
  if (!request(*this, kGetGlobalFnInversion, {0x00}, Cached::No, kAnswerBytes, p)) return false;
  state = p[0] != 0;
  defaultState = p[1] != 0;
  return true;
}

bool Feature40A2FnInversion::SetGlobalFnInversion(bool state) {
  // A failure here ends the call before anything is sent.
  if (!configured_for_write(*this, kTag, 2, __PRETTY_FUNCTION__)) return false;
  std::vector<Byte> p;
  if (!sendFeatureCommand(kSetGlobalFnInversion, {static_cast<Byte>(state ? 1 : 0)}, p, Cached::No)) {
    VUROV_TRACE(kTag, 2, "sendFeatureCommand failed");
    return false;
  }
  // The command has already been sent at this point, so false does not prove that the state is
  // unchanged.
  if (p.size() < kAnswerBytes) {
    VUROV_TRACE(kTag, 2, "sendFeatureCommand failed, CommandResponseTooShort");
    return fail(ErrorCode::CommandResponseTooShort);
  }
  return true;
}

void Feature40A2FnInversion::onUnexpectedResponse(unsigned function, unsigned swid, const std::vector<Byte>& payload) {
  // Other functions and empty payloads are dropped silently, so payload[0] exists below.
  if (function != kSetGlobalFnInversion || payload.empty()) return;
  const bool state = payload[0] != 0;
  IFeature40A2FnInversion::produce(
      [swid, state](IIFeature40A2FnInversion::SettingChange* s) { s->onSettingChange(swid, state); },
      "Feature40A2FnInversion::SettingChange::onSettingChange");
}

VUROV_FEATURE_REGISTRATION(40A2, IFeature40A2FnInversion, Feature40A2FnInversion)

}  // namespace vurov
