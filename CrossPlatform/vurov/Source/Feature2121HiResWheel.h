#pragma once
// High-resolution wheel (0x2121): the wheel's capability (its multiplier), its mode
// (divert to software, high resolution, invert, priority, rate), the ratchet switch and a
// block of wheel analytics; notifications of wheel movement and of the ratchet switch.
//
//   function 0  GetWheelCapability   -> multiplier, flags (bits 0-4), byte2, byte3   (cached)
//   function 1  GetWheelMode         -> mode byte, priority, rate
//   function 2  SetWheelMode(mode byte, priority, rate) -> the mode as the device set it
//   function 3  GetRatchetSwitchState -> bit 0: ratchet
//   function 4  GetAnalyticsData     -> 16 bytes, passed on unparsed
// Mode byte: bit 0 divert, bit 1 high resolution, bit 2 invert, bit 3 modeBit3.
//
// Notifications: function 0 wheel movement (byte 0 bit 4 high resolution, bits 0-3 period;
// deltaV, deltaH signed 16-bit big-endian), function 1 ratchet switch (bit 0). Another
// program's mode write (function 2) becomes SettingChange, its analytics read (function 4,
// exactly 16 bytes) onGetAnalyticsData.

#include <cstdint>
#include <vector>

#include "CrossPlatform/vurov/Source/FeatureFrame.h"
#include "CrossPlatform/vurov/Source/Publication.h"

namespace vurov {

class IIFeature2121HiResWheel {
 public:
  class Report {
   public:
    virtual ~Report() = default;
    virtual void onGetAnalyticsData(uint32_t /*swid*/, std::vector<Byte> /*data*/) {}
    virtual void onWheelMovement(bool /*highResolution*/, uint32_t /*period*/, int32_t /*deltaV*/,
                                 int32_t /*deltaH*/) {}
  };
  class SettingChange {
   public:
    virtual ~SettingChange() = default;
    virtual void onSettingChange(uint32_t /*swid*/, bool /*divert*/, bool /*highResolution*/, bool /*invert*/,
                                 uint32_t /*priority*/, uint32_t /*rate*/, bool /*modeBit3*/) {}
  };
  class RatchetSwitch {
   public:
    virtual ~RatchetSwitch() = default;
    virtual void onRatchetSwitch(bool /*ratchet*/) {}
  };

  virtual ~IIFeature2121HiResWheel() = default;
  virtual bool GetWheelCapability(uint32_t* multiplier, bool* capabilityFlag0, bool* capabilityFlag1,
                                  bool* capabilityFlag2, bool* capabilityFlag3, bool* capabilityFlag4,
                                  uint32_t* capabilityByte2, uint32_t* capabilityByte3) = 0;
  virtual bool GetWheelMode(bool* divert, bool* highResolution, bool* invert, uint32_t* priority, uint32_t* rate,
                            bool* modeBit3) = 0;
  // The results are the mode the device reports back, not the arguments.
  virtual bool SetWheelMode(bool divert, bool highResolution, bool invert, uint32_t priority, uint32_t rate,
                            bool modeBit3, bool* divertOut, bool* highResolutionOut, bool* invertOut,
                            uint32_t* priorityOut, uint32_t* rateOut, bool* modeBit3Out) = 0;
  virtual bool GetRatchetSwitchState(bool* ratchet) = 0;
  virtual bool GetAnalyticsData(std::vector<Byte>* data) = 0;
  virtual bool GetWheelMode(bool* divert, bool* highResolution, uint32_t* priority, uint32_t* rate) = 0;
  // Always clears the device's invert bit and modeBit3.
  virtual bool SetWheelMode(bool divert, bool highResolution, uint32_t priority, uint32_t rate, bool* divertOut,
                            bool* highResolutionOut, uint32_t* priorityOut, uint32_t* rateOut) = 0;
};

class IFeature2121HiResWheel : public IIFeature2121HiResWheel,
                               public Producer<IIFeature2121HiResWheel::Report>,
                               public Producer<IIFeature2121HiResWheel::SettingChange>,
                               public Producer<IIFeature2121HiResWheel::RatchetSwitch> {};

class Feature2121HiResWheel : public Feature,
                              public FeatureCreator<Feature2121HiResWheel>,
                              public IFeature2121HiResWheel {
 public:
  static constexpr int kGetWheelCapability = 0;
  static constexpr int kGetWheelMode = 1;
  static constexpr int kSetWheelMode = 2;
  static constexpr int kGetRatchetSwitchState = 3;
  static constexpr int kGetAnalyticsData = 4;
  static constexpr int kWheelMovement = 0;
  static constexpr int kRatchetSwitch = 1;

  using Feature::Feature;

  bool GetWheelCapability(uint32_t* multiplier, bool* capabilityFlag0, bool* capabilityFlag1, bool* capabilityFlag2,
                          bool* capabilityFlag3, bool* capabilityFlag4, uint32_t* capabilityByte2,
                          uint32_t* capabilityByte3) override;
  bool GetWheelMode(bool* divert, bool* highResolution, bool* invert, uint32_t* priority, uint32_t* rate,
                    bool* modeBit3) override;
  bool SetWheelMode(bool divert, bool highResolution, bool invert, uint32_t priority, uint32_t rate, bool modeBit3,
                    bool* divertOut, bool* highResolutionOut, bool* invertOut, uint32_t* priorityOut,
                    uint32_t* rateOut, bool* modeBit3Out) override;
  bool GetRatchetSwitchState(bool* ratchet) override;
  bool GetAnalyticsData(std::vector<Byte>* data) override;
  bool GetWheelMode(bool* divert, bool* highResolution, uint32_t* priority, uint32_t* rate) override;
  bool SetWheelMode(bool divert, bool highResolution, uint32_t priority, uint32_t rate, bool* divertOut,
                    bool* highResolutionOut, uint32_t* priorityOut, uint32_t* rateOut) override;

  void onFeatureReport(int function, const std::vector<Byte>& payload) override;
  void onUnexpectedResponse(unsigned function, unsigned swid, const std::vector<Byte>& payload) override;
};

VUROV_FEATURE_FORCE_INCLUSION(2121)

}  // namespace vurov
