#include "CrossPlatform/vurov/Source/Feature0000Root.h"

#include "CrossPlatform/vurov/Source/GetAndCatch.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"

namespace vurov {
namespace {

bool inclusion = false;

using root_wire::kGetFeatureFunction;
using root_wire::kPingEchoPosition;
using root_wire::kPingFunction;

}  // namespace

future<IFeature0000Root::GetFeatureResponse> Feature0000Root::GetFeature(uint32_t featureId, Cached cached) {
  VUROV_TRACE("Feature0000Root", 2, "Feature0000Root::GetFeature(featureId=0x%08x)", featureId);
  auto reply = send(kGetFeatureFunction, root_wire::get_feature_params(featureId), cached, {}, {}, 0,
                    RequestOptions::PingFirst);
  return reply.on(immediate()).then(
      [featureId](future<std::vector<Byte>> answered) {
        const std::vector<Byte>& p = answered.get();
        VUROV_TRACE("Feature0000Root", 2, "Decoding %02X %02X %02X %02X %02X %02X %02X...", vextor::byte_at(p, 0),
                    vextor::byte_at(p, 1), vextor::byte_at(p, 2), vextor::byte_at(p, 3), vextor::byte_at(p, 4),
                    vextor::byte_at(p, 5), vextor::byte_at(p, 6));
        const GetFeatureResponse r = root_wire::decode_get_feature(p);
        VUROV_TRACE("Feature0000Root", 2,
                    "Feature0000Root::GetFeature(featureId=0x%08x) -> index=%d, engineering=%d, hidden=%d, "
                    "obsolete=%d, version=%d)",
                    featureId, r.index, r.engineering, r.hidden, r.obsolete, r.version);
        return r;
      },
      "decoding IFeature0000Root::GetFeature");
}

future<IFeature0000Root::TargetSwResponse> Feature0000Root::TargetSw() {
  VUROV_TRACE("Feature0000Root", 2, "Feature0000Root::TargetSw() initiate");
  auto self = shared_from_this();
  VUROV_TRACE("Feature0000Root", 2, "Feature0000Root::TargetSw()");
  auto reply = send(kPingFunction, {0, 0, 0}, Cached::Yes, {}, {}, 0, RequestOptions::None);
  return reply.on(immediate()).then(
      [self](future<std::vector<Byte>> answered) {
        const TargetSwResponse r = root_wire::decode_target_sw(answered.get());
        VUROV_TRACE("Feature0000Root", 2, "Feature0000Root::TargetSw() -> protocol = %d, targetsw = %d", r.protocol,
                    r.targetsw);
        return r;
      },
      "decoding Feature0000Root::TargetSw");
}

future<void> Feature0000Root::Ping(uint32_t ping_value) {
  VUROV_TRACE("Feature0000Root", 2, "Feature0000Root::Ping(ping_value=%d)", ping_value);
  const bool pellpp = feature_protocol() == FeatureProtocol::Pellpp;
  std::vector<uint32_t> echo;
  if (!pellpp) echo.push_back(kPingEchoPosition);
  auto reply = send(kPingFunction, root_wire::ping_params(ping_value, feature_protocol()), Cached::No, {}, echo, 0,
                    RequestOptions::None);
  return reply.on(immediate()).then([](future<std::vector<Byte>> answered) { answered.get(); },
                                    "decoding Feature0000Root::Ping");
}

future<std::vector<Byte>> Feature0000Root::TestPingWithMerge(int32_t value) {
  return send(kPingFunction, {0, 0, static_cast<Byte>(value)}, Cached::No, root_wire::test_ping_merge, {}, 0,
              RequestOptions::None);
}

bool Feature0000Root::GetFeature(uint32_t featureId, uint32_t* index, bool* obsolete, bool* hidden,
                                 bool* engineering, uint32_t* version, Cached cached) {
  clear_last_error();
  const GetFeatureResponse r = get_and_catch(GetFeature(featureId, cached));
  if (errcode != ErrorCode::Success) return false;
  if (index) *index = r.index;
  if (obsolete) *obsolete = r.obsolete;
  if (hidden) *hidden = r.hidden;
  if (engineering) *engineering = r.engineering;
  if (version) *version = r.version;
  return true;
}

bool Feature0000Root::GetProtocolVersion(Byte ping_sent, Byte* protocol, Byte* targetsw, Byte* ping_received) {
  std::vector<Byte> payload;
  if (!sendFeatureCommand(kPingFunction, {0, 0, ping_sent}, payload, ping_sent == 0 ? Cached::Yes : Cached::No)) {
    return false;
  }
  if (payload.size() < 3) {
    errcode = ErrorCode::CommandResponseTooShort;
    errcode_str = nullptr;
    errcode_sys = 0;
    return false;
  }
  if (protocol) *protocol = payload[0];
  if (targetsw) *targetsw = payload[1];
  if (ping_received) *ping_received = payload[2];
  VUROV_TRACE("Feature0000Root", 2,
              "Feature0000Root::GetProtocolVersion(ping_sent = %d, *protocol = %d, *targetsw = %d, *ping_received = %d",
              ping_sent, payload[0], payload[1], payload[2]);
  return true;
}

bool Feature0000Root::Ping(Byte ping) {
  std::vector<Byte> payload;
  if (!sendFeatureCommandWithMatch(kPingFunction, {0, 0, ping}, payload, Cached::No, {kPingEchoPosition})) {
    return false;
  }
  ErrorCode failure = ErrorCode::Success;
  if (payload.size() < 3) {
    failure = ErrorCode::CommandResponseTooShort;
  } else if (payload[2] != ping) {
    failure = ErrorCode::UnexpectedResponse;
  }
  if (failure != ErrorCode::Success) {
    errcode = failure;
    errcode_str = nullptr;
    errcode_sys = 0;
    return false;
  }
  VUROV_TRACE("Feature0000Root", 2, "Feature0000Root::Ping(%d)", ping);
  return true;
}

bool Feature0000Root::TargetSw(Byte* protocol, TargetSwBitValue* targetsw) {
  clear_last_error();
  const TargetSwResponse r = get_and_catch(TargetSw());
  if (errcode != ErrorCode::Success) return false;
  if (protocol) *protocol = static_cast<Byte>(r.protocol);
  if (targetsw) *targetsw = r.targetsw;
  return true;
}

IFeatureForceInclusionFeature0000Root::IFeatureForceInclusionFeature0000Root() {
  if (!inclusion) inclusion = true;
}

namespace {

[[maybe_unused]] const bool registered = [] {
  inclusion = true;
  Feature::FeatureFactory::register_feature(typeid(IFeature0000Root), 0x0000,
                                            &vurov::FeatureCreator<Feature0000Root>::create_feature,
                                            FeatureProtocol::Vxr20);
  return true;
}();

}  // namespace
}  // namespace vurov
