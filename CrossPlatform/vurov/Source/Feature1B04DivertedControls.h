#pragma once
// Special keys and controls (0x1B04): the device's table of reprogrammable controls, the
// reporting state of each control (diverted to software, raw pointer motion, raw wheel,
// analytics key events, remapping), and the notifications of diverted controls.
//
//   function 0  GetCount                       -> count                          (cached)
//   function 1  GetCtrlIdInfo(index)           -> ctrl id (2), task id (2), flags,
//                                                 detail1, detail2, remap mask,
//                                                 capabilities                   (cached)
//   function 2  GetCtrlIdReporting(ctrl id)    -> ctrl id echo (2), reporting,
//                                                 remap (2), reporting2
//   function 3  SetCtrlIdReporting(ctrl id (2), reporting, remap (2), reporting2)
//
// Reporting bits: 0x01 diverted, 0x02 apply the divert bit, 0x10 raw XY, 0x20 apply the
// raw XY bit (0x40, 0x80 only for the virtual gesture button). Reporting2: 0x01 analytics
// key events, 0x02 apply it, 0x04 raw wheel, 0x08 apply it. Capabilities: 0x01 raw XY,
// 0x04 analytics key events, 0x08 raw wheel. A missing answer byte reads as 0.
//
// Notifications (16 payload bytes, all values big-endian):
//   function 0  the diverted controls held down, four 16-bit ids, 0 for an empty place
//   function 1  raw motion dx, dy (signed 16-bit)
//   function 2  analytics: five (16-bit control id, event byte) pairs
//   function 4  raw wheel: byte 0 bit 4 resolution, bits 0-3 period; dy (signed 16-bit)
// Another program's set-reporting answer (function 3 under its software id) becomes
// OnKeyDiverted.

#include <vector>

#include "CrossPlatform/vurov/Source/FeatureFrame.h"
#include "CrossPlatform/vurov/Source/Publication.h"

namespace vurov {

class IIFeature1B04SpecialKeys {
 public:
  struct GetCountResponse {
    unsigned int count = 0;
  };
  struct GetCtrlIdInfoResponse {
    unsigned int ctrlId = 0;
    unsigned int taskId = 0;
    Byte flags = 0;
    unsigned int detail1 = 0;
    unsigned int detail2 = 0;
    Byte remapMask = 0;
    Byte capabilities = 0;
  };
  struct GetCtrlIdReportingResponse {
    Byte reporting = 0;
    unsigned int remap = 0;
    Byte reporting2 = 0;
  };

  class KeyReport {
   public:
    virtual ~KeyReport() = default;
    // The diverted controls held down: always four places, 0 for an empty one.
    virtual void onKeyChange(const std::vector<unsigned int>& /*controls*/) {}
    // Another program changed a control's reporting.
    virtual void OnKeyDiverted(unsigned int /*swid*/, unsigned int /*control*/, bool /*divertChanged*/,
                               bool /*diverted*/, unsigned int /*remap*/) {}
    // Five controls with their analytics events, pair k at place k of both lists.
    virtual void onAnalyticsKeyEvents(const std::vector<unsigned int>& /*controlIds*/,
                                      const std::vector<unsigned int>& /*events*/) {}
  };
  class RawXYReport {
   public:
    virtual ~RawXYReport() = default;
    virtual void onRawXY(int /*dx*/, int /*dy*/) {}
  };
  class RawWheelReport {
   public:
    virtual ~RawWheelReport() = default;
    virtual void onRawWheel(bool /*resolutionFlag*/, unsigned int /*period*/, int /*dy*/) {}
  };

  virtual ~IIFeature1B04SpecialKeys() = default;
  virtual future<GetCountResponse> GetCount() = 0;
  virtual future<GetCtrlIdInfoResponse> GetCtrlIdInfo(unsigned int index) = 0;
  virtual future<GetCtrlIdReportingResponse> GetCtrlIdReporting(unsigned int ctrlId) = 0;
  virtual future<void> SetCtrlIdReportingAsync(unsigned int ctrlId, Byte reporting, unsigned int remap,
                                               Byte reporting2) = 0;
  // The blocking forms: false with the failure in the calling thread's error status.
  virtual bool GetCount(unsigned int* count) = 0;
  virtual bool GetCtrlIdInfo(unsigned int index, unsigned int* ctrlId, unsigned int* taskId, Byte* flags,
                             unsigned int* detail1, unsigned int* detail2, Byte* remapMask, Byte* capabilities) = 0;
  virtual bool GetCtrlIdReporting(unsigned int ctrlId, Byte* reporting, unsigned int* remap, Byte* reporting2) = 0;
  virtual bool SetCtrlIdReporting(unsigned int ctrlId, Byte reporting, unsigned int remap, Byte reporting2) = 0;
};

class IFeature1B04SpecialKeys : public IIFeature1B04SpecialKeys,
                                public Producer<IIFeature1B04SpecialKeys::KeyReport>,
                                public Producer<IIFeature1B04SpecialKeys::RawXYReport>,
                                public Producer<IIFeature1B04SpecialKeys::RawWheelReport> {};

class Feature1B04SpecialKeys : public Feature,
                               public FeatureCreator<Feature1B04SpecialKeys>,
                               public IFeature1B04SpecialKeys {
 public:
  static constexpr int kGetCount = 0;
  static constexpr int kGetCtrlIdInfo = 1;
  static constexpr int kGetCtrlIdReporting = 2;
  static constexpr int kSetCtrlIdReporting = 3;

  using Feature::Feature;

  future<GetCountResponse> GetCount() override;
  future<GetCtrlIdInfoResponse> GetCtrlIdInfo(unsigned int index) override;
  future<GetCtrlIdReportingResponse> GetCtrlIdReporting(unsigned int ctrlId) override;
  future<void> SetCtrlIdReportingAsync(unsigned int ctrlId, Byte reporting, unsigned int remap,
                                       Byte reporting2) override;
  bool GetCount(unsigned int* count) override;
  bool GetCtrlIdInfo(unsigned int index, unsigned int* ctrlId, unsigned int* taskId, Byte* flags,
                     unsigned int* detail1, unsigned int* detail2, Byte* remapMask, Byte* capabilities) override;
  bool GetCtrlIdReporting(unsigned int ctrlId, Byte* reporting, unsigned int* remap, Byte* reporting2) override;
  bool SetCtrlIdReporting(unsigned int ctrlId, Byte reporting, unsigned int remap, Byte reporting2) override;

  void onFeatureReport(int function, const std::vector<Byte>& payload) override;
  void onUnexpectedResponse(unsigned function, unsigned swid, const std::vector<Byte>& payload) override;
};

VUROV_FEATURE_FORCE_INCLUSION(1B04)

}  // namespace vurov
