#include "CrossPlatform/vurov/Source/Feature1815HostsInfos.h"

#include <algorithm>

#include "CrossPlatform/vurov/Source/RuntimeLog.h"

namespace vurov {
namespace {

using namespace feature_frame;

constexpr const char* kTag = "Feature1815HostsInfos";
constexpr size_t kFeatureInfosBytes = 4;
constexpr size_t kHostInfosBytes = 6;
constexpr size_t kDescriptorBytes = 16;
constexpr size_t kChunkHeader = 2;  // host and offset echoed before the name bytes
constexpr size_t kOSVersionBytes = 7;

Byte byteOf(int value) { return low_byte(static_cast<unsigned>(value)); }

template <class T>
void store(T* out, unsigned value) {
  if (out) *out = static_cast<T>(value);
}

}  // namespace

bool Feature1815HostsInfos::GetFeatureInfos(int* capabilityMask, short* nbHost, short* currHost) {
  std::vector<Byte> p;
  if (!request(*this, kGetFeatureInfos, {}, Cached::No, kFeatureInfosBytes, p)) return false;
  const int mask = static_cast<int16_t>(static_cast<uint16_t>(be16(p, 0)));
  if (capabilityMask) *capabilityMask = mask;
  store(nbHost, p[2]);
  store(currHost, p[3]);
  VUROV_TRACE(kTag, 2, "Feature1815HostsInfos::GetFeatureInfos( *capabilityMask = %d, *nbHost = %d, *currHost = %d  )",
              mask, p[2], p[3]);
  return true;
}

bool Feature1815HostsInfos::GetHostInfos(short host, short* hostIndex, short* status, short* busType,
                                         short* pageCount, short* nameLength, short* maxNameLength) {
  std::vector<Byte> p;
  if (!request(*this, kGetHostInfos, {byteOf(host)}, Cached::No, kHostInfosBytes, p)) return false;
  short* outs[] = {hostIndex, status, busType, pageCount, nameLength, maxNameLength};
  for (size_t i = 0; i < std::size(outs); ++i) store(outs[i], p[i]);
  VUROV_TRACE(kTag, 2, "Feature1815HostsInfos::GetHostInfos( currHost = %d  status = %d )", p[0], p[1]);
  return true;
}

bool Feature1815HostsInfos::GetHostDescriptor(short host, short page, std::vector<Byte>* data) {
  std::vector<Byte> p;
  if (!request(*this, kGetHostDescriptor, {byteOf(host), byteOf(page)}, Cached::No, kDescriptorBytes, p)) return false;
  if (data) *data = std::move(p);
  return true;
}

bool Feature1815HostsInfos::GetHostFriendlyName(short host, short offset, std::vector<Byte>* chunk) {
  std::vector<Byte> p;
  if (!sendFeatureCommand(kGetHostFriendlyName, {byteOf(host), byteOf(offset)}, p, Cached::No)) return false;
  if (p.size() < kChunkHeader) return false;
  if (chunk) chunk->assign(p.begin() + kChunkHeader, p.end());
  return true;
}

bool Feature1815HostsInfos::SetHostFriendlyName(short host, short offset, std::vector<Byte> chunk) {
  if (chunk.empty()) return fail(ErrorCode::Vxr20InvalidArgument);
  if (chunk.size() > kNameChunk) chunk.resize(kNameChunk);
  std::vector<Byte> params(kChunkHeader + kNameChunk, 0);
  params[0] = byteOf(host);
  params[1] = byteOf(offset);
  std::copy(chunk.begin(), chunk.end(), params.begin() + kChunkHeader);
  std::vector<Byte> p;
  return sendFeatureCommand(kSetHostFriendlyName, params, p, Cached::No);
}

bool Feature1815HostsInfos::MoveHost(short from, short to) {
  std::vector<Byte> p;
  return sendFeatureCommand(kMoveHost, {byteOf(from), byteOf(to)}, p, Cached::No);
}

bool Feature1815HostsInfos::DeleteHost(short host) {
  std::vector<Byte> p;
  return sendFeatureCommand(kDeleteHost, {byteOf(host)}, p, Cached::No);
}

bool Feature1815HostsInfos::GetHostOSVersion(short host, short* hostIndexOut, short* OSType,
                                             unsigned int* OSMajorVersion, unsigned int* OSMinorVersion,
                                             unsigned int* OSPatchVersion) {
  std::vector<Byte> p;
  if (!request(*this, kGetHostOSVersion, {byteOf(host)}, Cached::No, kOSVersionBytes, p)) return false;
  store(hostIndexOut, p[0]);
  store(OSType, p[1]);
  store(OSMajorVersion, p[2]);
  store(OSMinorVersion, be16(p, 3));
  store(OSPatchVersion, be16(p, 5));
  VUROV_TRACE(kTag, 2,
              "Feature1815HostsInfos::GetHostOSVersion( *hostIndexOut = %d, *OSType = %d, *OSMajorVersion = %d, "
              "*OSMinorVersion = %d, *OSPatchVersion = %d )",
              p[0], p[1], p[2], be16(p, 3), be16(p, 5));
  return true;
}

bool Feature1815HostsInfos::SetHostOSVersion(short host, short OSType, unsigned int major, unsigned int minor,
                                             unsigned int patch) {
  std::vector<Byte> p;
  return sendFeatureCommand(kSetHostOSVersion,
                            {byteOf(host), byteOf(OSType), low_byte(major), high_byte(minor), low_byte(minor),
                             high_byte(patch), low_byte(patch)},
                            p, Cached::No);
}

bool Feature1815HostsInfos::GetHostFriendlyName(short host, std::string* name, bool useCache) {
  const auto slot = static_cast<uint16_t>(host);
  if (slot >= kCachedHosts) return false;
  std::string& cached = cachedNames[slot];
  if (!useCache) {
    nameCached[slot] = 0;
    cached.clear();
  }
  if (!nameCached[slot]) {
    cached.clear();
    short echoed = 0, length = 0, longest = 0;
    if (!GetHostInfos(host, &echoed, nullptr, nullptr, nullptr, &length, &longest)) return false;
    // A name longer than the device's own maximum is a malformed answer, not a name.
    if (length > longest) return fail(ErrorCode::CommandResponseInvalid);
    // The device's name length delimits the name; every chunk must bring at least one byte.
    for (short offset = 0; offset < length;) {
      std::vector<Byte> chunk;
      if (!GetHostFriendlyName(echoed, offset, &chunk)) {
        cached.clear();
        return false;
      }
      if (chunk.empty()) {
        cached.clear();
        return fail(ErrorCode::NameTruncated);
      }
      cached.append(chunk.begin(), chunk.end());
      offset = static_cast<short>(offset + chunk.size());
    }
    cached.resize(static_cast<size_t>(length));
    nameCached[slot] = 1;
  }
  if (name) *name = cached;
  VUROV_TRACE(kTag, 2, "Feature1815HostsInfos::GetHostFriendlyName( hostIndex = %d,  *name = %s )", host,
              cached.empty() ? "" : "<hostname>");
  return true;
}

VUROV_FEATURE_REGISTRATION(1815, IFeature1815HostsInfos, Feature1815HostsInfos)

}  // namespace vurov
