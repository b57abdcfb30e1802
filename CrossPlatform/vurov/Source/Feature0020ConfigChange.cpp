#include "CrossPlatform/vurov/Source/Feature0020ConfigChange.h"

#include "CrossPlatform/vurov/Source/RuntimeLog.h"

namespace vurov {
namespace {

constexpr const char* kTag = "Feature0020ConfigChange";
bool inclusion = false;

}  // namespace

future<IIFeature0020ConfigChange::GetCookieResponse> Feature0020ConfigChange::GetCookie() {
  auto reply = send(kGetCookieFunction, {}, Cached::No, {}, {}, 0, RequestOptions::None);
  return reply.on(immediate()).then(
      [](future<std::vector<Byte>> answered) {
        std::vector<Byte> payload = answered.get();
        if (payload.size() < 2) payload.resize(2, 0);
        GetCookieResponse r;
        r.cookie = static_cast<uint16_t>(payload[0] << 8 | payload[1]);
        VUROV_TRACE(kTag, 2, "Feature0020ConfigChange::GetCookie() -> cookie=0x%04x", r.cookie);
        return r;
      },
      "decoding Feature0020ConfigChange::GetCookieResponse");
}

future<void> Feature0020ConfigChange::SetComplete(uint16_t cookie) {
  VUROV_TRACE(kTag, 2, "Feature0020ConfigChange::SetComplete(cookie=0x%04x", cookie);
  auto reply = send(kSetCompleteFunction, {static_cast<Byte>(cookie >> 8), static_cast<Byte>(cookie)}, Cached::No,
                    {}, {}, 0, RequestOptions::None);
  return reply.on(immediate()).then([](future<std::vector<Byte>> answered) { answered.get(); },
                                    "Feature0020ConfigChange::SetComplete answered");
}

IFeatureForceInclusion0020::IFeatureForceInclusion0020() {
  if (!inclusion) inclusion = true;
}

namespace {

[[maybe_unused]] const bool registered = [] {
  inclusion = true;
  Feature::FeatureFactory::register_feature(typeid(IFeature0020ConfigChange), 0x0020,
                                            &FeatureCreator<Feature0020ConfigChange>::create_feature,
                                            FeatureProtocol::Vxr20);
  return true;
}();

}  // namespace
}  // namespace vurov
