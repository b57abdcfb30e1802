#pragma once
// LED control (0x1300): the device's LEDs, what each can do, software control of them, the
// state of one LED with three 16-bit effect values, and its non-volatile configuration.
// An LED index is sent as its low byte; a negative one is refused before anything is sent.
//
//   function 0  GetLEDCount                 -> count
//   function 1  GetLEDInfo(index)           -> index, type, physical LEDs, capabilities (2),
//                                              non-volatile capabilities
//   function 2  HasSWControl                -> on
//   function 3  SetSWControl(on)
//   function 4  GetLEDState(index)          -> index, state, -, info1, has info2 (1), info2
//   function 5  SetLEDState(index, state (2), param1 (2), param2 (2), param3 (2))
//   function 6  GetNvConfig(index)          -> index, config
//   function 7  SetNvConfig(index, config)
//
// A state request for an LED cancels an older one for the same LED still waiting in the
// device's queue.

#include <cstdint>
#include <string>

#include "CrossPlatform/vurov/Source/FeatureFrame.h"

namespace vurov {

enum LEDType : uint32_t { Battery = 1, DPI = 2, Profile = 3, Logo = 4, Cosmetic = 5 };
enum LEDCapability : uint32_t {
  Off = 1,
  On = 2,
  Blink = 4,
  Traveling = 8,
  RampUp = 16,
  RampDown = 32,
  HeartBeat = 64,
  Breathing = 128,
};
using LEDState = LEDCapability;
enum LEDNvConfig : uint32_t { AlwaysOff = 1, AlwaysOn = 2, OnThenOff = 4 };

struct LEDInfo {
  uint32_t index = 0;
  LEDType type = LEDType::Battery;
  uint32_t physicalLEDs = 0;
  uint32_t capabilities = 0;  // LEDCapability bits
  uint32_t nvCapabilities = 0;  // an LEDNvConfig value
};

class IFeature1300LEDControl {
 public:
  virtual ~IFeature1300LEDControl() = default;
  virtual bool GetLEDCount(int& count) = 0;
  virtual bool GetLEDInfo(int index, LEDInfo& info) = 0;
  virtual bool HasSWControl(bool& on) = 0;
  virtual bool SetSWControl(bool on) = 0;
  virtual bool GetLEDState(int index, LEDState& state) = 0;
  virtual bool GetLEDStateAdditionalInfo(int index, LEDState& state, int& info1, bool& hasInfo2, int& info2) = 0;
  // With noWait the request is queued and true returned at once; its outcome is reported to nobody.
  virtual bool SetLEDState(int index, LEDState state, int param1, int param2, int param3, bool noWait) = 0;
  virtual bool GetNvConfig(int index, LEDNvConfig& config) = 0;
  virtual bool SetNvConfig(int index, LEDNvConfig config) = 0;
  virtual future<void> SetLEDState_Async(int index, LEDState state, int param1, int param2, int param3) = 0;

  static std::string LEDTypeToString(LEDType type);
  static std::string LEDCapabilityToString(int bits);
  static std::string LEDNvConfigToString(int config);
  static std::string LEDStateToString(LEDCapability state);
};

class Feature1300LEDControl : public Feature,
                              public FeatureCreator<Feature1300LEDControl>,
                              public IFeature1300LEDControl {
 public:
  static constexpr int kGetLEDCount = 0;
  static constexpr int kGetLEDInfo = 1;
  static constexpr int kHasSWControl = 2;
  static constexpr int kSetSWControl = 3;
  static constexpr int kGetLEDState = 4;
  static constexpr int kSetLEDState = 5;
  static constexpr int kGetNvConfig = 6;
  static constexpr int kSetNvConfig = 7;

  using Feature::Feature;

  bool GetLEDCount(int& count) override;
  bool GetLEDInfo(int index, LEDInfo& info) override;
  bool HasSWControl(bool& on) override;
  bool SetSWControl(bool on) override;
  bool GetLEDState(int index, LEDState& state) override;
  bool GetLEDStateAdditionalInfo(int index, LEDState& state, int& info1, bool& hasInfo2, int& info2) override;
  bool SetLEDState(int index, LEDState state, int param1, int param2, int param3, bool noWait) override;
  bool GetNvConfig(int index, LEDNvConfig& config) override;
  bool SetNvConfig(int index, LEDNvConfig config) override;
  future<void> SetLEDState_Async(int index, LEDState state, int param1, int param2, int param3) override;

 private:
  // A blocking request that logs its failure and a payload under `minimum` as `operation`'s.
  bool query(const char* operation, int function, std::vector<Byte> params, size_t minimum,
             std::vector<Byte>& payload);
  future<std::vector<Byte>> sendState(int index, LEDState state, int param1, int param2, int param3);
};

VUROV_FEATURE_FORCE_INCLUSION(1300)

}  // namespace vurov
