#pragma once
// Hosts information (0x1815): per host slot whether a host is paired, its bus, a
// descriptor in pages, the host's friendly name and its operating system; and a whole
// friendly name read chunk by chunk, cached per host.
//
//   function 0  GetFeatureInfos            -> capability mask (2), host count, current host
//   function 1  GetHostInfos(host)         -> host, status, bus, pages, name length, max length
//   function 2  GetHostDescriptor(host, page) -> 16 bytes
//   function 3  GetHostFriendlyName(host, offset) -> host, offset, name bytes (14 in a long answer)
//   function 4  SetHostFriendlyName(host, offset, 14 name bytes)
//   function 5  MoveHost(from, to)
//   function 6  DeleteHost(host)
//   function 7  GetHostOSVersion(host)     -> host, OS type, major, minor (2), patch (2)
//   function 8  SetHostOSVersion(host, OS type, major, minor (2), patch (2))
//
// The name carries no terminator: the host information's name length delimits it.

#include <array>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/FeatureFrame.h"

namespace vurov {

class IFeature1815HostsInfos {
 public:
  virtual ~IFeature1815HostsInfos() = default;
  virtual bool GetFeatureInfos(int* capabilityMask, short* nbHost, short* currHost) = 0;
  virtual bool GetHostInfos(short host, short* hostIndex, short* status, short* busType, short* pageCount,
                            short* nameLength, short* maxNameLength) = 0;
  virtual bool GetHostDescriptor(short host, short page, std::vector<Byte>* data) = 0;
  virtual bool GetHostFriendlyName(short host, short offset, std::vector<Byte>* chunk) = 0;
  virtual bool SetHostFriendlyName(short host, short offset, std::vector<Byte> chunk) = 0;
  virtual bool MoveHost(short from, short to) = 0;
  virtual bool DeleteHost(short host) = 0;
  virtual bool GetHostOSVersion(short host, short* hostIndexOut, short* OSType, unsigned int* OSMajorVersion,
                                unsigned int* OSMinorVersion, unsigned int* OSPatchVersion) = 0;
  virtual bool SetHostOSVersion(short host, short OSType, unsigned int major, unsigned int minor,
                                unsigned int patch) = 0;
  // The whole name; with useCache false it is read from the device anew.
  virtual bool GetHostFriendlyName(short host, std::string* name, bool useCache) = 0;
};

class Feature1815HostsInfos : public Feature,
                              public FeatureCreator<Feature1815HostsInfos>,
                              public IFeature1815HostsInfos {
 public:
  static constexpr int kGetFeatureInfos = 0;
  static constexpr int kGetHostInfos = 1;
  static constexpr int kGetHostDescriptor = 2;
  static constexpr int kGetHostFriendlyName = 3;
  static constexpr int kSetHostFriendlyName = 4;
  static constexpr int kMoveHost = 5;
  static constexpr int kDeleteHost = 6;
  static constexpr int kGetHostOSVersion = 7;
  static constexpr int kSetHostOSVersion = 8;
  static constexpr size_t kCachedHosts = 20;
  static constexpr size_t kNameChunk = 14;

  using Feature::Feature;

  bool GetFeatureInfos(int* capabilityMask, short* nbHost, short* currHost) override;
  bool GetHostInfos(short host, short* hostIndex, short* status, short* busType, short* pageCount,
                    short* nameLength, short* maxNameLength) override;
  bool GetHostDescriptor(short host, short page, std::vector<Byte>* data) override;
  bool GetHostFriendlyName(short host, short offset, std::vector<Byte>* chunk) override;
  bool SetHostFriendlyName(short host, short offset, std::vector<Byte> chunk) override;
  bool MoveHost(short from, short to) override;
  bool DeleteHost(short host) override;
  bool GetHostOSVersion(short host, short* hostIndexOut, short* OSType, unsigned int* OSMajorVersion,
                        unsigned int* OSMinorVersion, unsigned int* OSPatchVersion) override;
  bool SetHostOSVersion(short host, short OSType, unsigned int major, unsigned int minor,
                        unsigned int patch) override;
  bool GetHostFriendlyName(short host, std::string* name, bool useCache) override;

 private:
  // Callers use one object from one thread at a time.
  std::array<Byte, kCachedHosts> nameCached{};
  std::array<std::string, kCachedHosts> cachedNames;
};

VUROV_FEATURE_FORCE_INCLUSION(1815)

}  // namespace vurov
