#pragma once
// What the two self-switching wheel features (Pivex 0x2110, Pivex with tunable torque
// 0x2111) share: their object interface and the ratchet control mode record
// (byte 0 wheel mode: 0 keep, 1 free spin, 2 ratchet; byte 1 automatic disengage
// threshold, 0 keep; byte 2 torque, 0x2111 only). The two differ in function ids and in
// how much of the record travels; PivexRatchetMode holds that difference as data.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "CrossPlatform/vurov/Source/Feature.h"
#include "CrossPlatform/vurov/Source/Future.h"

namespace vurov {

// The ratchet control mode as the device answers it (tunableTorque 0 on 0x2110).
struct RatchetControlMode {
  uint32_t wheelMode = 0;
  Byte autoDisengage = 0;
  Byte tunableTorque = 0;
};

class IFeature211XPivexBase {
 public:
  virtual ~IFeature211XPivexBase() = default;
  // 0x2111 only: byte 0 bit 0, bytes 1, 2 and 3 of the capability answer.
  virtual bool GetCapabilities(bool* tunableTorqueSupported, Byte* defaultAutoDisengage, Byte* defaultTunableTorque,
                               Byte* capabilityByte3) = 0;
  virtual bool GetRatchetControlMode(uint32_t* wheelMode, Byte* autoDisengage, Byte* tunableTorque) = 0;
  // Writes the mode the device answers with, not the arguments.
  virtual bool SetRatchetControlMode(uint32_t wheelMode, Byte autoDisengage, Byte tunableTorque,
                                     uint32_t* wheelModeOut, Byte* autoDisengageOut, Byte* tunableTorqueOut) = 0;
  // The same two on the device's request path, without waiting: the future holds the mode
  // the device answers with, or fails with the request's error (CommandResponseTooShort
  // for an answer shorter than the record).
  virtual future<RatchetControlMode> GetRatchetControlModeAsync() = 0;
  virtual future<RatchetControlMode> SetRatchetControlModeAsync(uint32_t wheelMode, Byte autoDisengage,
                                                                Byte tunableTorque) = 0;
};

// The function ids and record size of one of the two features.
struct PivexRatchetMode {
  int getCapabilities;  // -1: the feature has none
  int getMode;
  int setMode;
  size_t recordBytes;  // 2 without torque, 3 with

  bool capabilities(Feature& feature, bool* supported, Byte* defaultAutoDisengage, Byte* defaultTorque,
                    Byte* byte3) const;
  bool get(Feature& feature, uint32_t* wheelMode, Byte* autoDisengage, Byte* torque) const;
  bool set(Feature& feature, uint32_t wheelMode, Byte autoDisengage, Byte torque, uint32_t* wheelModeOut,
           Byte* autoDisengageOut, Byte* torqueOut) const;
  future<RatchetControlMode> getAsync(Feature& feature) const;
  future<RatchetControlMode> setAsync(Feature& feature, uint32_t wheelMode, Byte autoDisengage, Byte torque) const;

 private:
  std::vector<Byte> setParams(uint32_t wheelMode, Byte autoDisengage, Byte torque) const;
  future<RatchetControlMode> answered(Feature& feature, int function, const std::vector<Byte>& params) const;
};

// The implementation of both: Self names its PivexRatchetMode as kLayout.
template <class Self, class Interface>
class PivexFeature : public Feature, public FeatureCreator<Self>, public Interface {
 public:
  using Feature::Feature;

  bool GetCapabilities(bool* tunableTorqueSupported, Byte* defaultAutoDisengage, Byte* defaultTunableTorque,
                       Byte* capabilityByte3) override {
    return Self::kLayout.capabilities(*this, tunableTorqueSupported, defaultAutoDisengage, defaultTunableTorque,
                                      capabilityByte3);
  }
  bool GetRatchetControlMode(uint32_t* wheelMode, Byte* autoDisengage, Byte* tunableTorque) override {
    return Self::kLayout.get(*this, wheelMode, autoDisengage, tunableTorque);
  }
  bool SetRatchetControlMode(uint32_t wheelMode, Byte autoDisengage, Byte tunableTorque, uint32_t* wheelModeOut,
                             Byte* autoDisengageOut, Byte* tunableTorqueOut) override {
    return Self::kLayout.set(*this, wheelMode, autoDisengage, tunableTorque, wheelModeOut, autoDisengageOut,
                             tunableTorqueOut);
  }
  future<RatchetControlMode> GetRatchetControlModeAsync() override { return Self::kLayout.getAsync(*this); }
  future<RatchetControlMode> SetRatchetControlModeAsync(uint32_t wheelMode, Byte autoDisengage,
                                                        Byte tunableTorque) override {
    return Self::kLayout.setAsync(*this, wheelMode, autoDisengage, tunableTorque);
  }
};

}  // namespace vurov
