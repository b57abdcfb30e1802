#pragma once
// This host's record of one shared device: its id, serial number and this host's channel
// on it, the key material every host of the device shares (and the static key set made
// from it), and per channel the peer host paired there, its last connect time and, while
// connected, its tunnel.
//
// The record hears of tunnels from the connection manager and of its own packets from
// the tunnel that carried them; both only queue a job, and the jobs run one at a time on
// the device's worker. A packet counts only where it belongs: a connect or disconnect
// must name the host of the tunnel it came on (a connect is answered on that tunnel),
// and error, data and transaction packets only when their channel's slot holds that
// tunnel. A channel above 2, or this host's own, is logged and dropped. A packet is placed
// by the triple that opens its body, on the worker, before the rest of the body is decoded:
// a packet for a slot that does not hold its tunnel costs no decoding. Drop lines are
// written once per sender's address and minute, with the number held back.
//
// No device lock is held across a call into the connection manager or a handler.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "CrossPlatform/travex/lib/orsolo/src/ConnectionMgr.h"
#include "CrossPlatform/travex/lib/orsolo/src/DeviceTriple.h"
#include "CrossPlatform/travex/lib/orsolo/src/LogRateLimit.h"
#include "CrossPlatform/travex/lib/orsolo/src/PacketHeader.h"
#include "Platform/net/JobQueue.h"
#include "Platform/net/KeySet.h"
#include "Platform/net/SecureBytes.h"

namespace corvane::orsolo {

class HostContext;
class Packet;

class Device final : public ConnectionMgr::EventHandler, public std::enable_shared_from_this<Device> {
 public:
  using Ref = std::shared_ptr<Device>;
  static constexpr uint32_t kChannelCount = 3;

  class EventHandler {
   public:
    virtual ~EventHandler() = default;
    virtual void HandleDeviceError(Device&, uint32_t /*channel*/, const net::Exception&) {}
    virtual void HandleDeviceBeginDiscovery(Device&, bool /*force*/, const std::string& /*jobId*/) {}
    virtual void HandleDeviceEndDiscovery(Device&, bool /*force*/, const std::string& /*jobId*/) {}
    virtual void HandleDeviceDisabled(Device&) {}
    virtual void HandleDevicePeerDiscovered(Device&, uint32_t /*channel*/, const std::string& /*hostId*/) {}
    virtual void HandleDevicePeerConnected(Device&, uint32_t /*channel*/, const std::string& /*hostId*/) {}
    virtual void HandleDevicePeerDisconnected(Device&, uint32_t /*channel*/, const std::string& /*hostId*/) {}
    virtual void HandleDeviceData(Device&, uint32_t /*channel*/, const uint8_t* /*data*/, uint32_t /*length*/) {}
  };
  using EventHandlerRef = std::shared_ptr<EventHandler>;

  // Raises the invalid-argument error (22) for a channel above 2.
  static Ref Create(HostContext& context, uint32_t id, uint32_t serialNumber, uint32_t channel,
                    std::vector<uint8_t> random, const std::string& password);
  ~Device() override;

  HostContext& GetContext() const { return context_; }
  uint32_t GetId() const { return id_; }
  uint32_t GetSerialNumber() const { return serialNumber_; }
  uint32_t GetChannel() const { return channel_; }
  DeviceTriple GetTriple() const { return {id_, serialNumber_, channel_}; }
  const net::KeySetRef& GetKeySet() const { return keySet_; }
  // A new key set over the device's key material, its keys computed.
  net::KeySetRef CreateKeySet() const;
  // HMAC-SHA-256 keyed with the key material over `label`: a value every host of the
  // device can make and nobody else, from which the key material cannot be found.
  std::array<uint8_t, 32> DeriveValue(std::string_view label) const;

  bool IsEnabled() const;
  void SetEnabled(bool enabled);
  int64_t GetLastConnectTime() const { return lastConnectTime_; }
  void SetLastConnectTime(int64_t time) { lastConnectTime_ = time; }

