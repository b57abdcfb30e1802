#include "CrossPlatform/vurov/Source/Feature1814ChangeHost.h"

#include "CrossPlatform/vurov/Source/GetAndCatch.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"

namespace vurov {
namespace {

using namespace feature_frame;

constexpr const char* kTag = "Feature1814ChangeHost";
constexpr size_t kHostInfoBytes = 2;

}  // namespace

bool Feature1814ChangeHost::GetHostInfo(short* nbHost, short* currHost, short* flags) {
  std::vector<Byte> p;
  if (!request(*this, kGetHostInfo, {}, Cached::No, kHostInfoBytes, p)) return false;
  p.resize(3, 0);
  if (nbHost) *nbHost = p[0];
  if (currHost) *currHost = p[1];
  if (flags) *flags = p[2];
  VUROV_TRACE(kTag, 2, "Feature1814ChangeHost::GetHostInfo( *nbHost = %d, *currHost = %d  *flags = %d)", p[0], p[1],
              p[2]);
  return true;
}

bool Feature1814ChangeHost::SetCurrentHost(short host, bool waitReply) {
  const std::vector<Byte> params{low_byte(static_cast<unsigned>(host))};
  bool ok;
  if (waitReply) {
    std::vector<Byte> p;
    ok = sendFeatureCommand(kSetCurrentHost, params, p, Cached::No);
  } else {
    get_and_catch(sendFeatureCommandNoReply(kSetCurrentHost, params));
    ok = errcode == ErrorCode::Success;
  }
  if (ok) VUROV_TRACE(kTag, 2, "Feature1814ChangeHost::SetCurrentHost(currHost = %d)", host);
  return ok;
}

bool Feature1814ChangeHost::GetCookies(short* count, short* cookies) {
  if (!count || !cookies || *count <= 0) return false;
  std::vector<Byte> p;
  if (!request(*this, kGetCookies, {}, Cached::No, 0, p)) return false;
  const auto n = static_cast<short>(p.size());
  if (*count < n) return false;
  *count = n;
  for (short i = 0; i < n; ++i) cookies[i] = p[static_cast<size_t>(i)];
  VUROV_TRACE(kTag, 2, "Feature1814ChangeHost::GetCookies(sizeOfCookiesArray = %d)", n);
  return true;
}

bool Feature1814ChangeHost::SetCookie(short host, short cookie) {
  std::vector<Byte> p;
  if (!request(*this, kSetCookie, {low_byte(static_cast<unsigned>(host)), low_byte(static_cast<unsigned>(cookie))},
               Cached::No, 0, p)) {
    return false;
  }
  p.resize(2, 0);
  VUROV_TRACE(kTag, 2, "Feature1814ChangeHost::SetCookie(hostIndex = %d cookie = %d )", p[0], p[1]);
  std::shared_ptr<IDevice> owner = device();  // gone: an empty pointer, DeviceRemoved in the status
  Producer<CookieChange>::produce(
      [owner, host, cookie](CookieChange* s) { s->onCookieChange(owner, host, cookie); },
      "Feature1814ChangeHost::CookieChange::onCookieChange");
  return true;
}

VUROV_FEATURE_REGISTRATION(1814, IFeature1814ChangeHost, Feature1814ChangeHost)

}  // namespace vurov
