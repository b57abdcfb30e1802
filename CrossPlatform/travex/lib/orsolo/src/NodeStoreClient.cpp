/*
 * Publishes this host's addresses for each device to an https store and asks the store for the
 * device's peer addresses. The timer, adapter changes and added devices queue publications as
 * jobs, while GetPeerAddresses sends its request on the caller's thread. Both paths share a cache
 * per device of what was last published and last fetched, so that fresh, unchanged entries cost no
 * request. Its mutex is held for single lookups and updates, not while a request runs.
 */
#include "CrossPlatform/travex/lib/orsolo/src/NodeStoreClient.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <chrono>

#include "CrossPlatform/travex/lib/orsolo/src/Device.h"
#include "CrossPlatform/travex/lib/orsolo/src/GlobalInfo.h"
#include "CrossPlatform/travex/lib/orsolo/src/HostContext.h"
#include "CrossPlatform/travex/lib/orsolo/src/LayerLog.h"
#include "CrossPlatform/travex/lib/orsolo/src/NodeStoreReply.h"
#include "Platform/http/HttpClient.h"
#include "Platform/net/Exception.h"
#include "Platform/net/FormatText.h"

namespace corvane::orsolo {
namespace {

std::string AddressesToString(const std::vector<std::string>& addresses) {
  std::string text;
  for (const auto& address : addresses) text += (text.empty() ? "" : ", ") + address;
  return text.empty() ? "NONE" : text;
}

}  // namespace

// The timer only queues a job; the requests themselves run in publications_, not in the timer's
// callback.
NodeStoreClient::NodeStoreClient(HostContext& context)
    : context_(context), timer_(context.GetIoLoop(), [this] { QueuePublication(); }), publications_("orsolo-store") {}

// The timer stops first because it feeds the queue, and the queue stops before the cache is
// cleared because its jobs use this client through a bare pointer.
NodeStoreClient::~NodeStoreClient() {
  timer_.Stop();
  publications_.Stop();
  std::lock_guard lock(cacheMutex_);
  deviceCacheMap_.clear();
}

void NodeStoreClient::SetStore(Store store) {
  std::lock_guard lock(storeMutex_);
  store_ = std::move(store);
}

// A second call does nothing. Only the flag is changed under the lock; registering happens after
// its release. shared_from_this needs a client already owned by a shared_ptr, so this cannot be
// called from the constructor.
void NodeStoreClient::StartListening() {
  {
    std::lock_guard lock(listeningMutex_);
    if (listening_) return;
    listening_ = true;
  }
  ORSOLO_LOG(kDebug, "Start NodeStoreClient listeners.\n");
  timer_.Start(std::chrono::seconds(kHostAddressesLifetime));
  context_.GetAdapters().AddObserver(shared_from_this());
  context_.GetDeviceMgr().RegisterEventHandler(shared_from_this());
  QueuePublication();
}

// Has to be called while a shared_ptr still owns the client, as shared_from_this fails later; the
// destructor does not unregister anything. Publications already queued are not withdrawn here.
void NodeStoreClient::StopListening() {
  {
    std::lock_guard lock(listeningMutex_);
    if (!listening_) return;
    listening_ = false;
  }
  ORSOLO_LOG(kDebug, "Stop NodeStoreClient listeners.\n");
  timer_.Stop();
  context_.GetAdapters().RemoveObserver(shared_from_this());
  context_.GetDeviceMgr().UnregisterEventHandler(shared_from_this());
}

// The key depends on the device and not on the host, which is why the store URL tells hosts apart
// by a subkey.
std::string NodeStoreClient::GetDeviceKey(const Device& device) {
  auto value = device.DeriveValue(kStoreKeyLabel);
  return "orsolo_" + net::HexText(value);
}

// Device 12 with serial 3456 on channel 1 gives "12-3456-1". The dashes keep numbers apart that
// would otherwise run together, such as 1 and 23 against 12 and 3.
std::string NodeStoreClient::GetCacheKey(const Device& device) {
  return std::to_string(device.GetId()) + "-" + std::to_string(device.GetSerialNumber()) + "-" +
         std::to_string(device.GetChannel());
}

std::string NodeStoreClient::StoreUrl(const Device& device) const {
  std::lock_guard lock(storeMutex_);
  return store_.url + "/store/" + GetDeviceKey(device) + "?subkey=" +
         corv::http::urlEncode(context_.GetGlobalInfo().GetHostId()) + "-" + std::to_string(device.GetChannel());
}

std::string NodeStoreClient::FetchUrl(const Device& device) const {
  std::lock_guard lock(storeMutex_);
  return store_.url + "/fetch/" + GetDeviceKey(device);
}

// The device's key is what its record is found under, so log lines show "/fetch/orsolo_*" in place
// of the full path.
std::string NodeStoreClient::Masked(const std::string& url, const Device& device) {
  std::string masked = url;
  std::string key = GetDeviceKey(device);
  if (auto at = masked.find(key); at != std::string::npos) masked.replace(at, key.size(), "orsolo_*");
  return masked;
}

std::vector<std::string> NodeStoreClient::GetHostAddresses() const {
  std::vector<std::string> addresses;
  // A default-made address stands for none; adapter entries equal to it are left out of the
  // publication.
  const net::SocketAddress none;
  for (const auto& adapter : context_.GetAdapters().GetAdapters()) {
    for (const auto& address : adapter.addresses) {
      if (!address.SameAddress(none)) addresses.push_back(address.GetAddressText());
    }
  }
  return addresses;
}

// The port is written once, beside the device's numbers, and goes with all the addresses in the
// list.
std::string NodeStoreClient::PublicationBody(const Device& device, const std::vector<std::string>& addresses,
                                             uint16_t port) const {
  rapidjson::StringBuffer text;
  rapidjson::Writer<rapidjson::StringBuffer> writer(text);
  writer.StartObject();
  writer.Key("version");
  writer.Uint(1);
  writer.Key("discovery");
  writer.StartObject();
  writer.Key("devid");
  writer.Uint(device.GetId());
  writer.Key("serial");
  writer.Uint(device.GetSerialNumber());
  writer.Key("channel");
  writer.Uint(device.GetChannel());
  writer.Key("port");
  writer.Uint(port);
  writer.EndObject();
  writer.Key("addresses");
  writer.StartArray();
  for (const auto& address : addresses) writer.String(address.c_str(), static_cast<rapidjson::SizeType>(address.size()));
  writer.EndArray();
  writer.EndObject();
  return text.GetString();
}

// Blocks until the exchange ends. Throws when no exchange took place, but hands back whatever HTTP
// status came, so a caller that needs success must look at it.
NodeStoreClient::Exchange NodeStoreClient::Send(bool post, const std::string& url, const std::string& body) const {
  // No store set (its URLs then begin with their path), or one that is not https: no request.
  if (url.rfind("https://", 0) != 0) NET_THROW("No https peer-address store is set.");
  corv::http::Request request;
  request.method = post ? corv::http::Method::Post : corv::http::Method::Get;
  request.url = url;
  if (post) {
    request.headers = {{"Content-Type", "application/json"}};
    request.body = body;
  }
  {
    std::lock_guard lock(storeMutex_);
    request.transport.caFile = store_.caFile;
  }
  request.transport.timeout = std::chrono::seconds(10);
  // A redirect would carry the device's key, which is part of the URL, to a place other than the
  // store that was set.
  request.followRedirects = false;
  corv::http::Response response = corv::http::perform(request);
  if (response.error.code != corv::http::ErrorCode::OK) {
    NET_THROW("web::http::http_exception: %s (%d)\n", response.error.message.c_str(),
              static_cast<int>(response.error.code));
  }
  ORSOLO_LOG(kDebug, "HTTP %s response:\n%s\n", post ? "POST" : "GET",
             (std::to_string(response.status_code) + "\n" + response.text).c_str());
  // The text is moved out only now because the log line above still reads it.
  return {response.status_code, std::move(response.text)};
}

void NodeStoreClient::PostHostAddresses() {
  std::vector<std::shared_ptr<Device>> devices;
  context_.GetDeviceMgr().GetDevices(devices);
  if (devices.empty()) {
    ORSOLO_LOG(kWarning, "No registered devices found.\n");
    return;
  }
  std::vector<std::string> addresses = GetHostAddresses();
  if (addresses.empty()) {
    ORSOLO_LOG(kWarning, "No viable adapters found.\n");
    return;
  }
  // One device's failed request does not keep the others from being published:
  // PostDeviceHostAddresses catches and logs it.
  for (const auto& device : devices) {
    PostDeviceHostAddresses(device, addresses, context_.GetGlobalInfo().Get().nodeStoreDiscoveryPort);
  }
}

void NodeStoreClient::PostDeviceHostAddresses(const std::shared_ptr<Device>& device,
                                              const std::vector<std::string>& addresses, uint16_t port) {
  if (!device->IsEnabled()) {
    ORSOLO_LOG(kDebug, "Not posting addresses for a disabled device: (%u, %u, %u).\n", device->GetId(),
               device->GetSerialNumber(), device->GetChannel());
    // Forgetting the entry makes the device publish afresh once it is enabled again, even if the
    // addresses are the same.
    DeleteDeviceCache(*device);
    return;
  }
  if (CheckDeviceHostAddressesCache(*device, addresses, port)) {
    ORSOLO_LOG(kDebug, "Not posting addresses for a cached device: (%u, %u, %u).\n", device->GetId(),
               device->GetSerialNumber(), device->GetChannel());
    return;
  }
  try {
    // Clears the published state before the request. If that fails, the empty list matches no real
    // one, so the next publication is sent, and GetPeerAddresses posts instead of only fetching.
    UpdateDeviceHostAddressesCache(*device, {}, 0);
    std::string url = StoreUrl(*device);
    ORSOLO_LOG(kDebug, "Posting addresses: %s, port: %u for device: (%u, %u, %u), uri: %s.\n",
               AddressesToString(addresses).c_str(), port, device->GetId(), device->GetSerialNumber(),
               device->GetChannel(), Masked(url, *device).c_str());
    std::string body = PublicationBody(*device, addresses, port);
    ORSOLO_LOG(kDebug, "HTTP POST for device: (%u, %u, %u), body: %s\n", device->GetId(), device->GetSerialNumber(),
               device->GetChannel(), body.c_str());
    // Any status but 200 leaves the cleared entry in place, so the next timer round or event tries
    // again.
    if (Send(true, url, body).status == 200) UpdateDeviceHostAddressesCache(*device, addresses, port);
  } catch (...) {
    ORSOLO_LOG_CAUGHT();
  }
}

// Answers from the cache while it is fresh, otherwise with one request. Failures are logged and
// give an empty list, so a caller cannot tell them from a device without peers.
std::vector<net::SocketAddress> NodeStoreClient::GetPeerAddresses(const std::shared_ptr<Device>& device) {
  std::vector<net::SocketAddress> addresses = GetDevicePeerAddressesCache(*device);
  if (!addresses.empty()) {
    ORSOLO_LOG(kDebug, "Reusing cached peer addresses for device: (%u, %u, %u).\n", device->GetId(),
               device->GetSerialNumber(), device->GetChannel());
    return addresses;
  }
  try {
    std::vector<std::string> hostAddresses = GetDeviceHostAddressesCache(*device);
    uint16_t port = context_.GetGlobalInfo().Get().nodeStoreDiscoveryPort;
    // No cached host addresses means that nothing was published, or too long ago. A POST then does
    // both jobs, since its reply is read for peers just as that of a GET is.
    bool post = hostAddresses.empty();
    if (post) {
      hostAddresses = GetHostAddresses();
      if (hostAddresses.empty()) NET_THROW("No viable adapters found.");
    }
    std::string url = post ? StoreUrl(*device) : FetchUrl(*device);
    ORSOLO_LOG(kDebug, "HTTP %s addresses for device: (%u, %u, %u), uri: %s.\n", post ? "POST" : "GET",
               device->GetId(), device->GetSerialNumber(), device->GetChannel(), Masked(url, *device).c_str());
    std::string body;
    if (post) {
      body = PublicationBody(*device, hostAddresses, port);
      ORSOLO_LOG(kDebug, "HTTP POST for device: (%u, %u, %u), body: %s", device->GetId(), device->GetSerialNumber(),
                 device->GetChannel(), body.c_str());
    }
    addresses = NodeStoreReply::Read(Send(post, url, body).body);
    // An empty reply is not cached, so the next call asks again; after a POST the addresses do not
    // count as published either.
    if (!addresses.empty()) {
      if (post) UpdateDeviceHostAddressesCache(*device, hostAddresses, port);
      UpdateDevicePeerAddressesCache(*device, addresses);
    }
  } catch (...) {
    ORSOLO_LOG_CAUGHT();
  }
  return addresses;
}

// Without a device, publishes for all registered ones. The job holds the device's shared_ptr, so
// the device outlives the wait. Addresses and port are read when the job runs: of several jobs
// queued by a burst of changes, the first sends the newest state and the later ones find it
// cached.
void NodeStoreClient::QueuePublication(std::shared_ptr<Device> device) {
  try {
    publications_.EnqueueJob([this, device](const std::atomic<bool>&) {
      if (!device) {
        PostHostAddresses();
        return;
      }
      std::vector<std::string> addresses = GetHostAddresses();
      if (addresses.empty()) {
        ORSOLO_LOG(kWarning, "No viable adapters found.\n");
        return;
      }
      PostDeviceHostAddresses(device, addresses, context_.GetGlobalInfo().Get().nodeStoreDiscoveryPort);
    });
  } catch (...) {
    ORSOLO_LOG_CAUGHT();
  }
}

void NodeStoreClient::Flush() { publications_.Flush(); }

// What changed is ignored, as the job reads the whole adapter list again. If the resulting
// addresses are the same and still fresh, nothing is sent.
void NodeStoreClient::HandleAdapterAdded(const net::AdapterAddresses&) { QueuePublication(); }
void NodeStoreClient::HandleAdapterDeleted(const net::AdapterAddresses&) { QueuePublication(); }
void NodeStoreClient::HandleAdapterChanged(const net::AdapterAddresses&, const net::AdapterAddresses&) {
  QueuePublication();
}

void NodeStoreClient::HandleDeviceAdded(const std::shared_ptr<Device>& device) { QueuePublication(device); }

void NodeStoreClient::HandleDeviceDeleted(const std::shared_ptr<Device>& device) {
  // The store keeps no erase request of ours: a record left there names addresses only,
  // under a key nobody without the device can make.
  std::string url;
  {
    std::lock_guard lock(storeMutex_);
    // This URL serves the log line alone; no request is made with it.
    url = store_.url + "/erase/" + GetDeviceKey(*device) + "?subkey=" +
          corv::http::urlEncode(context_.GetGlobalInfo().GetHostId()) + "-" + std::to_string(device->GetChannel());
  }
  ORSOLO_LOG(kDebug, "HTTP DEL addresses for device: (%u, %u, %u), uri: %s.\n", device->GetId(),
             device->GetSerialNumber(), device->GetChannel(), Masked(url, *device).c_str());
  // A device added again later starts without old addresses, so it is published and looked up
  // anew.
  DeleteDeviceCache(*device);
}

// An entry exactly kPeerAddressesLifetime old still counts; one second more and it does not. Empty
// means "ask the store", also for an entry that so far holds only host addresses.
std::vector<net::SocketAddress> NodeStoreClient::GetDevicePeerAddressesCache(const Device& device) {
  std::lock_guard lock(cacheMutex_);
  auto found = deviceCacheMap_.find(GetCacheKey(device));
  if (found == deviceCacheMap_.end() || context_.Now() > found->second.peerAddressesTime + kPeerAddressesLifetime) {
    return {};
  }
  return found->second.peerAddresses;
}

std::vector<std::string> NodeStoreClient::GetDeviceHostAddressesCache(const Device& device) {
  std::lock_guard lock(cacheMutex_);
  auto found = deviceCacheMap_.find(GetCacheKey(device));
  if (found == deviceCacheMap_.end() || context_.Now() > found->second.hostAddressesTime + kHostAddressesLifetime) {
    return {};
  }
  return found->second.hostAddresses;
}

// The lists are compared in order, so the same addresses listed differently by the adapters count
// as a change and are posted again.
bool NodeStoreClient::CheckDeviceHostAddressesCache(const Device& device, const std::vector<std::string>& addresses,
                                                    uint16_t port) {
  std::lock_guard lock(cacheMutex_);
  auto found = deviceCacheMap_.find(GetCacheKey(device));
  return found != deviceCacheMap_.end() && found->second.hostAddresses == addresses && found->second.port == port &&
         context_.Now() <= found->second.hostAddressesTime + kHostAddressesLifetime;
}

// Creates the entry if needed and leaves its peer addresses and their time alone, as the two
// halves age separately. An empty list with port 0 marks the device as not published.
void NodeStoreClient::UpdateDeviceHostAddressesCache(const Device& device, const std::vector<std::string>& addresses,
                                                     uint16_t port) {
  std::lock_guard lock(cacheMutex_);
  DeviceCache& cache = deviceCacheMap_[GetCacheKey(device)];
  cache.hostAddresses = addresses;
  cache.port = port;
  cache.hostAddressesTime = context_.Now();
}

void NodeStoreClient::UpdateDevicePeerAddressesCache(const Device& device,
                                                     const std::vector<net::SocketAddress>& addresses) {
  std::lock_guard lock(cacheMutex_);
  DeviceCache& cache = deviceCacheMap_[GetCacheKey(device)];
  cache.peerAddresses = addresses;
  cache.peerAddressesTime = context_.Now();
}

void NodeStoreClient::DeleteDeviceCache(const Device& device) {
  std::lock_guard lock(cacheMutex_);
  deviceCacheMap_.erase(GetCacheKey(device));
}

}  // namespace corvane::orsolo
