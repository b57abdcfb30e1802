#pragma once
// Device-level packets, each one frame protected with the device's key set inside an
// outer DeviceDataPacket:
//
//   7  ClientDeviceConnectPacket   triple; hostId                16 + n
//   8  ServerDeviceConnectPacket   triple; hostId                16 + n
//   9  DeviceDisconnectPacket      triple; hostId                16 + n
//   15 TransactionStartPacket      triple; type u32; GUID        32
//   16 TransactionStartedPacket    triple; GUID                  28
//   17 TransactionCommitPacket     triple; GUID                  28
//   18 TransactionCommittedPacket  triple; GUID                  28
//   19 TransactionAbortPacket      triple; GUID                  28
//   20 TransactionAbortedPacket    triple; GUID                  28
//   21 TransactionRequestPacket    triple; GUID; data (buffer)   28 + 16 + m
//   22 TransactionResponsePacket   triple; GUID; data (buffer)   28 + 16 + m
//
// ErrorPacket (10) and the device's own DeviceDataPacket (12) have their own headers.

#include <string>

#include "CrossPlatform/travex/lib/orsolo/src/PacketFields.h"

namespace corvane::orsolo {

class DeviceHostPacketBody : public FieldPacket<DeviceHostPacketBody> {
 public:
  DeviceHostPacketBody() = default;
  DeviceHostPacketBody(DeviceTriple device, std::string hostId) : device(device), hostId(std::move(hostId)) {}

  static void VisitFields(auto& self, auto& visit) {
    visit(self.device);
    visit(self.hostId);
  }

  DeviceTriple device;
  std::string hostId;
};

class ClientDeviceConnectPacket final : public PacketClass<ClientDeviceConnectPacket, 7, DeviceHostPacketBody> {
 public:
  using PacketClass::PacketClass;
};

class ServerDeviceConnectPacket final : public PacketClass<ServerDeviceConnectPacket, 8, DeviceHostPacketBody> {
 public:
  using PacketClass::PacketClass;
};

class DeviceDisconnectPacket final : public PacketClass<DeviceDisconnectPacket, 9, DeviceHostPacketBody> {
 public:
  using PacketClass::PacketClass;
};

class TransactionStartPacketBody : public FieldPacket<TransactionStartPacketBody> {
 public:
  TransactionStartPacketBody() = default;
  TransactionStartPacketBody(DeviceTriple device, uint32_t type, net::Guid transactionId)
      : device(device), type(type), transactionId(transactionId) {}

  static void VisitFields(auto& self, auto& visit) {
    visit(self.device);
    visit(self.type);
    visit(self.transactionId);
  }

  DeviceTriple device;
  uint32_t type = 0;
  net::Guid transactionId;
};

class TransactionStartPacket final : public PacketClass<TransactionStartPacket, 15, TransactionStartPacketBody> {
 public:
  using PacketClass::PacketClass;
};

class TransactionPacketBody : public FieldPacket<TransactionPacketBody> {
 public:
  TransactionPacketBody() = default;
  TransactionPacketBody(DeviceTriple device, net::Guid transactionId) : device(device), transactionId(transactionId) {}

  static void VisitFields(auto& self, auto& visit) {
    visit(self.device);
    visit(self.transactionId);
  }

  DeviceTriple device;
  net::Guid transactionId;
};

class TransactionStartedPacket final : public PacketClass<TransactionStartedPacket, 16, TransactionPacketBody> {
 public:
  using PacketClass::PacketClass;
};

class TransactionCommitPacket final : public PacketClass<TransactionCommitPacket, 17, TransactionPacketBody> {
 public:
  using PacketClass::PacketClass;
};

class TransactionCommittedPacket final : public PacketClass<TransactionCommittedPacket, 18, TransactionPacketBody> {
 public:
  using PacketClass::PacketClass;
};

class TransactionAbortPacket final : public PacketClass<TransactionAbortPacket, 19, TransactionPacketBody> {
 public:
  using PacketClass::PacketClass;
};

class TransactionAbortedPacket final : public PacketClass<TransactionAbortedPacket, 20, TransactionPacketBody> {
 public:
  using PacketClass::PacketClass;
};

// A transaction packet carrying one plain frame (a file request or its answer).
class TransactionDataPacketBody : public FieldPacket<TransactionDataPacketBody> {
 public:
  TransactionDataPacketBody() = default;
  TransactionDataPacketBody(DeviceTriple device, net::Guid transactionId, net::Buffer buffer)
      : device(device), transactionId(transactionId), buffer(std::move(buffer)) {}

  static void VisitFields(auto& self, auto& visit) {
    visit(self.device);
    visit(self.transactionId);
    visit(self.buffer);
  }

  DeviceTriple device;
  net::Guid transactionId;
  net::Buffer buffer;
};

class TransactionRequestPacket final : public PacketClass<TransactionRequestPacket, 21, TransactionDataPacketBody> {
 public:
  using PacketClass::PacketClass;
};

class TransactionResponsePacket final : public PacketClass<TransactionResponsePacket, 22, TransactionDataPacketBody> {
 public:
  using PacketClass::PacketClass;
};

}  // namespace corvane::orsolo
