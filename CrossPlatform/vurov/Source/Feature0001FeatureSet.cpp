#include "CrossPlatform/vurov/Source/Feature0001FeatureSet.h"

#include "CrossPlatform/vurov/Source/GetAndCatch.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"

namespace vurov {
namespace {

bool inclusion = false;

}  // namespace

future<IFeature0001FeatureSet::GetCountResponse> Feature0001FeatureSet::GetCount() {
  VUROV_TRACE("Feature0001FeatureSet", 2, "Feature0000Root::GetCount() initiate");
  const FeatureProtocol protocol = feature_protocol();
  auto reply = send(feature_set_wire::kGetCountFunction, {}, Cached::Yes, {}, {}, 0, RequestOptions::None);
  return reply.on(immediate()).then(
      [protocol](future<std::vector<Byte>> answered) {
        const GetCountResponse r = feature_set_wire::decode_get_count(answered.get(), protocol);
        VUROV_TRACE("Feature0001FeatureSet", 2, "Feature0001FeatureSet::GetCount(* count = %d)", r.count);
        return r;
      },
      "decoding Feature0001FeatureSet::GetCountResponse");
}

future<IFeature0001FeatureSet::GetFeatureIdResponse> Feature0001FeatureSet::GetFeatureId(uint32_t featureIndex) {
  VUROV_TRACE("Feature0001FeatureSet", 2, "Feature0000Root::GetFeatureId(%d) initiate", featureIndex);
  const FeatureProtocol protocol = feature_protocol();
  const int32_t asked = static_cast<int32_t>(featureIndex);
  if (protocol == FeatureProtocol::Pellpp) {
    std::lock_guard lock(m_feature_id_cache_mutex);
    auto found = m_feature_id_cache.find(asked);
    if (found != m_feature_id_cache.end()) return make_ready_future(found->second);
  }
  // The continuation runs only while this object exists (throws bad_weak_ptr when unowned).
  std::weak_ptr<Feature> weak = shared_from_this();
  auto reply = send(feature_set_wire::kGetFeatureIdFunction, {static_cast<Byte>(featureIndex)}, Cached::Yes, {}, {},
                    0, RequestOptions::PingFirst);
  return reply.on(immediate().weakref(weak)).then(
      [weak, asked, protocol](future<std::vector<Byte>> answered) {
        const auto batch = feature_set_wire::decode_get_feature_id(answered.get(), asked, protocol);
        if (!batch.more.empty()) {
          if (auto self = std::static_pointer_cast<Feature0001FeatureSet>(weak.lock())) {
            std::lock_guard lock(self->m_feature_id_cache_mutex);
            for (const auto& [index, record] : batch.more) self->m_feature_id_cache[index] = record;
          }
        }
        const GetFeatureIdResponse& r = batch.first;
        VUROV_TRACE("Feature0001FeatureSet", 2,
                    "Feature0001FeatureSet::GetFeatureID(featureIndex = %d, *featureID = 0x%08x, *engineeringHidden = "
                    "%d, *swHidden = %d, *obsolete = %d, *version = %d)",
                    asked, r.featureID, r.engineeringHidden, r.swHidden, r.obsolete, r.version);
        return r;
      },
      "decoding Feature0001FeatureSet::GetFeatureIdResponse");
}

bool Feature0001FeatureSet::GetCount(uint32_t* count) {
  clear_last_error();
  const GetCountResponse r = get_and_catch(GetCount());
  if (errcode != ErrorCode::Success) return false;
  if (count) *count = r.count;
  return true;
}

bool Feature0001FeatureSet::GetFeatureID(uint32_t featureIndex, uint32_t* featureID, bool* engineeringHidden,
                                         bool* swHidden, bool* obsolete, uint32_t* version) {
  clear_last_error();
  const GetFeatureIdResponse r = get_and_catch(GetFeatureId(featureIndex));
  if (errcode != ErrorCode::Success) return false;
  if (featureID) *featureID = r.featureID;
  if (engineeringHidden) *engineeringHidden = r.engineeringHidden;
  if (swHidden) *swHidden = r.swHidden;
  if (obsolete) *obsolete = r.obsolete;
  if (version) *version = r.version;
  return true;
}

IFeatureForceInclusionFeature0001FeatureSet::IFeatureForceInclusionFeature0001FeatureSet() {
  if (!inclusion) inclusion = true;
}

namespace {

[[maybe_unused]] const bool registered = [] {
  inclusion = true;
  Feature::FeatureFactory::register_feature(typeid(IFeature0001FeatureSet), 0x0001,
                                            &vurov::FeatureCreator<Feature0001FeatureSet>::create_feature,
                                            FeatureProtocol::Vxr20);
  return true;
}();

}  // namespace
}  // namespace vurov
