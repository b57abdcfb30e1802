#include "CrossPlatform/vurov/Source/Feature1B04DivertedControls.h"

#include "CrossPlatform/vurov/Source/GetAndCatch.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"
#include "CrossPlatform/vurov/Source/VurovException.h"

namespace vurov {
namespace {

using namespace feature_frame;
using Self = IIFeature1B04SpecialKeys;

constexpr const char* kTag = "Feature1B04SpecialKeys";

// Answer bytes each read decodes; a shorter answer is extended with zeros.
constexpr size_t kCountBytes = 1;
constexpr size_t kInfoBytes = 9;
constexpr size_t kReportingBytes = 6;

// Notifications shorter than this are dropped without a trace.
constexpr size_t kNotificationMinimum = 8;
constexpr int kLastNotification = 4;
constexpr size_t kKeyPlaces = 4;
constexpr size_t kAnalyticsPairs = 5;
constexpr size_t kAnalyticsBytes = kAnalyticsPairs * 3;
// Another program's set-reporting answer: control id (2), reporting, remap (2).
constexpr size_t kDivertedBytes = 5;

int signed16(const std::vector<Byte>& payload, size_t at) {
  return static_cast<int16_t>(static_cast<uint16_t>(be16(payload, at)));
}

// ---- notifications, one decoder per function id --------------------------------------------

void keyChange(Feature1B04SpecialKeys& f, const std::vector<Byte>& payload) {
  std::vector<unsigned int> controls;
  controls.reserve(kKeyPlaces);
  for (size_t place = 0; place < kKeyPlaces; ++place) controls.push_back(be16(payload, place * 2));
  f.Producer<Self::KeyReport>::produce(
      [controls = std::move(controls)](Self::KeyReport* s) { s->onKeyChange(controls); },
      "Feature1B04SpecialKeys::KeyReport::onKeyChange");
}

void rawXY(Feature1B04SpecialKeys& f, const std::vector<Byte>& payload) {
  const int dx = signed16(payload, 0);
  const int dy = signed16(payload, 2);
  f.Producer<Self::RawXYReport>::produce([dx, dy](Self::RawXYReport* s) { s->onRawXY(dx, dy); },
                                         "Feature1B04SpecialKeys::RawXYReport::onRawXY");
}

void analytics(Feature1B04SpecialKeys& f, const std::vector<Byte>& payload) {
  if (payload.size() < kAnalyticsBytes) {
    fail(ErrorCode::CommandResponseInvalid);
    return;
  }
  std::vector<unsigned int> controls;
  std::vector<unsigned int> events;
  for (size_t pair = 0; pair < kAnalyticsPairs; ++pair) {
    controls.push_back(be16(payload, pair * 3));
    events.push_back(payload[pair * 3 + 2]);
  }
  f.Producer<Self::KeyReport>::produce(
      [controls = std::move(controls), events = std::move(events)](Self::KeyReport* s) {
        s->onAnalyticsKeyEvents(controls, events);
      },
      "Feature1B04SpecialKeys::KeyReport::onAnalyticsKeyEvents");
}

void rawWheel(Feature1B04SpecialKeys& f, const std::vector<Byte>& payload) {
  const bool resolution = (payload[0] & 0x10) != 0;
  const unsigned int period = payload[0] & 0x0F;
  const int dy = signed16(payload, 1);
  f.Producer<Self::RawWheelReport>::produce(
      [resolution, period, dy](Self::RawWheelReport* s) { s->onRawWheel(resolution, period, dy); },
      "Feature1B04SpecialKeys::RawWheelReport::onRawWheel");
}

using NotificationDecoder = void (*)(Feature1B04SpecialKeys&, const std::vector<Byte>&);
constexpr NotificationDecoder kNotifications[kLastNotification + 1] = {keyChange, rawXY, analytics, nullptr,
                                                                       rawWheel};

}  // namespace

future<Self::GetCountResponse> Feature1B04SpecialKeys::GetCount() {
  VUROV_TRACE(kTag, 2, "Feature1B04SpecialKeys::GetCount() initiate");
  return decoded<GetCountResponse>(
      *this, kGetCount, {}, Cached::Yes, kCountBytes,
      [](const std::vector<Byte>& p) { return GetCountResponse{p[0]}; },
      "decoding Feature1B04SpecialKeys::GetCountResponse");
}

future<Self::GetCtrlIdInfoResponse> Feature1B04SpecialKeys::GetCtrlIdInfo(unsigned int index) {
  VUROV_TRACE(kTag, 2, "Feature1B04SpecialKeys::GetCtrlIdInfo() initiate");
  return decoded<GetCtrlIdInfoResponse>(
      *this, kGetCtrlIdInfo, {low_byte(index)}, Cached::Yes, kInfoBytes,
      [](const std::vector<Byte>& p) {
        return GetCtrlIdInfoResponse{be16(p, 0), be16(p, 2), p[4], p[5], p[6], p[7], p[8]};
      },
      "decoding Feature1B04SpecialKeys::GetCtrlIdInfoResponse");
}

future<Self::GetCtrlIdReportingResponse> Feature1B04SpecialKeys::GetCtrlIdReporting(unsigned int ctrlId) {
  VUROV_TRACE(kTag, 2, "Feature1B04SpecialKeys::GetCtrlIdReporting() initiate");
  return decoded<GetCtrlIdReportingResponse>(
      *this, kGetCtrlIdReporting, {high_byte(ctrlId), low_byte(ctrlId)}, Cached::No, kReportingBytes,
      [](const std::vector<Byte>& p) { return GetCtrlIdReportingResponse{p[2], be16(p, 3), p[5]}; },
      "decoding Feature1B04SpecialKeys::GetCtrlIdReportingResponse");
}

future<void> Feature1B04SpecialKeys::SetCtrlIdReportingAsync(unsigned int ctrlId, Byte reporting, unsigned int remap,
                                                             Byte reporting2) {
  VUROV_TRACE(kTag, 2, "Feature1B04SpecialKeys::SetCtrlIdReportingAsync() initiate");
  if (!set_configured()) {
    VUROV_TRACE(kTag, 2, "set_configured failed");
    // The device is gone: the future fails with the thread's error, and the caller learns
    // it as from every other request. A fulfilled future here would report a write that
    // never left as done; callers that wait for the configuration would go on as if the
    // control were diverted. Kept failed on purpose.
    return make_exceptional_future<void>(VurovExceptionFactory::create(ErrorStatus(errcode, errcode_str, errcode_sys)));
  }
  return acknowledged(*this, kSetCtrlIdReporting,
                      {high_byte(ctrlId), low_byte(ctrlId), reporting, high_byte(remap), low_byte(remap), reporting2},
                      Cached::No, "ignore 1B04 SET_REPORTING result");
}

bool Feature1B04SpecialKeys::GetCount(unsigned int* count) {
  const GetCountResponse r = get_and_catch(GetCount());
  if (errcode != ErrorCode::Success) return false;
  if (count) *count = r.count;
  return true;
}

bool Feature1B04SpecialKeys::GetCtrlIdInfo(unsigned int index, unsigned int* ctrlId, unsigned int* taskId,
                                           Byte* flags, unsigned int* detail1, unsigned int* detail2, Byte* remapMask,
                                           Byte* capabilities) {
  const GetCtrlIdInfoResponse r = get_and_catch(GetCtrlIdInfo(index));
  if (errcode != ErrorCode::Success) return false;
  if (ctrlId) *ctrlId = r.ctrlId;
  if (taskId) *taskId = r.taskId;
  if (flags) *flags = r.flags;
  if (detail1) *detail1 = r.detail1;
  if (detail2) *detail2 = r.detail2;
  if (remapMask) *remapMask = r.remapMask;
  if (capabilities) *capabilities = r.capabilities;
  return true;
}

bool Feature1B04SpecialKeys::GetCtrlIdReporting(unsigned int ctrlId, Byte* reporting, unsigned int* remap,
                                                Byte* reporting2) {
  const GetCtrlIdReportingResponse r = get_and_catch(GetCtrlIdReporting(ctrlId));
  if (errcode != ErrorCode::Success) return false;
  if (reporting) *reporting = r.reporting;
  if (remap) *remap = r.remap;
  if (reporting2) *reporting2 = r.reporting2;
  return true;
}

bool Feature1B04SpecialKeys::SetCtrlIdReporting(unsigned int ctrlId, Byte reporting, unsigned int remap,
                                                Byte reporting2) {
  get_and_catch(SetCtrlIdReportingAsync(ctrlId, reporting, remap, reporting2));
  return errcode == ErrorCode::Success;
}

void Feature1B04SpecialKeys::onFeatureReport(int function, const std::vector<Byte>& payload) {
  if (payload.size() < kNotificationMinimum || static_cast<unsigned>(function) > kLastNotification) return;
  if (NotificationDecoder decode = kNotifications[function]) decode(*this, payload);
}

void Feature1B04SpecialKeys::onUnexpectedResponse(unsigned function, unsigned swid, const std::vector<Byte>& payload) {
  VUROV_TRACE(kTag, 2, "Feature1B04SpecialKeys::onUnexpectedResponse(func=%d, swid=0x%x)", function, swid);
  if (function != kSetCtrlIdReporting) return;
  if (payload.size() < kDivertedBytes) {
    fail(ErrorCode::CommandResponseInvalid);
    return;
  }
  const unsigned int control = be16(payload, 0);
  const bool diverted = (payload[2] & 0x01) != 0;
  const bool divertChanged = (payload[2] & 0x02) != 0;
  const unsigned int remap = be16(payload, 3);
  VUROV_TRACE(kTag, 2, "sending OnKeyDiverted(swid=0x%x control=%d, diverted=%d, remap=%d)", swid, control, diverted,
              remap);
  Producer<KeyReport>::produce(
      [swid, control, divertChanged, diverted, remap](KeyReport* s) {
        s->OnKeyDiverted(swid, control, divertChanged, diverted, remap);
      },
      "Feature1B04SpecialKeys::KeyReport::OnKeyDiverted");
}

VUROV_FEATURE_REGISTRATION(1B04, IFeature1B04SpecialKeys, Feature1B04SpecialKeys)

}  // namespace vurov
