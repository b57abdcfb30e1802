/*
 * Handles the Fn state per host: a read or write names a host index, and device reports are passed
 * to subscribers. Read answers and reports share one four-byte record of host, state, default
 * state and capabilities mask.
 */
#include "CrossPlatform/vurov/Source/Feature40A3FnInversion.h"

#include "CrossPlatform/vurov/Source/RuntimeLog.h"

namespace vurov {
namespace {

using namespace feature_frame;

constexpr const char* kTag = "Feature40A3FnInversion";
constexpr size_t kRecordBytes = 4;

}  // namespace

bool Feature40A3FnInversion::GetGlobalFnInversion(Byte& hostIndex, bool& state, bool& defaultState,
                                                  int* capabilitiesMask) {
  std::vector<Byte> p;
  if (!request(*this, kGetGlobalFnInversion, {hostIndex}, Cached::No, kRecordBytes, p)) return false;
  // The index is both input and output: the caller's value selects the host and is then replaced
  // by the one in the answer. It stays unchanged if the request fails.
  hostIndex = p[0];
  state = p[1] != 0;
  defaultState = p[2] != 0;
  if (capabilitiesMask) *capabilitiesMask = p[3];
  return true;
}

bool Feature40A3FnInversion::SetGlobalFnInversion(Byte hostIndex, bool state) {
  std::vector<Byte> p;
  if (!sendFeatureCommand(kSetGlobalFnInversion, {hostIndex, static_cast<Byte>(state ? 1 : 0)}, p, Cached::No)) {
    VUROV_TRACE(kTag, 2, "sendFeatureCommand failed");
    return false;
  }
  // Only the length of the answer is checked; its state is not compared with the requested one.
  if (p.size() < kRecordBytes) {
    VUROV_TRACE(kTag, 2, "sendFeatureCommand failed, CommandResponseTooShort");
    return fail(ErrorCode::CommandResponseTooShort);
  }
  return true;
}

void Feature40A3FnInversion::onFeatureReport(int /*function*/, const std::vector<Byte>& payload) {
  if (payload.size() < kRecordBytes) {
    // There is no caller to return false to, so a short report is recorded as an error and no
    // event follows.
    fail(ErrorCode::CommandResponseTooShort);
    return;
  }
  const short host = payload[0];
  const bool state = payload[1] != 0;
  const bool defaultState = payload[2] != 0;
  const int mask = payload[3];
  IFeature40A3FnInversion::produce(
      [host, state, defaultState, mask](IIFeature40A3FnInversion::Report* s) {
        s->onFLockChange(host, state, defaultState, mask);
      },
      "Feature40A3FnInversion::Report::onFLockChange");
}

VUROV_FEATURE_REGISTRATION(40A3, IFeature40A3FnInversion, Feature40A3FnInversion)

}  // namespace vurov
