#pragma once
// The base of every packet class, its frames and the registry of packet classes by id.
//
// Plain payload: u32 body version, then the body as Write produces it (P = 4 + GetSize).
// Protected payload: see PacketProtection.

#include <cstdint>
#include <map>
#include <memory>

#include "CrossPlatform/travex/lib/orsolo/src/PacketHeader.h"
#include "Platform/net/Buffer.h"
#include "Platform/net/KeySet.h"

namespace corvane::orsolo {

class Packet {
 public:
  using Ptr = std::unique_ptr<Packet>;
  using Factory = Ptr (*)(net::Buffer& plaintext);

  virtual ~Packet() = default;
  virtual uint32_t GetId() const = 0;
  virtual uint32_t GetVersion() const { return 1; }
  // The exact number of body bytes Write produces.
  virtual uint32_t GetSize() const = 0;
  virtual void Read(net::Buffer& buffer, uint32_t version) = 0;
  virtual void Write(net::Buffer& buffer) const = 0;

  // One frame protected with `keySet`.
  net::Buffer Serialize(const net::KeySet& keySet) const;
  // One plain frame.
  net::Buffer Serialize() const;

  // One protected frame from `buffer`'s read position; null when the frame is not
  // complete.
  static Ptr Get(net::Buffer& buffer, const net::KeySet& keySet);
  // A payload the stream parser delivered.
  static Ptr Get(const PacketHeader& header, const net::Buffer& payload, const net::KeySet& keySet);
  // The packet the header's id names, built from a plaintext.
  static Ptr Get(const PacketHeader& header, net::Buffer& plaintext);
  // One plain frame from bytes; null when the frame is not complete.
  static Ptr Get(const uint8_t* bytes, uint32_t length);

  static std::map<uint32_t, Factory>& GetMap();
  struct MapInitializer {
    // Raises "Packet with id: %u already registered." for an id taken.
    MapInitializer(uint32_t id, Factory factory);
  };

 protected:
  net::Buffer Plaintext() const;
};

// The scaffolding of one packet class: its id, its factory and its registration.
template <typename Derived, uint32_t Id, typename Base = Packet>
class PacketClass : public Base {
 public:
  static constexpr uint32_t kId = Id;
  using Base::Base;

  uint32_t GetId() const override { return Id; }

  static Packet::Ptr Create(net::Buffer& plaintext) {
    auto packet = std::make_unique<Derived>();
    uint32_t version = plaintext.ReadU32();
    packet->Read(plaintext, version);
    return packet;
  }
  static void StaticInit() { Packet::MapInitializer(Id, &Create); }
};

}  // namespace corvane::orsolo
