#include "CrossPlatform/vurov/Source/Feature4530DualPlatform.h"

#include "CrossPlatform/vurov/Source/RuntimeLog.h"

namespace vurov {
namespace {

using namespace feature_frame;

constexpr const char* kTag = "Feature4530DualPlatform";

}  // namespace

bool Feature4530DualPlatform::GetPlatform(short* platform) {
  std::vector<Byte> p;
  if (!request(*this, kGetPlatform, {}, Cached::No, 1, p)) return false;
  if (platform) *platform = p[0];
  VUROV_TRACE(kTag, 2, "Feature4530DualPlatform::GetPlatform(*platform = %d, )", p[0]);
  return true;
}

bool Feature4530DualPlatform::SetPlatform(short platform) {
  std::vector<Byte> p;
  if (!sendFeatureCommand(kSetPlatform, {low_byte(static_cast<unsigned>(platform))}, p, Cached::No)) return false;
  if (!p.empty()) VUROV_TRACE(kTag, 2, "Feature4530DualPlatform::SetPlatform(*platform = %d)", p[0]);
  return true;
}

void Feature4530DualPlatform::onFeatureReport(int /*function*/, const std::vector<Byte>& payload) {
  if (payload.empty()) {
    fail(ErrorCode::CommandResponseTooShort);
    return;
  }
  const short platform = payload[0];
  IFeature4530DualPlatform::produce(
      [platform](IIFeature4530DualPlatform::Report* s) { s->onPlatformChangeEvent(platform); },
      "Feature4530DualPlatform::Report::onPlatformChangeEvent");
}

VUROV_FEATURE_REGISTRATION(4530, IFeature4530DualPlatform, Feature4530DualPlatform)

}  // namespace vurov
