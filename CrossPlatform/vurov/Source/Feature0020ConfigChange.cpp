#include "CrossPlatform/vurov/Source/Feature0020ConfigChange.h"

#include "CrossPlatform/vurov/Source/RuntimeLog.h"

namespace vurov {
namespace {

using namespace feature_frame;

constexpr const char* kTag = "Feature0020ConfigChange";
constexpr size_t kCookieBytes = 2;

std::vector<Byte> cookieBytes(unsigned cookie) { return {high_byte(cookie), low_byte(cookie)}; }

}  // namespace

future<IIFeature0020ConfigChange::GetCookieResponse> Feature0020ConfigChange::GetCookie() {
  return decoded<GetCookieResponse>(
      *this, kGetCookieFunction, {}, Cached::No, kCookieBytes,
      [](const std::vector<Byte>& payload) {
        GetCookieResponse r;
        r.cookie = static_cast<uint16_t>(be16(payload, 0));
        VUROV_TRACE(kTag, 2, "Feature0020ConfigChange::GetCookie() -> cookie=0x%04x", r.cookie);
        return r;
      },
      "decoding Feature0020ConfigChange::GetCookie response");
}

future<void> Feature0020ConfigChange::SetComplete(uint16_t cookie) {
  VUROV_TRACE(kTag, 2, "Feature0020ConfigChange::SetComplete(cookie=0x%04x", cookie);
  return acknowledged(*this, kSetCompleteFunction, cookieBytes(cookie), Cached::No,
                      "decoding Feature0020ConfigChange::SetComplete response");
}

bool Feature0020ConfigChange::GetConfigurationCookie(unsigned short* cookie) {
  std::vector<Byte> payload;
  if (!request(*this, kGetCookieFunction, {}, Cached::No, kCookieBytes, payload)) return false;
  if (cookie) *cookie = static_cast<unsigned short>(be16(payload, 0));
  return true;
}

bool Feature0020ConfigChange::SetConfigurationComplete(unsigned short cookie) {
  std::vector<Byte> payload;
  return request(*this, kSetCompleteFunction, cookieBytes(cookie), Cached::No, 0, payload);
}

void Feature0020ConfigChange::onUnexpectedResponse(unsigned function, unsigned swid,
                                                   const std::vector<Byte>& payload) {
  VUROV_TRACE(kTag, 2, "Feature0020ConfigChange::onUnexpectedResponse(func=%d, swid=0x%x)", function, swid);
  if (function != kSetCompleteFunction) return;
  if (payload.size() < kCookieBytes) {
    fail(ErrorCode::CommandResponseInvalid);
    return;
  }
  const auto cookie = static_cast<unsigned short>(be16(payload, 0));
  Producer<ConfigReport>::produce([swid, cookie](ConfigReport* s) { s->onCookieSet(swid, cookie); },
                                  "Feature0020ConfigChange::ConfigReport::onCookieSet");
}

VUROV_FEATURE_REGISTRATION(0020, IFeature0020ConfigChange, Feature0020ConfigChange)

}  // namespace vurov
