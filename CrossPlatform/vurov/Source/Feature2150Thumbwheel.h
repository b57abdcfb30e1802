#pragma once
// Thumbwheel (0x2150): the thumbwheel's fixed properties, its reporting state, switching
// it between the device's own handling and diverted reporting, and its notifications.
//
//   function 0  GetThumbwheelInfo   -> native resolution (2), diverted resolution (2),
//                                      direction (bit 0), four flags (bits 0-3),
//                                      time unit in microseconds (2)
//   function 1  GetThumbwheelStatus -> reporting mode (0, 1), flags: bit 0 invert
//                                      direction, bits 1, 2 two further flags
//   function 2  SetThumbwheelReporting(reporting mode, invert direction)
//
// Notification (function 0, at least 6 bytes): rotation (s16), time stamp (u16, in the
// time unit), rotation status, byte 5 bits 1-3 touch, proximity, single tap. When another
// program changes the reporting (its function-2 answer), the status is read back on the
// thread pool and published with that program's software id.

#include <cstdint>
#include <vector>

#include "CrossPlatform/vurov/Source/Executor.h"
#include "CrossPlatform/vurov/Source/FeatureFrame.h"
#include "CrossPlatform/vurov/Source/Publication.h"

namespace vurov {

class IIFeature2150Thumbwheel {
 public:
  enum ReportingMode : uint8_t { NotDiverted = 0, Diverted = 1 };
  enum Direction : uint8_t {};
  class Event {
   public:
    enum RotationStatus : uint8_t {};  // 0 INACTIVE, 1 START, 2 ACTIVE, 3 STOP as the agent names them

    virtual ~Event() = default;
    virtual void OnThumbwheelEvent(short /*rotation*/, unsigned int /*timeStamp*/, RotationStatus /*rotationStatus*/,
                                   bool /*touch*/, bool /*proxy*/, bool /*singleTap*/) {}
    virtual void OnThumbwheelReportingChanged(unsigned int /*swid*/, ReportingMode /*reportingMode*/,
                                              bool /*invertDirection*/) {}
  };

  virtual ~IIFeature2150Thumbwheel() = default;
  virtual bool GetThumbwheelInfo(uint16_t* nativeRes, uint16_t* divertedRes, Direction* direction, bool* flag0,
                                 bool* flag1, bool* flag2, bool* flag3, uint16_t* timeUnitInUs) = 0;
  // A reporting mode byte of 2 or more fails the call when the mode is asked for.
  virtual bool GetThumbwheelStatus(ReportingMode* reportingMode, bool* invertDirection, bool* flag1,
                                   bool* flag2) = 0;
  virtual bool SetThumbwheelReporting(ReportingMode reportingMode, bool invertDirection) = 0;
};

class IFeature2150Thumbwheel : public IIFeature2150Thumbwheel, public Producer<IIFeature2150Thumbwheel::Event> {};

class Feature2150Thumbwheel : public Feature,
                              public FeatureCreator<Feature2150Thumbwheel>,
                              public IFeature2150Thumbwheel {
 public:
  static constexpr int kGetThumbwheelInfo = 0;
  static constexpr int kGetThumbwheelStatus = 1;
  static constexpr int kSetThumbwheelReporting = 2;
  static constexpr int kThumbwheelEvent = 0;

  Feature2150Thumbwheel(int id, Byte index, std::weak_ptr<IDevice> device, FeatureProtocol protocol);

  bool GetThumbwheelInfo(uint16_t* nativeRes, uint16_t* divertedRes, Direction* direction, bool* flag0, bool* flag1,
                         bool* flag2, bool* flag3, uint16_t* timeUnitInUs) override;
  bool GetThumbwheelStatus(ReportingMode* reportingMode, bool* invertDirection, bool* flag1, bool* flag2) override;
  bool SetThumbwheelReporting(ReportingMode reportingMode, bool invertDirection) override;

  void onFeatureReport(int function, const std::vector<Byte>& payload) override;
  void onUnexpectedResponse(unsigned function, unsigned swid, const std::vector<Byte>& payload) override;

 protected:
  // Where the status read after another program's change runs: the library's thread pool,
  // unless replaced before the first event.
  void set_status_executor(executor exec) { statusExecutor_ = std::move(exec); }

 private:
  executor statusExecutor_;
};

VUROV_FEATURE_FORCE_INCLUSION(2150)

}  // namespace vurov