  void RegisterEventHandler(const EventHandlerRef& handler);
  void UnregisterEventHandler(const EventHandlerRef& handler);
  std::vector<EventHandlerRef> GetRegisteredEventHandlers() const;

  // Each raises the invalid-argument error (22) for a channel above 2.
  std::string GetPeerHostId(uint32_t channel) const;
  void SetPeerHostId(uint32_t channel, const std::string& hostId);
  int64_t GetPeerLastConnectTime(uint32_t channel) const;
  void SetPeerLastConnectTime(uint32_t channel, int64_t time);
  bool IsPeerConnected(uint32_t channel) const;
  bool IsConnectedTo(const std::string& hostId) const;

  // Tells every connected peer that this device leaves.
  void Disconnect();
  // Sends one serialized device-level packet to the peer on `channel`.
  void SendPeerPacket(uint32_t channel, net::Buffer packet);

  // One frame protected with the device's keys, from the tunnel that carried it.
  void HandleTCPPacket(const Tunnel::Ref& tunnel, net::Buffer buffer);

  void HandleConnectionError(const Tunnel::Ref& tunnel, const net::Exception& exception) override;
  void HandleConnectionOpened(const Tunnel::Ref& tunnel) override;
  void HandleConnectionEstablished(const Tunnel::Ref& tunnel, bool initiated) override;
  void HandleConnectionTerminated(const std::string& hostId, const net::SocketAddress& address) override;

  // Waits until every job queued so far has run.
  void Flush();
  // Ends the worker: queued jobs are dropped (the host's teardown).
  void StopJobs() { jobQueue_.Stop(); }
  bool JobsStopped() const { return jobQueue_.IsStopping(); }

 private:
  struct Peer {
    std::string hostId;
    int64_t lastConnectTime = 0;
    Tunnel::Ref tunnel;
  };
  using Job = std::function<void(const std::atomic<bool>& done)>;

  Device(HostContext& context, uint32_t id, uint32_t serialNumber, uint32_t channel, std::vector<uint8_t> random,
         const std::string& password);

  static void CheckChannel(uint32_t channel);
  void Queue(Job job);
  // A packet handled on the worker, from the plaintext of its frame (the triple that opens
  // it read already: the channel); raises the layer's error.
  void Dispatch(const Tunnel::Ref& tunnel, const PacketHeader& header, const char* name, uint32_t channel,
                net::Buffer& plaintext, const std::atomic<bool>& done);
  void HandleDeviceConnect(const Tunnel::Ref& tunnel, const DeviceTriple& sender, const std::string& hostId,
                           bool fromClient, const std::atomic<bool>& done);
  void HandleDeviceDisconnect(const Tunnel::Ref& tunnel, const DeviceTriple& sender, const std::string& hostId,
                              const std::atomic<bool>& done);
  // Whether the slot of `channel` holds `tunnel`; logs the drop when not.
  bool ComesFromSlot(const Tunnel::Ref& tunnel, uint32_t channel, const char* what);
  void HandleTransactionPacket(Packet& packet, uint32_t channel, const std::atomic<bool>& done);
  void SendOn(const Tunnel::Ref& tunnel, const Packet& packet);
  void SendDeviceConnect(const Tunnel::Ref& tunnel, bool fromClient);
  template <typename Call>
  void Tell(const std::vector<EventHandlerRef>& handlers, const std::atomic<bool>& done, Call call);

  HostContext& context_;
  const uint32_t id_;
  const uint32_t serialNumber_;
  const uint32_t channel_;
  // Built from id, serial number, random bytes and password; never logged.
  const net::SecureBytes keyMaterial_;
  std::atomic<int64_t> lastConnectTime_{0};
  net::KeySetRef keySet_;
  mutable std::mutex mutex_;
  bool enabled_ = true;
  std::vector<EventHandlerRef> eventHandlers_;
  std::array<Peer, kChannelCount> peers_;
  // Packets dropped for their channel are reported once per sender's address and minute
  // (errors of tunnels strangers opened go by the connection manager's limit).
  LogRateLimit dropLog_{context_, 60};
  net::JobQueue jobQueue_;
};

}  // namespace corvane::orsolo
