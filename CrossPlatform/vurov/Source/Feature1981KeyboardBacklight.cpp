#include "CrossPlatform/vurov/Source/Feature1981KeyboardBacklight.h"

#include "CrossPlatform/vurov/Source/RuntimeLog.h"

namespace vurov {
namespace {

using namespace feature_frame;

constexpr const char* kTag = "Feature1981KeyboardBacklight";
constexpr size_t kChangeBytes = 3;

}  // namespace

bool Feature1981KeyboardBacklight::GetBacklightDuration(short* duration) {
  std::vector<Byte> p;
  if (!request(*this, kGetBacklightDuration, {}, Cached::No, 1, p)) return false;
  if (duration) *duration = p[0];
  VUROV_TRACE(kTag, 2, "Feature1981KeyboardBacklight::GetBacklightDuration(*duration = %d, )", p[0]);
  return true;
}

bool Feature1981KeyboardBacklight::SetBacklightDuration(short duration) {
  std::vector<Byte> p;
  if (!request(*this, kSetBacklightDuration, {low_byte(static_cast<unsigned>(duration))}, Cached::No, 0, p)) {
    return false;
  }
  VUROV_TRACE(kTag, 2, "Feature1981KeyboardBacklight::SetBacklightDuration(*duration = %d)", p.empty() ? 0 : p[0]);
  return true;
}

void Feature1981KeyboardBacklight::onFeatureReport(int /*function*/, const std::vector<Byte>& payload) {
  if (payload.size() < kChangeBytes) {
    fail(ErrorCode::CommandResponseTooShort);
    return;
  }
  const short level = payload[0], mode = payload[1], status = payload[2];
  Producer<Report>::produce([level, mode, status](Report* s) { s->onBacklightChangeEvent(level, mode, status); },
                            "Feature1981KeyboardBacklight::Report::onBacklightChangeEvent");
}

VUROV_FEATURE_REGISTRATION(1981, IFeature1981KeyboardBacklight, Feature1981KeyboardBacklight)

}  // namespace vurov
