#include "CrossPlatform/vurov/Source/Feature0005DeviceNameType.h"

#include <algorithm>

#include "CrossPlatform/vurov/Source/RuntimeLog.h"

namespace vurov {
namespace {

using namespace feature_frame;

constexpr const char* kTag = "Feature0005DeviceNameType";

constexpr const char* kTypeNames[] = {"Keyboard", "RemoteControl", "Numpad",    "Mouse",
                                      "Touchpad", "Trackball",     "Presenter", "Receiver"};

}  // namespace

const char* IFeature0005DeviceNameType::TypeName(Type type) {
  const auto value = static_cast<uint32_t>(type);
  return value < std::size(kTypeNames) ? kTypeNames[value] : "Unknown";
}

bool Feature0005DeviceNameType::GetCount(unsigned int* length) {
  std::vector<Byte> payload;
  if (!request(*this, kGetCount, {}, Cached::Yes, 1, payload)) return false;
  if (length) *length = payload[0];
  VUROV_TRACE(kTag, 2, "Feature0005DeviceNameType::GetCount(*count = %d)", payload[0]);
  return true;
}

bool Feature0005DeviceNameType::GetDeviceName(Byte offset, std::vector<Byte>* chunk) {
  std::vector<Byte> payload;
  if (!request(*this, kGetDeviceName, {offset}, Cached::Yes, 0, payload)) return false;
  if (chunk) *chunk = std::move(payload);
  return true;
}

bool Feature0005DeviceNameType::GetDeviceType(Byte* type) {
  std::vector<Byte> payload;
  if (!request(*this, kGetDeviceType, {}, Cached::Yes, 1, payload)) return false;
  if (type) *type = payload[0];
  VUROV_TRACE(kTag, 2, "Feature0005DeviceNameType::GetDeviceType(*type = %d)", payload[0]);
  return true;
}

bool Feature0005DeviceNameType::GetDeviceType(Type& type) {
  Byte value = 0;
  if (!GetDeviceType(&value)) return false;
  type = static_cast<Type>(value);
  return true;
}

bool Feature0005DeviceNameType::GetDeviceName(std::string* name) {
  unsigned int length = 0;
  if (!GetCount(&length)) return false;
  std::vector<Byte> buffer;
  // Every chunk holds at least one byte, so the offsets grow until they reach the length.
  for (unsigned int offset = 0; offset < length; offset = static_cast<unsigned int>(buffer.size())) {
    std::vector<Byte> chunk;
    if (!GetDeviceName(static_cast<Byte>(offset), &chunk)) return false;
    if (chunk.empty()) return fail(ErrorCode::NameTruncated);
    buffer.insert(buffer.end(), chunk.begin(), chunk.end());
  }
  buffer.resize(length);
  const auto end = std::find(buffer.begin(), buffer.end(), Byte{0});
  std::string text(buffer.begin(), end);
  VUROV_TRACE(kTag, 2, "Feature0005DeviceNameType::GetDeviceName(*name = %s)", text.c_str());
  if (name) *name = std::move(text);
  return true;
}

VUROV_FEATURE_REGISTRATION(0005, IFeature0005DeviceNameType, Feature0005DeviceNameType)

}  // namespace vurov
