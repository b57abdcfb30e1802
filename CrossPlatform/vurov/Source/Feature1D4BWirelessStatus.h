#pragma once
// Wireless status (0x1D4B): a wireless device reports that it reconnected, that it needs
// its configuration again, or that its power switch was used. Each report with at least
// three payload bytes becomes one onWirelessStatusEvent for the subscribers.

#include "CrossPlatform/vurov/Source/FeatureFrame.h"
#include "CrossPlatform/vurov/Source/Publication.h"

namespace vurov {

class IIFeature1D4BWirelessStatus {
 public:
  class Report {
   public:
    virtual ~Report() = default;
    virtual void onWirelessStatusEvent(bool /*reconnect*/, bool /*config_needed*/, bool /*powerswitch*/) {}
  };
  virtual ~IIFeature1D4BWirelessStatus() = default;
};

class IFeature1D4BWirelessStatus : public IIFeature1D4BWirelessStatus,
                                   public Producer<IIFeature1D4BWirelessStatus::Report> {};

class Feature1D4BWirelessStatus : public Feature,
                                  public FeatureCreator<Feature1D4BWirelessStatus>,
                                  public IFeature1D4BWirelessStatus {
 public:
  using Feature::Feature;

  // Reconnect, config_needed and powerswitch are payload bytes 0, 1 and 2 equal to 1; a
  // shorter payload produces nothing and leaves CommandResponseTooShort in the thread's status.
  void onFeatureReport(int function, const std::vector<Byte>& payload) override;
};

VUROV_FEATURE_FORCE_INCLUSION(1D4B)

}  // namespace vurov
