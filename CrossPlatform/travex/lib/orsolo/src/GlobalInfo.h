#pragma once
// This host's settings for the peer layer and the application's callback interface: the
// discovery manager's TCP port, the node-store discovery port, this host's id, which
// discovery methods are on, and where the layer reports to the application.
//
// One instance per host context; fields are read by copy under its lock, and the port
// setters tell the event handler after the lock is released.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "Platform/net/Buffer.h"

namespace corvane::orsolo {

class GlobalInfo {
 public:
  static constexpr uint16_t kDefaultDiscoveryMgrPort = 59866;
  static constexpr uint16_t kDefaultNodeStoreDiscoveryPort = 59868;
  static constexpr int64_t kDefaultDiscoveryTimeWindow = 3600;
  enum DiscoveryMethod : size_t { kBroadcast = 0, kNodeStore = 1 };

  class EventHandler {
   public:
    virtual ~EventHandler() = default;
    virtual void HandleDiscoveryMgrPortChange(uint16_t /*port*/) {}
    virtual void HandleNodeStoreDiscoveryPortChange(uint16_t /*port*/) {}
    // A global data packet from `hostId`.
    virtual void HandlePacket(const std::string& /*hostId*/, const net::Buffer& /*buffer*/) {}
    virtual void HandleHeartbeat(const std::string& /*hostId*/, int64_t /*lastReceiveTime*/, int64_t /*sendTime*/) {}
    virtual uint32_t HandleGetBufferLength(const std::string& /*name*/) { return 0; }
    virtual std::unique_ptr<net::Buffer> HandleGetBufferData(const std::string& /*name*/, uint32_t /*offset*/,
                                                             uint32_t /*length*/) {
      return nullptr;
    }
  };

  struct Settings {
    uint16_t discoveryMgrPort = kDefaultDiscoveryMgrPort;
    uint16_t nodeStoreDiscoveryPort = kDefaultNodeStoreDiscoveryPort;
    std::string hostId;
    std::array<bool, 2> discoveries{false, false};
    // How long (seconds) a beacon or ping taken is remembered from its arrival (a copy
    // within it is dropped).
    int64_t discoveryTimeWindow = kDefaultDiscoveryTimeWindow;
  };

  GlobalInfo();

  Settings Get() const;
  std::string GetHostId() const;
  std::shared_ptr<EventHandler> GetEventHandler() const;

  // Stored without telling the handler (the layer's start-up).
  void Set(Settings settings);
  void SetHostId(std::string hostId);
  void SetDiscoveryEnabled(DiscoveryMethod method, bool enabled);
  // Null puts the handler that does nothing back.
  void SetEventHandler(std::shared_ptr<EventHandler> handler);

  // Store the port, then tell the handler.
  void SetDiscoveryMgrPort(uint16_t port);
  void SetNodeStoreDiscoveryPort(uint16_t port);

 private:
  void SetPort(uint16_t Settings::*field, void (EventHandler::*tell)(uint16_t), uint16_t port);

  mutable std::mutex mutex_;
  Settings settings_;
  std::shared_ptr<EventHandler> eventHandler_;
};

}  // namespace corvane::orsolo
