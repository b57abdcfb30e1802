#pragma once
// Feature set (0x0001): how many features a device has, and which feature sits at an
// index. Under Pellar++ one answer may describe several indexes; the extra records are
// kept and later questions for those indexes are answered from memory.

#include <map>
#include <mutex>

#include "CrossPlatform/vurov/Source/Feature.h"
#include "CrossPlatform/vurov/Source/FeatureSetWire.h"

namespace vurov {

class IFeature0001FeatureSet {
 public:
  using GetCountResponse = feature_set_wire::GetCountResponse;
  using GetFeatureIdResponse = feature_set_wire::GetFeatureIdResponse;

  virtual ~IFeature0001FeatureSet() = default;
  virtual future<GetCountResponse> GetCount() = 0;
  virtual future<GetFeatureIdResponse> GetFeatureId(uint32_t featureIndex) = 0;
  virtual bool GetCount(uint32_t* count) = 0;
  virtual bool GetFeatureID(uint32_t featureIndex, uint32_t* featureID, bool* engineeringHidden, bool* swHidden,
                            bool* obsolete, uint32_t* version) = 0;
};

class Feature0001FeatureSet : public Feature,
                              public vurov::FeatureCreator<Feature0001FeatureSet>,
                              public IFeature0001FeatureSet {
 public:
  using Feature::Feature;

  future<GetCountResponse> GetCount() override;
  future<GetFeatureIdResponse> GetFeatureId(uint32_t featureIndex) override;
  bool GetCount(uint32_t* count) override;
  bool GetFeatureID(uint32_t featureIndex, uint32_t* featureID, bool* engineeringHidden, bool* swHidden,
                    bool* obsolete, uint32_t* version) override;

 private:
  std::mutex m_feature_id_cache_mutex;
  std::map<int32_t, GetFeatureIdResponse> m_feature_id_cache;
};

class IFeatureForceInclusionFeature0001FeatureSet {
 public:
  IFeatureForceInclusionFeature0001FeatureSet();
};
static IFeatureForceInclusionFeature0001FeatureSet ForceInclusionFeature0001FeatureSet;

}  // namespace vurov
