#pragma once
// Multi-platform (0x4531): a keyboard paired with several computers keeps, per host slot,
// the operating system whose key layout it uses, chosen from the platforms its descriptors
// list.
//
//   function 0  GetFeatureInfos            -> capability mask (2), platforms, platform
//                                             descriptors, hosts, current host, its platform
//   function 1  GetPlatformDescriptor(index) -> 16 descriptor bytes
//   function 2  GetHostPlatform(host)      -> host, status, platform, platform source,
//                                             auto platform, auto descriptor
//   function 3  setHostPlatform(host, platform); host 0xFF is the host talking to the device
// Every notification of the feature is a platform change: host, platform, source.

#include <vector>

#include "CrossPlatform/vurov/Source/FeatureFrame.h"
#include "CrossPlatform/vurov/Source/Publication.h"

namespace vurov {

class IIFeature4531MultiPlatform {
 public:
  class Report {
   public:
    virtual ~Report() = default;
    virtual void onPlatformChangeEvent(short newHostIndex, short newPlatformSetting, short newPlatformSource) = 0;
  };

  virtual ~IIFeature4531MultiPlatform() = default;
  // Each out-pointer given is written; a null one is skipped.
  virtual bool GetFeatureInfos(int* capabilityMask, short* numPlatforms, short* numPlatformDescr, short* numHosts,
                               short* currentHost, short* currentHostPlatform) = 0;
  // The whole answer (at least 16 bytes).
  virtual bool GetPlatformDescriptor(short index, std::vector<Byte>& descriptor) = 0;
  virtual bool GetHostPlatform(short host, short* hostIndex, short* status, short* platform, short* platformSource,
                               short* autoPlatform, short* autoDescriptor) = 0;
  virtual bool setHostPlatform(short host, short platform) = 0;
};

class IFeature4531MultiPlatform : public IIFeature4531MultiPlatform,
                                  public Producer<IIFeature4531MultiPlatform::Report> {};

class Feature4531MultiPlatform : public Feature,
                                 public FeatureCreator<Feature4531MultiPlatform>,
                                 public IFeature4531MultiPlatform {
 public:
  static constexpr int kGetFeatureInfos = 0;
  static constexpr int kGetPlatformDescriptor = 1;
  static constexpr int kGetHostPlatform = 2;
  static constexpr int kSetHostPlatform = 3;

  using Feature::Feature;

  bool GetFeatureInfos(int* capabilityMask, short* numPlatforms, short* numPlatformDescr, short* numHosts,
                       short* currentHost, short* currentHostPlatform) override;
  bool GetPlatformDescriptor(short index, std::vector<Byte>& descriptor) override;
  bool GetHostPlatform(short host, short* hostIndex, short* status, short* platform, short* platformSource,
                       short* autoPlatform, short* autoDescriptor) override;
  bool setHostPlatform(short host, short platform) override;
  void onFeatureReport(int function, const std::vector<Byte>& payload) override;
};

VUROV_FEATURE_FORCE_INCLUSION(4531)

}  // namespace vurov
