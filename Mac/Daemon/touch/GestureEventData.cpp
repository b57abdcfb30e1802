#include "Mac/Daemon/touch/GestureEventData.h"

#include <bit>
#include <cstring>

namespace touch {
namespace {

constexpr size_t kDataHeader = 4;

size_t payloadSize(uint8_t format, uint16_t count) {
  switch (format) {
    case kFormatInt64: return size_t{8} * count;
    case kFormatBytes: return count;
    case kFormatInt32:
    case kFormatFloat: return size_t{4} * count;
    default: return 0;
  }
}

void putBE32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

template <typename T>
void putHost(std::vector<uint8_t>& out, size_t at, T value) {
  std::memcpy(out.data() + at, &value, sizeof value);
}

int32_t fixed(double v) { return static_cast<int32_t>(v * 65536.0); }

}  // namespace

uint32_t EventField::word() const {
  uint32_t v = 0;
  for (size_t i = 0; i < 4 && i < payload.size(); ++i) v = v << 8 | payload[i];
  return v;
}

float EventField::real() const { return std::bit_cast<float>(word()); }

int64_t EventField::int64() const {
  uint64_t v = 0;
  for (size_t i = 0; i < 8 && i < payload.size(); ++i) v = v << 8 | payload[i];
  return static_cast<int64_t>(v);
}

EventDataReader::EventDataReader(std::span<const uint8_t> data) : data_(data), offset_(std::min(kDataHeader, data.size())) {}

bool EventDataReader::next(EventField& field) {
  if (offset_ + 4 > data_.size()) return false;
  const uint8_t* h = data_.data() + offset_;
  const uint16_t count = static_cast<uint16_t>(h[0] << 8 | h[1]);
  const size_t size = payloadSize(h[2], count);
  if (offset_ + 4 + size > data_.size()) return false;
  field.count = count;
  field.format = h[2];
  field.number = h[3];
  field.payload = data_.subspan(offset_ + 4, size);
  offset_ += 4 + size;
  return true;
}

EventDataWriter::EventDataWriter() : data_(kDataHeader, 0) {}

void EventDataWriter::header(uint16_t count, uint8_t format, uint8_t number) {
  data_.push_back(static_cast<uint8_t>(count >> 8));
  data_.push_back(static_cast<uint8_t>(count));
  data_.push_back(format);
  data_.push_back(number);
}

void EventDataWriter::int32(uint8_t number, int32_t value) {
  header(1, kFormatInt32, number);
  putBE32(data_, static_cast<uint32_t>(value));
}

void EventDataWriter::int64(uint8_t number, int64_t value) {
  header(1, kFormatInt64, number);
  putBE32(data_, static_cast<uint32_t>(static_cast<uint64_t>(value) >> 32));
  putBE32(data_, static_cast<uint32_t>(value));
}

void EventDataWriter::float32(uint8_t number, double value) {
  header(1, kFormatFloat, number);
  putBE32(data_, std::bit_cast<uint32_t>(static_cast<float>(value)));
}

void EventDataWriter::bytes(uint8_t number, std::span<const uint8_t> payload) {
  header(static_cast<uint16_t>(std::min<size_t>(payload.size(), 0xFFFF)), kFormatBytes, number);
  data_.insert(data_.end(), payload.begin(), payload.begin() + std::min<size_t>(payload.size(), 0xFFFF));
}

std::vector<uint8_t> makeHIDFingerData(uint64_t time, std::span<const HIDFinger> fingers) {
  constexpr uint32_t kDigitizer = 11;
  constexpr uint32_t kRange = 1u << 16, kTouch = 1u << 17;
  const size_t children = 1 + fingers.size();
  std::vector<uint8_t> out(kHIDParentFirstChild + children * kHIDDigitizerSize, 0);
  putHost<uint64_t>(out, 0, time);
  putHost<uint64_t>(out, 8, time);
  putHost<uint32_t>(out, 24, 2);  // a collection
  putHost<uint32_t>(out, kHIDParentChildCount, static_cast<uint32_t>(children));
  size_t at = kHIDParentFirstChild;
  const auto child = [&](uint32_t transducer, const HIDFinger* finger) {
    putHost<uint32_t>(out, at + 0, kHIDDigitizerSize);
    putHost<uint32_t>(out, at + 4, kDigitizer);
    uint32_t options = 0;
    if (finger) options = kRange | kTouch;
    putHost<uint32_t>(out, at + 8, options);
    putHost<uint8_t>(out, at + 12, finger ? 1 : 0);  // depth
    if (finger) {
      putHost<int32_t>(out, at + 16, fixed(finger->x));
      putHost<int32_t>(out, at + 20, fixed(1.0 - finger->y));
      putHost<uint32_t>(out, at + 28, static_cast<uint32_t>(finger->id));
      putHost<uint32_t>(out, at + 40, 4u | (finger->resting ? 512u : 0u));  // position, resting
      putHost<uint32_t>(out, at + 64, 2);  // an ellipse
      putHost<int32_t>(out, at + 80, fixed(finger->majorRadius));
      putHost<int32_t>(out, at + 84, fixed(finger->minorRadius));
    }
    putHost<uint32_t>(out, at + 32, transducer);
    at += kHIDDigitizerSize;
  };
  child(3, nullptr);
  for (const auto& f : fingers) child(2, &f);
  return out;
}

}  // namespace touch
