#pragma once
// Keyboard backlight (0x1981): the backlight duration, and the device's backlight
// notifications (level, mode, status), whatever their function id.
//
//   function 0  GetBacklightDuration -> duration
//   function 1  SetBacklightDuration(duration)
//   notification (any function): level, mode, status

#include "CrossPlatform/vurov/Source/FeatureFrame.h"
#include "CrossPlatform/vurov/Source/Publication.h"

namespace vurov {

class IIFeature1981KeyboardBacklight {
 public:
  class Report {
   public:
    virtual ~Report() = default;
    virtual void onBacklightChangeEvent(short /*level*/, short /*mode*/, short /*status*/) {}
  };

  virtual ~IIFeature1981KeyboardBacklight() = default;
  virtual bool GetBacklightDuration(short* duration) = 0;
  virtual bool SetBacklightDuration(short duration) = 0;
};

class IFeature1981KeyboardBacklight : public IIFeature1981KeyboardBacklight,
                                      public Producer<IIFeature1981KeyboardBacklight::Report> {};

class Feature1981KeyboardBacklight : public Feature,
                                     public FeatureCreator<Feature1981KeyboardBacklight>,
                                     public IFeature1981KeyboardBacklight {
 public:
  static constexpr int kGetBacklightDuration = 0;
  static constexpr int kSetBacklightDuration = 1;

  using Feature::Feature;

  bool GetBacklightDuration(short* duration) override;
  bool SetBacklightDuration(short duration) override;

  void onFeatureReport(int function, const std::vector<Byte>& payload) override;
};

VUROV_FEATURE_FORCE_INCLUSION(1981)

}  // namespace vurov
