#pragma once
// Dual platform (0x4530): the one computer platform a keyboard lays its keys out for.
//
//   function 0  GetPlatform -> platform
//   function 1  SetPlatform(platform): its low byte
// Every notification of the feature is a platform change.

#include <vector>

#include "CrossPlatform/vurov/Source/FeatureFrame.h"
#include "CrossPlatform/vurov/Source/Publication.h"

namespace vurov {

class IIFeature4530DualPlatform {
 public:
  class Report {
   public:
    virtual ~Report() = default;
    virtual void onPlatformChangeEvent(short platform) = 0;
  };

  virtual ~IIFeature4530DualPlatform() = default;
  virtual bool GetPlatform(short* platform) = 0;
  virtual bool SetPlatform(short platform) = 0;
};

class IFeature4530DualPlatform : public IIFeature4530DualPlatform,
                                 public Producer<IIFeature4530DualPlatform::Report> {};

class Feature4530DualPlatform : public Feature,
                                public FeatureCreator<Feature4530DualPlatform>,
                                public IFeature4530DualPlatform {
 public:
  static constexpr int kGetPlatform = 0;
  static constexpr int kSetPlatform = 1;

  using Feature::Feature;

  bool GetPlatform(short* platform) override;
  bool SetPlatform(short platform) override;
  void onFeatureReport(int function, const std::vector<Byte>& payload) override;
};

VUROV_FEATURE_FORCE_INCLUSION(4530)

}  // namespace vurov
