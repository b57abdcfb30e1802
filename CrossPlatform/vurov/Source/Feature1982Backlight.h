#pragma once
// Backlight (0x1982): the backlight configuration with the options and effects the device
// supports, the current level information, the effect, and the device's backlight
// information notification (function 0 only).
//
//   function 0  GetBacklightConfig  -> enable (bit 0), options (bits 0-2: option0,
//                                      option1, power save), supported options (bits
//                                      0-2), effects (bits 0-6), one more byte
//   function 1  SetBacklightConfig(enable, options, effect)
//   function 2  GetBacklightInfo    -> levels, current level, status, effect
//   function 3  SetBacklightEffect(effect)
//   notification 0: levels, current level, status, effect

#include "CrossPlatform/vurov/Source/FeatureFrame.h"
#include "CrossPlatform/vurov/Source/Publication.h"

namespace vurov {

class IIFeature1982Backlight {
 public:
  // Each flag holds 0 or 1.
  struct Configuration {
    Byte enable = 0;
    Byte option0 = 0;
    Byte option1 = 0;
    Byte powerSave = 0;
  };
  struct SupportedOptions {
    Byte supported0 = 0;
    Byte supported1 = 0;
    Byte supported2 = 0;
  };
  struct BacklightEffectList {
    Byte effect0 = 0;
    Byte effect1 = 0;
    Byte effect2 = 0;
    Byte effect3 = 0;
    Byte effect4 = 0;
    Byte effect5 = 0;
    Byte effect6 = 0;
  };
  using BacklightStatus = Byte;
  using BacklightEffect = Byte;

  class Report {
   public:
    virtual ~Report() = default;
    virtual void onBacklightInfoEvent(Byte /*nbLevels*/, Byte /*currentLevel*/, BacklightStatus /*status*/,
                                      BacklightEffect /*effect*/) {}
  };

  virtual ~IIFeature1982Backlight() = default;
  virtual bool GetBacklightConfig(Configuration* config, SupportedOptions* supported,
                                  BacklightEffectList* effects) = 0;
  virtual bool SetBacklightConfig(const Configuration& config, BacklightEffect effect) = 0;
  virtual bool GetBacklightInfo(Byte* nbLevels, Byte* currentLevel, BacklightStatus* status,
                                BacklightEffect* effect) = 0;
  virtual bool SetBacklightEffect(BacklightEffect effect) = 0;
};

class IFeature1982Backlight : public IIFeature1982Backlight, public Producer<IIFeature1982Backlight::Report> {};

class Feature1982Backlight : public Feature, public FeatureCreator<Feature1982Backlight>, public IFeature1982Backlight {
 public:
  static constexpr int kGetBacklightConfig = 0;
  static constexpr int kSetBacklightConfig = 1;
  static constexpr int kGetBacklightInfo = 2;
  static constexpr int kSetBacklightEffect = 3;

  using Feature::Feature;

  bool GetBacklightConfig(Configuration* config, SupportedOptions* supported, BacklightEffectList* effects) override;
  bool SetBacklightConfig(const Configuration& config, BacklightEffect effect) override;
  bool GetBacklightInfo(Byte* nbLevels, Byte* currentLevel, BacklightStatus* status, BacklightEffect* effect) override;
  bool SetBacklightEffect(BacklightEffect effect) override;

  void onFeatureReport(int function, const std::vector<Byte>& payload) override;
};

VUROV_FEATURE_FORCE_INCLUSION(1982)

}  // namespace vurov
