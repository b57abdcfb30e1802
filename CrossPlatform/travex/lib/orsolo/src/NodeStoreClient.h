#pragma once
// The client of the peer-address store, an HTTPS service with JSON bodies: for every
// registered device it publishes this host's IPv4 addresses and node-store discovery
// port, and it fetches what the device's other hosts published, so hosts beyond the local
// network find each other.
//
// Records are kept under the device's store key, "orsolo_" and the hexadecimal HMAC of
// "orsolo-node-store" keyed with the device's key material: every host of the device
// makes the same key, and the store learns nothing it could derive the device's keys
// from. Each host's record has the subkey "<hostId>-<channel>".
//
//   POST /store/<key>?subkey=<hostId>-<channel>   {"version":1,"discovery":{"devid","serial",
//                                                  "channel","port"},"addresses":[...]}
//   GET  /fetch/<key>
//
// Both answer every record of the key (NodeStoreReply). Peer addresses are reused for
// 5 s, published host addresses for 86400 s; while listening, the client publishes again
// daily, on every adapter change and when a device is added, on a worker of its own.
// Requests end after 10 s; a fetch waits for its answer on the caller's thread.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CrossPlatform/travex/lib/orsolo/src/DeviceMgr.h"
#include "Platform/net/Adapters.h"
#include "Platform/net/JobQueue.h"
#include "Platform/net/SocketAddress.h"
#include "Platform/net/Timer.h"

namespace corvane::orsolo {

class Device;
class HostContext;

class NodeStoreClient final : public net::Adapters::Observer,
                              public DeviceMgr::EventHandler,
                              public std::enable_shared_from_this<NodeStoreClient> {
 public:
  static constexpr int64_t kPeerAddressesLifetime = 5;
  static constexpr int64_t kHostAddressesLifetime = 86400;
  static constexpr const char* kStoreKeyLabel = "orsolo-node-store";

  // Where the store is: "https://host[:port]", and a CA file that replaces the system's
  // (empty: the system's store). Until one is set (or for any other scheme) no request is
  // made: each fails with the kit's exception.
  struct Store {
    std::string url;
    std::string caFile;
  };

  explicit NodeStoreClient(HostContext& context);
  ~NodeStoreClient() override;

  void SetStore(Store store);

  void StartListening();
  void StopListening();

  // Never raises: empty when none or on failure.
  std::vector<net::SocketAddress> GetPeerAddresses(const std::shared_ptr<Device>& device);
  void PostHostAddresses();
  // Waits until the publications queued so far are done.
  void Flush();
  void PostDeviceHostAddresses(const std::shared_ptr<Device>& device, const std::vector<std::string>& addresses,
                               uint16_t port);

  static std::string GetDeviceKey(const Device& device);
  // This host's IPv4 addresses, in the adapters' order.
  std::vector<std::string> GetHostAddresses() const;

  void HandleAdapterAdded(const net::AdapterAddresses& adapter) override;
  void HandleAdapterDeleted(const net::AdapterAddresses& adapter) override;
  void HandleAdapterChanged(const net::AdapterAddresses& oldAdapter, const net::AdapterAddresses& newAdapter) override;
  void HandleDeviceAdded(const std::shared_ptr<Device>& device) override;
  void HandleDeviceDeleted(const std::shared_ptr<Device>& device) override;

 private:
  struct DeviceCache {
    std::vector<std::string> hostAddresses;
    uint16_t port = 0;
    int64_t hostAddressesTime = 0;
    std::vector<net::SocketAddress> peerAddresses;
    int64_t peerAddressesTime = 0;
  };
  struct Exchange {
    long status = 0;
    std::string body;
  };

  // A publication pass, or one device's publication, on the worker.
  void QueuePublication(std::shared_ptr<Device> device = nullptr);
  static std::string GetCacheKey(const Device& device);
  std::string StoreUrl(const Device& device) const;
  std::string FetchUrl(const Device& device) const;
  // The URL as logs show it: the store key masked.
  static std::string Masked(const std::string& url, const Device& device);
  std::string PublicationBody(const Device& device, const std::vector<std::string>& addresses, uint16_t port) const;
  // Raises the kit's exception when no HTTP exchange took place.
  Exchange Send(bool post, const std::string& url, const std::string& body) const;

  std::vector<net::SocketAddress> GetDevicePeerAddressesCache(const Device& device);
  std::vector<std::string> GetDeviceHostAddressesCache(const Device& device);
  bool CheckDeviceHostAddressesCache(const Device& device, const std::vector<std::string>& addresses, uint16_t port);
  void UpdateDeviceHostAddressesCache(const Device& device, const std::vector<std::string>& addresses, uint16_t port);
  void UpdateDevicePeerAddressesCache(const Device& device, const std::vector<net::SocketAddress>& addresses);
  void DeleteDeviceCache(const Device& device);

  HostContext& context_;
  net::Timer timer_;
  mutable std::mutex storeMutex_;
  Store store_;
  std::mutex cacheMutex_;
  std::map<std::string, DeviceCache> deviceCacheMap_;
  std::mutex listeningMutex_;
  bool listening_ = false;
  net::JobQueue publications_;
};

}  // namespace corvane::orsolo
