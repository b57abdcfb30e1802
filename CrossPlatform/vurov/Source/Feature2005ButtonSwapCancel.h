#pragma once
// Button swap cancel (0x2005): whether the mouse undoes the system's swap of its primary
// and secondary buttons.
//
//   function 0  GetSwapMode        -> swap cancel (non-zero: true)
//   function 1  SetSwapMode(flag)  (marks the device configured first)
// Another program's write (function 1) is published as a setting change.

#include <vector>

#include "CrossPlatform/vurov/Source/FeatureFrame.h"
#include "CrossPlatform/vurov/Source/Publication.h"

namespace vurov {

class IIFeature2005ButtonSwapCancel {
 public:
  class SettingChange {
   public:
    virtual ~SettingChange() = default;
    virtual void onSettingChange(unsigned /*swid*/, bool /*swapCancel*/) {}
  };

  virtual ~IIFeature2005ButtonSwapCancel() = default;
  virtual bool GetSwapMode(bool* swapCancel) = 0;
  virtual bool SetSwapMode(bool swapCancel) = 0;
};

class IFeature2005ButtonSwapCancel : public IIFeature2005ButtonSwapCancel,
                                     public Producer<IIFeature2005ButtonSwapCancel::SettingChange> {};

class Feature2005ButtonSwapCancel : public Feature,
                                    public FeatureCreator<Feature2005ButtonSwapCancel>,
                                    public IFeature2005ButtonSwapCancel {
 public:
  static constexpr int kGetSwapMode = 0;
  static constexpr int kSetSwapMode = 1;

  using Feature::Feature;

  bool GetSwapMode(bool* swapCancel) override;
  bool SetSwapMode(bool swapCancel) override;
  void onUnexpectedResponse(unsigned function, unsigned swid, const std::vector<Byte>& payload) override;
};

VUROV_FEATURE_FORCE_INCLUSION(2005)

}  // namespace vurov
