#include "ulsclient/features/Feature0007DeviceFriendlyName.h"

#include <algorithm>

namespace vurov {
namespace {

using namespace feature_frame;

constexpr size_t kLengthsReply = 3;
constexpr size_t kChunkReply = 16;

// The length of the UTF-8 sequence a lead byte starts, 0 for any other byte.
size_t sequenceLength(Byte b) {
  struct LeadMask {
    Byte mask;
    size_t length;
  };
  static constexpr LeadMask kLeads[] = {{0xFC, 6}, {0xF8, 5}, {0xF0, 4}, {0xE0, 3}, {0xC0, 2}};
  for (const LeadMask& lead : kLeads)
    if ((b & lead.mask) == lead.mask) return lead.length;
  return 0;
}

}  // namespace

bool Feature0007DeviceFriendlyName::GetFriendlyNameLen(uint16_t* nameLen, uint16_t* maxNameLen,
                                                       uint16_t* defaultNameLen) {
  std::vector<Byte> payload;
  if (!request(*this, kGetFriendlyNameLen, {}, Cached::No, kLengthsReply, payload)) return false;
  if (nameLen) *nameLen = payload[0];
  if (maxNameLen) *maxNameLen = payload[1];
  if (defaultNameLen) *defaultNameLen = payload[2];
  return true;
}

bool Feature0007DeviceFriendlyName::GetNameHelper(uint16_t index, std::vector<Byte>* chunk, int function) {
  std::vector<Byte> payload;
  if (!request(*this, function, {low_byte(index)}, Cached::No, kChunkReply, payload)) return false;
  if (chunk) chunk->assign(payload.begin() + 1, payload.end());
  return true;
}

bool Feature0007DeviceFriendlyName::GetFriendlyName(uint16_t index, std::vector<Byte>* chunk) {
  return GetNameHelper(index, chunk, kGetFriendlyName);
}

bool Feature0007DeviceFriendlyName::GetDefaultFriendlyName(uint16_t index, std::vector<Byte>* chunk) {
  return GetNameHelper(index, chunk, kGetDefaultFriendlyName);
}

bool Feature0007DeviceFriendlyName::SetFriendlyName(uint16_t index, const std::vector<Byte>& chunk) {
  std::vector<Byte> params(1 + chunk.size());
  params[0] = low_byte(index);
  std::copy(chunk.begin(), chunk.end(), params.begin() + 1);
  std::vector<Byte> payload;
  return request(*this, kSetFriendlyName, params, Cached::No, 1, payload);
}

bool Feature0007DeviceFriendlyName::ResetFriendlyName() {
  std::vector<Byte> payload;
  return request(*this, kResetFriendlyName, {}, Cached::No, 0, payload);
}

bool Feature0007DeviceFriendlyName::GetNameHelper(std::string* name, uint16_t length, int function) {
  if (!name) return false;
  name->clear();
  uint16_t index = 0;
  while (index < length) {
    std::vector<Byte> chunk;
    if (!GetNameHelper(index, &chunk, function)) return false;
    if (chunk.empty() || chunk[0] == 0) return true;
    name->append(chunk.begin(), chunk.end());
    index = static_cast<uint16_t>(index + chunk.size());
  }
  return true;
}

bool Feature0007DeviceFriendlyName::GetFriendlyName(std::string* name) {
  uint16_t length = 0;
  if (!GetFriendlyNameLen(&length, nullptr, nullptr)) return false;
  return GetNameHelper(name, length, kGetFriendlyName);
}

bool Feature0007DeviceFriendlyName::GetDefaultFriendlyName(std::string* name) {
  uint16_t length = 0;
  if (!GetFriendlyNameLen(nullptr, nullptr, &length)) return false;
  return GetNameHelper(name, length, kGetDefaultFriendlyName);
}

size_t Feature0007DeviceFriendlyName::fittingLength(const std::string& name, size_t maxLength) {
  size_t n = std::min(name.size(), maxLength);
  if (n == 0 || (static_cast<Byte>(name[n - 1]) & 0x80) == 0) return n;
  for (size_t i = n; i-- > 0;) {
    const size_t length = sequenceLength(static_cast<Byte>(name[i]));
    if (length == 0) continue;
    return i + length > maxLength ? i : n;
  }
  return n;
}

bool Feature0007DeviceFriendlyName::SetFriendlyName(const std::string& name) {
  uint16_t maxLength = 0;
  if (!GetFriendlyNameLen(nullptr, &maxLength, nullptr)) return false;
  const size_t n = fittingLength(name, maxLength);
  for (size_t offset = 0; offset < n; offset += kChunkSize) {
    const size_t end = std::min(offset + kChunkSize, n);
    std::vector<Byte> chunk(name.begin() + static_cast<long>(offset), name.begin() + static_cast<long>(end));
    chunk.resize(kChunkSize, 0);
    if (!SetFriendlyName(static_cast<uint16_t>(offset), chunk)) return false;
  }
  return true;
}

VUROV_FEATURE_REGISTRATION(0007, IFeature0007DeviceFriendlyName, Feature0007DeviceFriendlyName)

}  // namespace vurov
