#include "CrossPlatform/vurov/Source/Feature2005ButtonSwapCancel.h"

#include "CrossPlatform/vurov/Source/RuntimeLog.h"

namespace vurov {
namespace {

using namespace feature_frame;

constexpr const char* kTag = "Feature2005ButtonSwapCancel";

}  // namespace

bool Feature2005ButtonSwapCancel::GetSwapMode(bool* swapCancel) {
  std::vector<Byte> p;
  if (!request(*this, kGetSwapMode, {}, Cached::No, 1, p)) return false;
  if (swapCancel) *swapCancel = p[0] != 0;
  return true;
}

bool Feature2005ButtonSwapCancel::SetSwapMode(bool swapCancel) {
  if (!configured_for_write(*this, kTag, 2, __PRETTY_FUNCTION__)) return false;
  std::vector<Byte> p;
  if (!sendFeatureCommand(kSetSwapMode, {static_cast<Byte>(swapCancel ? 1 : 0)}, p, Cached::No)) {
    VUROV_TRACE(kTag, 2, "sendFeatureCommand failed");
    return false;
  }
  if (p.empty()) {
    VUROV_TRACE(kTag, 2, "sendFeatureCommand failed, CommandResponseTooShort");
    return fail(ErrorCode::CommandResponseTooShort);
  }
  return true;
}

void Feature2005ButtonSwapCancel::onUnexpectedResponse(unsigned function, unsigned swid,
                                                       const std::vector<Byte>& payload) {
  if (function != kSetSwapMode || payload.empty()) return;
  const bool swapCancel = payload[0] != 0;
  IFeature2005ButtonSwapCancel::produce(
      [swid, swapCancel](IIFeature2005ButtonSwapCancel::SettingChange* s) { s->onSettingChange(swid, swapCancel); },
      "Feature2005ButtonSwapCancel::SettingChange::onSettingChange");
}

VUROV_FEATURE_REGISTRATION(2005, IFeature2005ButtonSwapCancel, Feature2005ButtonSwapCancel)

}  // namespace vurov
