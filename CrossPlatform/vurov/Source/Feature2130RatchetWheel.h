#pragma once
// Ratchet wheel (0x2130): whether the wheel's movement is diverted to the host as
// notifications of this feature, and those notifications.
//
//   function 0  GetWheelMode       -> mode (0 not diverted, 1 diverted)
//   function 1  SetWheelMode(mode) -> mode, as the device set it (logged only)
// Notification (function 0): deltaV, deltaH, signed bytes; a missing byte counts as 0.
// Another program's SetWheelMode answer becomes onModeChanged at once.

#include <vector>

#include "CrossPlatform/vurov/Source/FeatureFrame.h"
#include "CrossPlatform/vurov/Source/Publication.h"

namespace vurov {

class IIFeature2130RatchetWheel {
 public:
  class Report {
   public:
    virtual ~Report() = default;
    virtual void onWheelMovement(int /*deltaV*/, int /*deltaH*/) {}
    virtual void onModeChanged(unsigned int /*swid*/, short /*mode*/) {}
  };

  virtual ~IIFeature2130RatchetWheel() = default;
  virtual bool GetWheelMode(short* mode) = 0;
  // Sends the mode's low byte.
  virtual bool SetWheelMode(short mode) = 0;
};

class IFeature2130RatchetWheel : public IIFeature2130RatchetWheel,
                                 public Producer<IIFeature2130RatchetWheel::Report> {};

class Feature2130RatchetWheel : public Feature,
                                public FeatureCreator<Feature2130RatchetWheel>,
                                public IFeature2130RatchetWheel {
 public:
  static constexpr int kGetWheelMode = 0;
  static constexpr int kSetWheelMode = 1;
  static constexpr int kWheelMovement = 0;

  using Feature::Feature;

  bool GetWheelMode(short* mode) override;
  bool SetWheelMode(short mode) override;

  void onFeatureReport(int function, const std::vector<Byte>& payload) override;
  void onUnexpectedResponse(unsigned function, unsigned swid, const std::vector<Byte>& payload) override;
};

VUROV_FEATURE_FORCE_INCLUSION(2130)

}  // namespace vurov
