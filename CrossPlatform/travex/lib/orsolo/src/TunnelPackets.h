#pragma once
// Packets of a tunnel itself:
//
//   4  ClientHelloPacket        hostId; publicKey (buffer)       4 + n + 16 + m   device's keys
//   5  ServerHelloPacket        hostId; publicKey (buffer)       4 + n + 16 + m   device's keys
//   6  PromoteConnectionPacket  hostId                           4 + n            session keys
//   11 GlobalDataPacket         hostId; data (buffer)            4 + n + 16 + m   session keys
//   12 DeviceDataPacket         triple; data (buffer)            12 + 16 + m      (see below)
//   13 HeartbeatPacket          lastReceiveTime i64; sendTime i64  16             session keys
//
// A DeviceDataPacket occurs twice on a device's way: inside, protected with the device's
// keys, it carries the device's own data; outside, protected with the tunnel's keys, it
// carries the whole inner frame.

#include <string>

#include "CrossPlatform/travex/lib/orsolo/src/PacketFields.h"

namespace corvane::orsolo {

class HostIdPacketBody : public FieldPacket<HostIdPacketBody> {
 public:
  HostIdPacketBody() = default;
  explicit HostIdPacketBody(std::string hostId) : hostId(std::move(hostId)) {}

  static void VisitFields(auto& self, auto& visit) { visit(self.hostId); }

  std::string hostId;
};

// A host id and a carried buffer: the hellos (the buffer is the public key) and global data.
class HostBufferPacketBody : public FieldPacket<HostBufferPacketBody> {
 public:
  HostBufferPacketBody() = default;
  HostBufferPacketBody(std::string hostId, net::Buffer buffer) : hostId(std::move(hostId)), buffer(std::move(buffer)) {}

  static void VisitFields(auto& self, auto& visit) {
    visit(self.hostId);
    visit(self.buffer);
  }

  std::string hostId;
  net::Buffer buffer;
};

class ClientHelloPacket final : public PacketClass<ClientHelloPacket, 4, HostBufferPacketBody> {
 public:
  using PacketClass::PacketClass;
};

class ServerHelloPacket final : public PacketClass<ServerHelloPacket, 5, HostBufferPacketBody> {
 public:
  using PacketClass::PacketClass;
};

class PromoteConnectionPacket final : public PacketClass<PromoteConnectionPacket, 6, HostIdPacketBody> {
 public:
  using PacketClass::PacketClass;
};

class GlobalDataPacket final : public PacketClass<GlobalDataPacket, 11, HostBufferPacketBody> {
 public:
  using PacketClass::PacketClass;
};

class DeviceBufferPacketBody : public FieldPacket<DeviceBufferPacketBody> {
 public:
  DeviceBufferPacketBody() = default;
  DeviceBufferPacketBody(DeviceTriple device, net::Buffer buffer) : device(device), buffer(std::move(buffer)) {}

  static void VisitFields(auto& self, auto& visit) {
    visit(self.device);
    visit(self.buffer);
  }

  DeviceTriple device;
  net::Buffer buffer;
};

class DeviceDataPacket final : public PacketClass<DeviceDataPacket, 12, DeviceBufferPacketBody> {
 public:
  using PacketClass::PacketClass;
};

class HeartbeatPacketBody : public FieldPacket<HeartbeatPacketBody> {
 public:
  HeartbeatPacketBody() = default;
  HeartbeatPacketBody(int64_t lastReceiveTime, int64_t sendTime) : lastReceiveTime(lastReceiveTime), sendTime(sendTime) {}

  static void VisitFields(auto& self, auto& visit) {
    visit(self.lastReceiveTime);
    visit(self.sendTime);
  }

  int64_t lastReceiveTime = 0;
  int64_t sendTime = 0;
};

class HeartbeatPacket final : public PacketClass<HeartbeatPacket, 13, HeartbeatPacketBody> {
 public:
  using PacketClass::PacketClass;
};

}  // namespace corvane::orsolo
