#include "CrossPlatform/vurov/Source/Feature4531MultiPlatform.h"

#include <iterator>

#include "CrossPlatform/vurov/Source/RuntimeLog.h"

namespace vurov {
namespace {

using namespace feature_frame;

constexpr const char* kTag = "Feature4531MultiPlatform";
constexpr size_t kFeatureInfosBytes = 7;
constexpr size_t kDescriptorBytes = 16;
constexpr size_t kHostPlatformBytes = 6;

Byte byteOf(int value) { return low_byte(static_cast<unsigned>(value)); }

void store(short* out, Byte value) {
  if (out) *out = value;
}

}  // namespace

bool Feature4531MultiPlatform::GetFeatureInfos(int* capabilityMask, short* numPlatforms, short* numPlatformDescr,
                                               short* numHosts, short* currentHost, short* currentHostPlatform) {
  std::vector<Byte> p;
  if (!request(*this, kGetFeatureInfos, {}, Cached::No, kFeatureInfosBytes, p)) return false;
  if (capabilityMask) *capabilityMask = static_cast<int16_t>(static_cast<uint16_t>(be16(p, 0)));
  short* outs[] = {numPlatforms, numPlatformDescr, numHosts, currentHost, currentHostPlatform};
  for (size_t i = 0; i < std::size(outs); ++i) store(outs[i], p[2 + i]);
  VUROV_TRACE(kTag, 2, "Feature4531MultiPlatform::GetFeatureInfos( platforms = %d, descriptors = %d, hosts = %d )", p[2],
              p[3], p[4]);
  return true;
}

bool Feature4531MultiPlatform::GetPlatformDescriptor(short index, std::vector<Byte>& descriptor) {
  std::vector<Byte> p;
  if (!request(*this, kGetPlatformDescriptor, {byteOf(index)}, Cached::No, kDescriptorBytes, p)) return false;
  descriptor = std::move(p);
  return true;
}

bool Feature4531MultiPlatform::GetHostPlatform(short host, short* hostIndex, short* status, short* platform,
                                               short* platformSource, short* autoPlatform, short* autoDescriptor) {
  std::vector<Byte> p;
  if (!request(*this, kGetHostPlatform, {byteOf(host)}, Cached::No, kHostPlatformBytes, p)) return false;
  short* outs[] = {hostIndex, status, platform, platformSource, autoPlatform, autoDescriptor};
  for (size_t i = 0; i < std::size(outs); ++i) store(outs[i], p[i]);
  return true;
}

bool Feature4531MultiPlatform::setHostPlatform(short host, short platform) {
  std::vector<Byte> p;
  const bool ok = sendFeatureCommand(kSetHostPlatform, {byteOf(host), byteOf(platform)}, p, Cached::No);
  VUROV_TRACE(kTag, 2, "Feature4531MultiPlatform::setHostPlatform(%d, %d) %s", host, platform, ok ? "done" : "failed");
  return ok;
}

VUROV_FEATURE_REGISTRATION(4531, IFeature4531MultiPlatform, Feature4531MultiPlatform)

}  // namespace vurov
