/*
 * Switches the device's analysis mode, reads its four movement counters and tells subscribers when
 * another program does either. Direct calls return their results to the caller, while
 * onUnexpectedResponse decodes the same payload layouts and passes them on as events. Both paths
 * share the counter decoding, which needs 16 bytes, so each checks the length first.
 */
#include "CrossPlatform/vurov/Source/Feature2250ActivityTracking.h"

#include <array>

#include "CrossPlatform/vurov/Source/CounterPayload.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"

namespace vurov {
namespace {

using namespace feature_frame;

constexpr const char* kTag = "Feature2250ActivityTracking";
constexpr size_t kModeBytes = 2;
constexpr size_t kDataBytes = 16;

// +X, -X, +Y, -Y of a payload of at least 16 bytes.
std::array<uint32_t, 4> countersOf(const std::vector<Byte>& p) { return counter_payload::counters<4>(p); }

}  // namespace

bool Feature2250ActivityTracking::getAnalysisMode(bool& mode, bool* secondFlag) {
  std::vector<Byte> p;
  if (!sendFeatureCommand(kGetAnalysisMode, {}, p, Cached::No)) {
    VUROV_TRACE(kTag, 2, "sendFeatureCommand failed");
    return false;
  }
  // An empty answer is an error, and the caller's mode keeps its old value.
  if (p.empty()) return fail(ErrorCode::CommandResponseTooShort);
  // The second byte is optional: a one-byte answer is padded with 0, which reads as a clear second
  // flag.
  p.resize(kModeBytes, 0);
  mode = p[0] != 0;
  if (secondFlag) *secondFlag = (p[1] & 0x01) != 0;
  return true;
}

bool Feature2250ActivityTracking::setAnalysisMode(bool mode) {
  if (!configured_for_write(*this, kTag, 2, __PRETTY_FUNCTION__)) return false;
  std::vector<Byte> p;
  // Success means the command went through; the content of the answer is not compared with the
  // requested mode.
  if (!sendFeatureCommand(kSetAnalysisMode, {static_cast<Byte>(mode ? 1 : 0)}, p, Cached::No)) {
    VUROV_TRACE(kTag, 2, "sendFeatureCommand failed");
    return false;
  }
  return true;
}

bool Feature2250ActivityTracking::getAnalysisData(int& posX, int& negX, int& posY, int& negY) {
  std::vector<Byte> p;
  // On failure the four outputs are left untouched, so callers must test the result before using
  // them.
  if (!request(*this, kGetAnalysisData, {}, Cached::No, kDataBytes, p)) return false;
  const auto c = countersOf(p);
  posX = static_cast<int>(c[0]);
  negX = static_cast<int>(c[1]);
  posY = static_cast<int>(c[2]);
  negY = static_cast<int>(c[3]);
  // Logs the unsigned values, so a counter of 0xFFFFFFFF shows as 4294967295 here while the caller
  // receives -1.
  VUROV_TRACE(kTag, 2, "posX=%u, negX=%u, posY=%u, negY=%u", c[0], c[1], c[2], c[3]);
  return true;
}

void Feature2250ActivityTracking::onUnexpectedResponse(unsigned function, unsigned swid,
                                                       const std::vector<Byte>& payload) {
  VUROV_TRACE(kTag, 2, "func=%d, swid=0x%x", function, swid);
  if (function == kSetAnalysisMode) {
    // An empty payload is published as mode off, not dropped.
    const bool mode = !payload.empty() && payload[0] != 0;
    IFeature2250ActivityTracking::produce(
        [swid, mode](IIFeature2250ActivityTracking::Event* s) { s->onModeChanged(swid, mode); },
        "Feature2250ActivityTracking:::Event::onModeChanged");
  } else if (function == kGetAnalysisData && payload.size() >= kDataBytes) {
    const auto c = countersOf(payload);
    // The lambda holds its own copy of the counters and does not refer to the payload.
    IFeature2250ActivityTracking::produce(
        [swid, c](IIFeature2250ActivityTracking::Event* s) {
          s->onDataFetched(swid, static_cast<int>(c[0]), static_cast<int>(c[1]), static_cast<int>(c[2]),
                           static_cast<int>(c[3]));
        },
        "Feature2250ActivityTracking:::Event::onDataFetched");
  }
}

VUROV_FEATURE_REGISTRATION(2250, IFeature2250ActivityTracking, Feature2250ActivityTracking)

}  // namespace vurov
