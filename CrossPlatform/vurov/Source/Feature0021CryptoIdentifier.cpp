#include "CrossPlatform/vurov/Source/Feature0021CryptoIdentifier.h"

#include "CrossPlatform/vurov/Source/RuntimeLog.h"

namespace vurov {
namespace {

using namespace feature_frame;

constexpr const char* kTag = "Feature0021CryptoIdentifier";
constexpr size_t kHalf = 16;

}  // namespace

bool Feature0021CryptoIdentifier::GetIdentifier(std::vector<unsigned char>& identifier) {
  identifier.clear();
  for (int function : {kGetFirstHalf, kGetSecondHalf}) {
    std::vector<Byte> payload;
    if (!sendFeatureCommand(function, {}, payload, Cached::No)) {
      VUROV_TRACE(kTag, 2, "Feature0021CryptoIdentifier::GetIdentifier fail");
      return false;
    }
    if (payload.size() < kHalf) {
      VUROV_TRACE(kTag, 2, "Feature0021CryptoIdentifier::GetIdentifier fail, too short");
      return fail(ErrorCode::CommandResponseTooShort);
    }
    identifier.insert(identifier.end(), payload.begin(), payload.begin() + kHalf);
  }
  VUROV_TRACE(kTag, 2, "Feature0021CryptoIdentifier::GetIdentifier success, starts with %02x%02x", identifier[0],
              identifier[1]);
  return true;
}

bool Feature0021CryptoIdentifier::RegenerateIdentifier() {
  std::vector<Byte> payload;
  const bool ok = sendFeatureCommand(kRegenerate, {}, payload, Cached::No);
  if (ok) {
    VUROV_TRACE(kTag, 2, "Feature0021CryptoIdentifier::RegenerateIdentifier success");
  } else {
    VUROV_TRACE(kTag, 2, "Feature0021CryptoIdentifier::RegenerateIdentifier fail");
  }
  return ok;
}

void Feature0021CryptoIdentifier::onUnexpectedResponse(unsigned function, unsigned swid,
                                                       const std::vector<Byte>& /*payload*/) {
  VUROV_TRACE(kTag, 2, "Feature0021CryptoIdentifier::onUnexpectedResponse(func=%d, swid=0x%x)", function, swid);
  if (function != kRegenerate) return;
  Producer<RegenDetect>::produce([swid](RegenDetect* s) { s->onRegenerateIdentifier(swid); },
          "Feature0021CryptoIdentifier::RegenDetect::onRegenerateIdentifier");
}

VUROV_FEATURE_REGISTRATION(0021, IFeature0021CryptoIdentifier, Feature0021CryptoIdentifier)

}  // namespace vurov
