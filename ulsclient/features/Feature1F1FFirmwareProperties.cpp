#include "ulsclient/features/Feature1F1FFirmwareProperties.h"

#include <cstdio>
#include <cstring>
#include <limits>

namespace vurov {
namespace {

using namespace feature_frame;

constexpr size_t kReply = 16;
constexpr Byte kEndOfRecords = 0xFF;
constexpr size_t kValueSize = 4;
// Where the values stand in a GetInfo reply after its first three bytes, and in the
// replies and events that carry one value.
constexpr size_t kMinimumAt = 4;
constexpr size_t kMaximumAt = 8;
constexpr size_t kValueAt = 2;

enum class ValueType { Int32 = 0, Float = 1 };

uint32_t le32(const std::vector<Byte>& bytes, size_t position) {
  uint32_t value = 0;
  for (size_t i = 0; i < kValueSize; ++i) value |= static_cast<uint32_t>(bytes[position + i]) << (8 * i);
  return value;
}

void putLe32(std::vector<Byte>& bytes, size_t position, uint32_t value) {
  if (bytes.size() < position + kValueSize) bytes.resize(position + kValueSize, 0);
  for (size_t i = 0; i < kValueSize; ++i) bytes[position + i] = static_cast<Byte>(value >> (8 * i));
}

bool holdsValue(const std::vector<Byte>& bytes, size_t position) { return bytes.size() >= position + kValueSize; }

}  // namespace

int32_t int32FromBuffer(const std::vector<Byte>& bytes, size_t position) {
  return static_cast<int32_t>(le32(bytes, position));
}

float floatFromBuffer(const std::vector<Byte>& bytes, size_t position) {
  const uint32_t bits = le32(bytes, position);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// ---- one property ----------------------------------------------------------------------

void Feature1F1FFirmwareProperty::sendNotification() {
  produce([](Notification* s) { s->onPropertyChanged(); },
          "IFeature1F1FFirmwareProperty::Notification::onPropertyChanged");
}

bool Feature1F1FFirmwareProperty::setValueInt32(int32_t value) {
  currInt32_ = value;
  return owner_->SetValue(this);
}

bool Feature1F1FFirmwareProperty::setValueFloat(float value) {
  currFloat_ = value;
  return owner_->SetValue(this);
}

void Feature1F1FFirmwareProperty::setInfo(bool readOnly, bool canPersist, bool hasRange, Byte descriptor) {
  readOnly_ = readOnly;
  canPersist_ = canPersist;
  hasRange_ = hasRange;
  descriptor_ = descriptor;
  m_dataSizeInBytes = descriptor & 0x0F;
  const auto type = static_cast<ValueType>((descriptor >> 4) & 0x07);
  isInt32_ = type == ValueType::Int32;
  isFloat_ = type == ValueType::Float;
}

void Feature1F1FFirmwareProperty::getCurrMinMaxFromBuffer(const std::vector<Byte>& bytes) {
  if (!holdsValue(bytes, 0)) return;
  const bool range = hasRange_ && holdsValue(bytes, kMaximumAt);
  if (isInt32_) {
    currInt32_ = int32FromBuffer(bytes, 0);
    minInt32_ = range ? int32FromBuffer(bytes, kMinimumAt) : std::numeric_limits<int32_t>::min();
    maxInt32_ = range ? int32FromBuffer(bytes, kMaximumAt) : std::numeric_limits<int32_t>::max();
    hasRange_ = true;
    std::printf("cmm: %d %d %d\n", currInt32_.load(), minInt32_, maxInt32_);
  } else if (isFloat_) {
    currFloat_ = floatFromBuffer(bytes, 0);
    minFloat_ = range ? floatFromBuffer(bytes, kMinimumAt) : std::numeric_limits<float>::lowest();
    maxFloat_ = range ? floatFromBuffer(bytes, kMaximumAt) : std::numeric_limits<float>::max();
    hasRange_ = true;
  }
}

void Feature1F1FFirmwareProperty::getCurrFromBuffer(const std::vector<Byte>& bytes, size_t position) {
  if (!holdsValue(bytes, position)) return;
  if (isInt32_) currInt32_ = int32FromBuffer(bytes, position);
  else if (isFloat_) currFloat_ = floatFromBuffer(bytes, position);
}

void Feature1F1FFirmwareProperty::setCurrToBuffer(std::vector<Byte>& bytes, size_t position) const {
  if (isInt32_) {
    putLe32(bytes, position, static_cast<uint32_t>(currInt32_.load()));
  } else if (isFloat_) {
    const float value = currFloat_.load();
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    putLe32(bytes, position, bits);
  }
}

// ---- the feature -----------------------------------------------------------------------

bool Feature1F1FFirmwareProperties::GetCount(unsigned* count) {
  std::vector<Byte> payload;
  if (!request(*this, kGetCount, {}, Cached::No, 1, payload)) return false;
  if (count) *count = payload[0];
  return true;
}

bool Feature1F1FFirmwareProperties::propertyRequest(int function, IFeature1F1FFirmwareProperty* property,
                                                    const std::vector<Byte>& params, std::vector<Byte>& payload) {
  if (!request(*this, function, params, Cached::No, kReply, payload)) return false;
  return payload[0] == static_cast<Byte>(property->index());
}

bool Feature1F1FFirmwareProperties::GetInfo(IFeature1F1FFirmwareProperty* property) {
  if (!property) return false;
  std::vector<Byte> payload;
  if (!propertyRequest(kGetInfo, property, {static_cast<Byte>(property->index())}, payload)) return false;
  const Byte descriptor = payload[1];
  const Byte flags = payload[2];
  property->setInfo(bit_of(flags, 1), bit_of(descriptor, 7), bit_of(flags, 0), descriptor);
  property->getCurrMinMaxFromBuffer(std::vector<Byte>(payload.begin() + 3, payload.end()));
  return true;
}

bool Feature1F1FFirmwareProperties::GetName(IFeature1F1FFirmwareProperty* property) {
  if (!property) return false;
  std::vector<Byte> payload;
  if (!propertyRequest(kGetName, property, {static_cast<Byte>(property->index())}, payload)) return false;
  property->setName(std::string(payload.begin() + 1, payload.end()));
  return true;
}

bool Feature1F1FFirmwareProperties::GetValue(IFeature1F1FFirmwareProperty* property) {
  if (!property) return false;
  std::vector<Byte> payload;
  if (!propertyRequest(kGetValue, property, {static_cast<Byte>(property->index()), kEndOfRecords}, payload))
    return false;
  property->getCurrFromBuffer(payload, kValueAt);
  return true;
}

bool Feature1F1FFirmwareProperties::SetValue(IFeature1F1FFirmwareProperty* property) {
  if (!property) return false;
  std::vector<Byte> params(kReply, 0);
  params[0] = static_cast<Byte>(property->index());
  params[1] = kValueSize;
  // A property of neither type leaves its value bytes at zero.
  property->setCurrToBuffer(params, kValueAt);
  params[kValueAt + kValueSize] = kEndOfRecords;
  std::vector<Byte> payload;
  if (!propertyRequest(kSetValue, property, params, payload)) return false;
  property->getCurrFromBuffer(payload, kValueAt);
  return true;
}

bool Feature1F1FFirmwareProperties::Subscribe(IFeature1F1FFirmwareProperty* property) {
  if (!property) return false;
  std::vector<Byte> payload;
  return propertyRequest(kSubscribe, property, {static_cast<Byte>(property->index()), kEndOfRecords}, payload);
}

bool Feature1F1FFirmwareProperties::Unsubscribe(IFeature1F1FFirmwareProperty* property) {
  if (!property) return false;
  std::vector<Byte> payload;
  return propertyRequest(kUnsubscribe, property, {static_cast<Byte>(property->index()), kEndOfRecords}, payload);
}

bool Feature1F1FFirmwareProperties::GetAll() {
  unsigned count = 0;
  if (!GetCount(&count)) return false;
  std::printf("props: %d\n", static_cast<int>(count));
  {
    std::lock_guard lock(mutex_);
    properties_.resize(count);
  }
  for (unsigned index = 0; index < count; ++index) {
    auto property = std::make_shared<Feature1F1FFirmwareProperty>(this, index);
    const bool read = GetName(property.get()) && GetInfo(property.get());
    {
      // The property joins the list once its type is known, so that an event never decodes
      // a half-read one.
      std::lock_guard lock(mutex_);
      properties_[index] = property;
    }
    if (!read) return false;
  }
  return true;
}

size_t Feature1F1FFirmwareProperties::GetPropertyCount() const {
  std::lock_guard lock(mutex_);
  return properties_.size();
}

std::shared_ptr<IFeature1F1FFirmwareProperty> Feature1F1FFirmwareProperties::GetPropertyAt(unsigned index) const {
  std::lock_guard lock(mutex_);
  return index < properties_.size() ? properties_[index] : nullptr;
}

void Feature1F1FFirmwareProperties::onFeatureReport(int function, const std::vector<Byte>& payload) {
  if (function != kValueChanged) return;
  size_t position = 0;
  while (position < payload.size()) {
    const Byte index = payload[position];
    if (index == kEndOfRecords) return;
    auto property = GetPropertyAt(index);
    if (!property) return;
    // Only four-byte values can be decoded; a record whose value is cut off ends the payload.
    if (property->dataSizeInBytes() != kValueSize || !holdsValue(payload, position + kValueAt)) return;
    property->getCurrFromBuffer(payload, position + kValueAt);
    property->sendNotification();
    position += kValueAt + property->dataSizeInBytes();
  }
}

VUROV_FEATURE_REGISTRATION(1F1F, IFeature1F1FFirmwareProperties, Feature1F1FFirmwareProperties)

}  // namespace vurov
