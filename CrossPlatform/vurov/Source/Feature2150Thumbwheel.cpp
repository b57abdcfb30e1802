/*
 * Queries and switches the thumbwheel's reporting, and publishes its events. Calls are sent to the
 * device and decoded on the calling thread, and onFeatureReport decodes notifications directly
 * from their payload. When another program changes the reporting, onUnexpectedResponse instead
 * queues a job on statusExecutor_, which calls GetThumbwheelStatus and publishes the result. That
 * executor is the only state the class adds to its bases.
 */
#include "CrossPlatform/vurov/Source/Feature2150Thumbwheel.h"

#include "CrossPlatform/vurov/Source/JobQueue.h"

namespace vurov {
namespace {

using namespace feature_frame;

constexpr const char* kTag = "Feature2150Thumbwheel";
constexpr size_t kInfoBytes = 8;
constexpr size_t kStatusBytes = 2;
constexpr size_t kEventBytes = 6;

// A null pointer means the caller does not want that value. Both arguments must agree on T, hence
// the casts to uint16_t at the calls.
template <class T>
void put(T* out, T value) {
  if (out) *out = value;
}

}  // namespace

Feature2150Thumbwheel::Feature2150Thumbwheel(int id, Byte index, std::weak_ptr<IDevice> device,
                                             FeatureProtocol protocol)
    : Feature(id, index, std::move(device), protocol), statusExecutor_(thread_pool().get_executor_impl()) {}

bool Feature2150Thumbwheel::GetThumbwheelInfo(uint16_t* nativeRes, uint16_t* divertedRes, Direction* direction,
                                              bool* flag0, bool* flag1, bool* flag2, bool* flag3,
                                              uint16_t* timeUnitInUs) {
  std::vector<Byte> p;
  if (!request(*this, kGetThumbwheelInfo, {}, Cached::No, kInfoBytes, p)) return false;
  put(nativeRes, static_cast<uint16_t>(be16(p, 0)));
  put(divertedRes, static_cast<uint16_t>(be16(p, 2)));
  // Direction has no named values; masking with bit 0 limits the result to 0 or 1.
  put(direction, static_cast<Direction>(p[4] & 1));
  bool* flags[] = {flag0, flag1, flag2, flag3};
  for (unsigned bit = 0; bit < 4; ++bit) put(flags[bit], bit_of(p[5], bit));
  // Big-endian like the resolutions: bytes 0x03 0xE8 mean 1000 microseconds per time stamp unit.
  put(timeUnitInUs, static_cast<uint16_t>(be16(p, 6)));
  return true;
}

bool Feature2150Thumbwheel::GetThumbwheelStatus(ReportingMode* reportingMode, bool* invertDirection, bool* flag1,
                                                bool* flag2) {
  std::vector<Byte> p;
  if (!request(*this, kGetThumbwheelStatus, {}, Cached::No, kStatusBytes, p)) return false;
  // The mode is checked before any output is written, so a refused answer leaves all of them
  // untouched. With a null reportingMode the byte is not looked at and the flags are still
  // delivered.
  if (reportingMode) {
    if (p[0] >= 2) {
      VUROV_TRACE(kTag, 0, "Feature2150Thumbwheel::GetThumbwheelStatus invalid reporting mode value %d", p[0]);
      return false;
    }
    *reportingMode = static_cast<ReportingMode>(p[0]);
  }
  put(invertDirection, bit_of(p[1], 0));
  put(flag1, bit_of(p[1], 1));
  put(flag2, bit_of(p[1], 2));
  return true;
}

bool Feature2150Thumbwheel::SetThumbwheelReporting(ReportingMode reportingMode, bool invertDirection) {
  if (!configured_for_write(*this, kTag, 0, __PRETTY_FUNCTION__)) return false;
  std::vector<Byte> p;
  // The answer's payload is not looked at, so success says nothing about the state the device
  // reports; GetThumbwheelStatus gives that.
  return sendFeatureCommand(kSetThumbwheelReporting,
                            {static_cast<Byte>(reportingMode), static_cast<Byte>(invertDirection ? 1 : 0)}, p,
                            Cached::No);
}

// A thumbwheel notification from the device always has its 6 bytes: the request engine
// zero-extends every report it reads to 16 payload bytes, so a notification in a short
// report reads with zeros past its third byte. The length check guards direct callers.
void Feature2150Thumbwheel::onFeatureReport(int function, const std::vector<Byte>& p) {
  if (function != kThumbwheelEvent) return;
  if (p.size() < kEventBytes) {
    VUROV_TRACE(kTag, 0, "Feature2150Thumbwheel::Event::OnThumbwheelEvent, invalid event packet size %d bytes",
                int(p.size()));
    return;
  }
  // Rotation is signed and the time stamp is not: the bytes 0xFF 0xFD read as -3 in the first and
  // as 65533 in the second.
  const auto rotation = static_cast<short>(be16s(p, 0));
  const unsigned timeStamp = be16(p, 2);
  // The status is not range-checked here; the enum is backed by uint8_t, so whatever byte arrives
  // reaches the listener unchanged.
  const auto status = static_cast<Event::RotationStatus>(p[4]);
  // Bit 0 is skipped: 0x0A means touch and single tap without proximity.
  const bool touch = bit_of(p[5], 1), proxy = bit_of(p[5], 2), singleTap = bit_of(p[5], 3);
  Producer<Event>::produce(
      [=](Event* s) { s->OnThumbwheelEvent(rotation, timeStamp, status, touch, proxy, singleTap); },
      "Feature2150Thumbwheel::Event::OnThumbwheelEvent");
}

void Feature2150Thumbwheel::onUnexpectedResponse(unsigned function, unsigned swid,
                                                 const std::vector<Byte>& /*payload*/) {
  VUROV_TRACE(kTag, 2, "func=%d, swid=0x%x", function, swid);
  if (function != kSetThumbwheelReporting) return;
  // The read blocks until the device answers on this very thread: it runs on the pool, and
  // only while the feature still exists.
  std::weak_ptr<Feature> weak = weak_from_this();
  auto readBack = [weak, swid] {
    // Holding owner keeps the feature alive for the whole blocking read and the publishing after
    // it.
    auto owner = weak.lock();
    if (!owner) return;
    auto& self = static_cast<Feature2150Thumbwheel&>(*owner);
    ReportingMode mode{};
    bool invert = false;
    // Because the mode is asked for, a mode byte of 2 or more also ends here, and no event is
    // published.
    if (!self.GetThumbwheelStatus(&mode, &invert, nullptr, nullptr)) {
      VUROV_TRACE(kTag, 0, "GetThumbwheelStatus failed");
      return;
    }
    // The values are those at the time of the read, not of the write. If two programs write in
    // quick succession, both events may carry the later state, each with its own swid.
    self.Producer<Event>::produce([swid, mode, invert](Event* s) { s->OnThumbwheelReportingChanged(swid, mode, invert); },
                                  "Feature2150Thumbwheel::Event::OnThumbwheelReportingChanged");
  };
  // A std::exception thrown by run_job is logged here and does not reach whoever delivered the
  // answer.
  try {
    statusExecutor_.weakref(weak).run_job(job(readBack, nullptr, "Feature2150Thumbwheel::onUnexpectedResponse"));
  } catch (const std::exception&) {
    VUROV_TRACE(kTag, 0, "GetThumbwheelStatus failed");
  }
}

VUROV_FEATURE_REGISTRATION(2150, IFeature2150Thumbwheel, Feature2150Thumbwheel)

}  // namespace vurov
