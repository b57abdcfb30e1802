#pragma once
// Mouse wheel analytics (0x2251): in its analytics mode the mouse counts how far its wheels
// turn and how often the main wheel changes between ratchet and free spin.
//
//   function 0  GetCapabilities  -> bits 0-3: main wheel, ratchet switch counters, Pivex
//                                   counters, thumbwheel; counts per turn of main wheel (2), thumbwheel (2)
//   function 1  GetAnalyticsMode -> 0 or 1 (other values: invalid)
//   function 2  SetAnalyticsMode(enabled) (marks the device configured first) -> 0 or 1
//   function 3  GetRotationData  -> main +, main -, thumbwheel +, thumbwheel - (4 bytes each)
//   function 4  GetWheelModeData -> ratchet to free spin, free spin to ratchet, Pivex cycles
// Other programs' answers to functions 2, 3 and 4 are published.

#include <cstdint>
#include <vector>

#include "CrossPlatform/vurov/Source/FeatureFrame.h"
#include "CrossPlatform/vurov/Source/Publication.h"

namespace vurov {

class IIFeature2251MouseWheelAnalytics {
 public:
  struct Capability {
    bool hasMainWheel = false;
    bool hasRatchetSwitchCounters = false;
    bool hasPivexCounters = false;
    bool hasThumbwheel = false;
    uint32_t mainWheelCountPerTurn = 0;
    uint32_t thumbwheelCountPerTurn = 0;
  };
  struct RotationData {
    uint32_t mainWheelPositive = 0;
    uint32_t mainWheelNegative = 0;
    uint32_t thumbwheelPositive = 0;
    uint32_t thumbwheelNegative = 0;
  };
  class Event {
   public:
    virtual ~Event() = default;
    virtual void OnAnalyticsModeChanged(unsigned /*swid*/, bool /*enabled*/) {}
    virtual void OnGetAnalyticsData(unsigned /*swid*/, RotationData /*data*/) {}
    virtual void OnGetWheelModeData(unsigned /*swid*/, unsigned /*ratchetToFreeSpin*/, unsigned /*freeSpinToRatchet*/,
                                    unsigned /*pivexCycles*/) {}
  };

  virtual ~IIFeature2251MouseWheelAnalytics() = default;
  virtual bool GetCapabilities(Capability& capability) = 0;
  virtual bool GetAnalyticsMode(bool& enabled) = 0;
  virtual bool SetAnalyticsMode(bool enabled) = 0;
  virtual bool GetRotationData(unsigned* mainWheelPositive, unsigned* mainWheelNegative, unsigned* thumbwheelPositive,
                               unsigned* thumbwheelNegative) = 0;
  virtual bool GetWheelModeData(unsigned* ratchetToFreeSpin, unsigned* freeSpinToRatchet, unsigned* pivexCycles) = 0;
};

class IFeature2251MouseWheelAnalytics : public IIFeature2251MouseWheelAnalytics,
                                        public Producer<IIFeature2251MouseWheelAnalytics::Event> {};

class Feature2251MouseWheelAnalytics : public Feature,
                                       public FeatureCreator<Feature2251MouseWheelAnalytics>,
                                       public IFeature2251MouseWheelAnalytics {
 public:
  static constexpr int kGetCapabilities = 0;
  static constexpr int kGetAnalyticsMode = 1;
  static constexpr int kSetAnalyticsMode = 2;
  static constexpr int kGetRotationData = 3;
  static constexpr int kGetWheelModeData = 4;

  using Feature::Feature;

  bool GetCapabilities(Capability& capability) override;
  bool GetAnalyticsMode(bool& enabled) override;
  bool SetAnalyticsMode(bool enabled) override;
  bool GetRotationData(unsigned* mainWheelPositive, unsigned* mainWheelNegative, unsigned* thumbwheelPositive,
                       unsigned* thumbwheelNegative) override;
  bool GetWheelModeData(unsigned* ratchetToFreeSpin, unsigned* freeSpinToRatchet, unsigned* pivexCycles) override;
  void onUnexpectedResponse(unsigned function, unsigned swid, const std::vector<Byte>& payload) override;

 private:
  // Sends `function` and checks the answer's length; logs a failed send.
  bool read(int function, const std::vector<Byte>& params, size_t minimum, std::vector<Byte>& payload);
};

VUROV_FEATURE_FORCE_INCLUSION(2251)

}  // namespace vurov
