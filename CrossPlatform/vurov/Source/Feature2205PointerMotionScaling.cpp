/*
 * Reads and writes one 16-bit scaling value, passing it between an int and two bytes, high byte
 * first.
 */
#include "CrossPlatform/vurov/Source/Feature2205PointerMotionScaling.h"

#include "CrossPlatform/vurov/Source/RuntimeLog.h"

namespace vurov {
namespace {

using namespace feature_frame;

constexpr const char* kTag = "Feature2205PointerMotionScaling";
constexpr size_t kValueBytes = 2;

}  // namespace

bool Feature2205PointerMotionScaling::GetPointerScalingValue(int* currentScalingValue) {
  std::vector<Byte> p;
  if (!request(*this, kGetPointerScalingValue, {}, Cached::No, kValueBytes, p)) return false;
  const int value = static_cast<int>(be16(p, 0));
  if (currentScalingValue) *currentScalingValue = value;
  VUROV_TRACE(kTag, 2, "Feature2205PointerMotionScaling::GetPointerScalingValue( *currentScalingValue = %d, )", value);
  return true;
}

bool Feature2205PointerMotionScaling::SetPointerScalingValue(int scalingValue) {
  // Must succeed before the write; otherwise nothing is sent.
  if (!configured_for_write(*this, kTag, 2, __PRETTY_FUNCTION__)) return false;
  const auto value = static_cast<unsigned>(scalingValue);
  std::vector<Byte> p;
  // Only the low 16 bits travel: -1 is sent as FF FF and 65541 as 00 05. No range check rejects
  // larger values.
  if (!sendFeatureCommand(kSetPointerScalingValue, {high_byte(value & 0xFFFF), low_byte(value)}, p, Cached::No)) {
    return false;
  }
  // The answer serves only the trace, so a short one does not make the write fail.
  if (p.size() >= kValueBytes) {
    VUROV_TRACE(kTag, 2, "Feature2205PointerMotionScaling::SetPointerScalingValue(currentScalingValue = %d)",
                static_cast<int>(be16(p, 0)));
  }
  return true;
}

VUROV_FEATURE_REGISTRATION(2205, IFeature2205PointerMotionScaling, Feature2205PointerMotionScaling)

}  // namespace vurov
