#pragma once
// Root feature (0x0000), at index 0 of every Vextor 2.0 device: the index, type bits and
// version of a feature id, the protocol number and target-software bits, and pings.

#include "CrossPlatform/vurov/Source/Feature.h"
#include "CrossPlatform/vurov/Source/RootFeatureWire.h"

namespace vurov {

using TargetSwBitValue = uint32_t;

class IFeature0000Root {
 public:
  using GetFeatureResponse = root_wire::GetFeatureResponse;
  using TargetSwResponse = root_wire::TargetSwResponse;

  virtual ~IFeature0000Root() = default;
  virtual future<GetFeatureResponse> GetFeature(uint32_t featureId, Cached cached) = 0;
  virtual future<TargetSwResponse> TargetSw() = 0;
  virtual future<void> Ping(uint32_t ping_value) = 0;
  virtual bool GetFeature(uint32_t featureId, uint32_t* index, bool* obsolete, bool* hidden, bool* engineering,
                          uint32_t* version, Cached cached) = 0;
  virtual bool GetProtocolVersion(Byte ping_sent, Byte* protocol, Byte* targetsw, Byte* ping_received) = 0;
  virtual bool TargetSw(Byte* protocol, TargetSwBitValue* targetsw) = 0;
  virtual bool Ping(Byte ping) = 0;
  virtual future<std::vector<Byte>> TestPingWithMerge(int32_t value) = 0;
};

class Feature0000Root : public Feature, public vurov::FeatureCreator<Feature0000Root>, public IFeature0000Root {
 public:
  using Feature::Feature;

  future<GetFeatureResponse> GetFeature(uint32_t featureId, Cached cached) override;
  future<TargetSwResponse> TargetSw() override;
  future<void> Ping(uint32_t ping_value) override;
  future<std::vector<Byte>> TestPingWithMerge(int32_t value) override;
  bool GetFeature(uint32_t featureId, uint32_t* index, bool* obsolete, bool* hidden, bool* engineering,
                  uint32_t* version, Cached cached) override;
  bool GetProtocolVersion(Byte ping_sent, Byte* protocol, Byte* targetsw, Byte* ping_received) override;
  bool Ping(Byte ping) override;
  bool TargetSw(Byte* protocol, TargetSwBitValue* targetsw) override;
};

// Keeps the root's source file, and with it its registration, in every program that
// includes this header.
class IFeatureForceInclusionFeature0000Root {
 public:
  IFeatureForceInclusionFeature0000Root();
};
static IFeatureForceInclusionFeature0000Root ForceInclusionFeature0000Root;

}  // namespace vurov
