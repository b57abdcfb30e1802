#pragma once
// Packets of discovery, each one datagram protected with the device's key set:
//
//   1 InitiateDiscoveryPacket  v1  triple; force                                        13
//   2 BeaconPacket             v2  triple; hostId; force; ping port u16;
//                                  last-connect time i64; sending time i64                35 + n
//   3 PingPacket               v2  the same; the u16 is the TCP connect port            35 + n
//
// A beacon or ping of body version 1 has no port and no times: they read as 0.

#include <string>

#include "CrossPlatform/travex/lib/orsolo/src/PacketFields.h"

namespace corvane::orsolo {

class Device;

class InitiateDiscoveryPacketBody : public FieldPacket<InitiateDiscoveryPacketBody> {
 public:
  InitiateDiscoveryPacketBody() = default;
  InitiateDiscoveryPacketBody(DeviceTriple device, bool force) : device(device), force(force) {}

  static void VisitFields(auto& self, auto& visit) {
    visit(self.device);
    visit(self.force);
  }

  DeviceTriple device;
  bool force = false;
};

class InitiateDiscoveryPacket final : public PacketClass<InitiateDiscoveryPacket, 1, InitiateDiscoveryPacketBody> {
 public:
  using PacketClass::PacketClass;
};

// The body beacons and pings share.
class AnnouncementPacketBody : public FieldPacket<AnnouncementPacketBody> {
 public:
  AnnouncementPacketBody() = default;
  AnnouncementPacketBody(DeviceTriple device, std::string hostId, bool force, uint16_t port,
                         int64_t lastDeviceConnectTime, int64_t currentTime)
      : device(device), hostId(std::move(hostId)), force(force), port(port),
        lastDeviceConnectTime(lastDeviceConnectTime), currentTime(currentTime) {}

  uint32_t GetVersion() const override { return 2; }
  void Read(net::Buffer& buffer, uint32_t version) override {
    FieldReader read{buffer};
    VisitVersionOneFields(*this, read);
    port = 0;
    lastDeviceConnectTime = 0;
    currentTime = 0;
    if (version == 2) VisitVersionTwoFields(*this, read);
  }

  static void VisitVersionOneFields(auto& self, auto& visit) {
    visit(self.device);
    visit(self.hostId);
    visit(self.force);
  }
  static void VisitVersionTwoFields(auto& self, auto& visit) {
    visit(self.port);
    visit(self.lastDeviceConnectTime);
    visit(self.currentTime);
  }
  static void VisitFields(auto& self, auto& visit) {
    VisitVersionOneFields(self, visit);
    VisitVersionTwoFields(self, visit);
  }

  DeviceTriple device;
  std::string hostId;
  bool force = false;
  uint16_t port = 0;
  int64_t lastDeviceConnectTime = 0;
  int64_t currentTime = 0;
};

class BeaconPacket final : public PacketClass<BeaconPacket, 2, AnnouncementPacketBody> {
 public:
  using PacketClass::PacketClass;

  // Whether the device's host answers this beacon with a ping: not while the device is
  // disabled; always on another channel; never to its own beacon; and not to another
  // host's on its own channel, which, when that host connected to the device later than
  // this one did (its time moved to this host's clock), disables the device. Only a beacon
  // sent later than every one taken from its host before (SendingTimes) may disable:
  // a copy sent again, at whatever delay or after a restart, changes nothing.
  bool ShouldRespond(Device& device) const;
};

class PingPacket final : public PacketClass<PingPacket, 3, AnnouncementPacketBody> {
 public:
  using PacketClass::PacketClass;
};

}  // namespace corvane::orsolo
