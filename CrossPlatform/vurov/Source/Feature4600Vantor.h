#pragma once
// Keyboard dial (0x4600): the dial's fixed information, its mode (reporting, ratchet and
// three further bytes), and the dial's notifications: rotation, proximity, touch, tap,
// press and speed.
//
//   function 0  GetInfo  -> flags0-5 (byte 0 bits 0-5), flags6-9 (byte 1 bits 0-3),
//                           value0 (2), value1 (2)                               (cached)
//   function 1  GetMode  -> reportingMode, ratchetMode, value2, value3, value4
//   function 2  SetMode(the five mode bytes) -> the mode as the device set it
// A short answer reads as zero-extended: missing fields are 0.
//
// Notification (function 0, 16 bytes): rotate, slot (s8), ratchet (s8), proximity, touch,
// tap, press, 7 bytes unused, speed (s16 big-endian). Another program's SetMode answer
// becomes onModeChanged.

#include <cstdint>
#include <vector>

#include "CrossPlatform/vurov/Source/FeatureFrame.h"
#include "CrossPlatform/vurov/Source/Publication.h"

namespace vurov {

class IIFeature4600Vantor {
 public:
  struct VantorInfo {
    bool flag0 = false, flag1 = false, flag2 = false, flag3 = false, flag4 = false, flag5 = false;
    bool flag6 = false, flag7 = false, flag8 = false, flag9 = false;
    int32_t value0 = 0;
    int32_t value1 = 0;
  };
  struct VantorMode {
    uint8_t reportingMode = 0;
    uint8_t ratchetMode = 0;  // 1 free rotation, 2 ratchet
    int32_t value2 = 0;
    int32_t value3 = 0;
    int32_t value4 = 0;
  };
  struct VantorEventData {
    uint8_t rotate = 0;  // 0 inactive, 1 start, 2 progress, 3 stop
    int32_t slot = 0;
    int32_t ratchet = 0;
    uint8_t proximity = 0;
    uint8_t touch = 0;
    uint8_t tap = 0;
    uint8_t press = 0;
    int16_t speed = 0;
  };

  class VantorEvent {
   public:
    virtual ~VantorEvent() = default;
    virtual void onVantorEvent(VantorEventData /*data*/) {}
    virtual void onModeChanged(unsigned int /*swid*/, VantorMode /*mode*/) {}
  };

  virtual ~IIFeature4600Vantor() = default;
  virtual bool GetInfo(VantorInfo& info) = 0;
  virtual bool GetMode(VantorMode& mode) = 0;
  // Writes `mode` and reads back into it what the device set.
  virtual bool SetMode(VantorMode& mode) = 0;
};

class IFeature4600Vantor : public IIFeature4600Vantor, public Producer<IIFeature4600Vantor::VantorEvent> {};

class Feature4600Vantor : public Feature, public FeatureCreator<Feature4600Vantor>, public IFeature4600Vantor {
 public:
  static constexpr int kGetInfo = 0;
  static constexpr int kGetMode = 1;
  static constexpr int kSetMode = 2;
  static constexpr int kDialEvent = 0;

  using Feature::Feature;

  bool GetInfo(VantorInfo& info) override;
  bool GetMode(VantorMode& mode) override;
  bool SetMode(VantorMode& mode) override;

  void onFeatureReport(int function, const std::vector<Byte>& payload) override;
  void onUnexpectedResponse(unsigned function, unsigned swid, const std::vector<Byte>& payload) override;
};

VUROV_FEATURE_FORCE_INCLUSION(4600)

}  // namespace vurov
