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
constexpr size_t kPlatformChangeBytes = 3;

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
  VUROV_TRACE(kTag, 2,
              "Feature4531MultiPlatform::GetFeatureInfos(*capabilityMask = %d, numPlatforms = %d numPlatformDescr=%d "
              "numHosts=%d currentHost=%d currentHostPlatform=%d  )",
              be16(p, 0), p[2], p[3], p[4], p[5], p[6]);
  return true;
}

bool Feature4531MultiPlatform::GetPlatformDescriptor(short index, std::vector<Byte>& descriptor) {
  std::vector<Byte> p;
  if (!request(*this, kGetPlatformDescriptor, {byteOf(index)}, Cached::No, kDescriptorBytes, p)) return false;
  descriptor = std::move(p);
  VUROV_TRACE(kTag, 2, "Feature4531MultiPlatform::GetPlatformDescriptor()");
  return true;
}

bool Feature4531MultiPlatform::GetHostPlatform(short host, short* hostIndex, short* status, short* platform,
                                               short* platformSource, short* autoPlatform, short* autoDescriptor) {
  std::vector<Byte> p;
  if (!request(*this, kGetHostPlatform, {byteOf(host)}, Cached::No, kHostPlatformBytes, p)) return false;
  short* outs[] = {hostIndex, status, platform, platformSource, autoPlatform, autoDescriptor};
  for (size_t i = 0; i < std::size(outs); ++i) store(outs[i], p[i]);
  VUROV_TRACE(kTag, 2,
              "Feature4531MultiPlatform::GetHostPlatform(*hostIndex= %d *status = %d  platform = %d "
              "*platformSource=%d  *autoplatform =%d *autoDescr=%d )",
              p[0], p[1], p[2], p[3], p[4], p[5]);
  return true;
}

bool Feature4531MultiPlatform::setHostPlatform(short host, short platform) {
  std::vector<Byte> p;
  if (!sendFeatureCommand(kSetHostPlatform, {byteOf(host), byteOf(platform)}, p, Cached::No)) return false;
  VUROV_TRACE(kTag, 2, "Feature4531MultiPlatform::setHostPlatform( )");
  return true;
}

void Feature4531MultiPlatform::onFeatureReport(int /*function*/, const std::vector<Byte>& payload) {
  if (payload.size() < kPlatformChangeBytes) {
    fail(ErrorCode::CommandResponseTooShort);
    return;
  }
  const short host = payload[0];
  const short platform = payload[1];
  const short source = payload[2];
  IFeature4531MultiPlatform::produce(
      [host, platform, source](IIFeature4531MultiPlatform::Report* s) {
        s->onPlatformChangeEvent(host, platform, source);
      },
      "Feature4531MultiPlatform::Report::onPlatformChangeEvent");
}

VUROV_FEATURE_REGISTRATION(4531, IFeature4531MultiPlatform, Feature4531MultiPlatform)

}  // namespace vurov
