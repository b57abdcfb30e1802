#pragma once
// Brings the peer layer of a host up and takes it down: the host's settings (ports, host
// id, which discovery methods are on), the filter that keeps decryption failures out of
// the log, the application's event handler and loggers, OpenSSL's secure heap for key
// material, the discovery methods' registration and the discovery manager's start (10
// tries, 2 s apart). The destructor ends the transactions, drops the devices and queues
// the manager's stop.
//
// The secure heap holds key material only (64 KiB, locked); the size the caller asks
// for is not reserved, so a host does not lock half a gigabyte it never uses.

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "CrossPlatform/travex/lib/orsolo/src/GlobalInfo.h"
#include "CrossPlatform/travex/lib/orsolo/src/LayerLog.h"

namespace corvane::orsolo {

class HostContext;

class Initializer {
 public:
  static constexpr size_t kSecureHeapSize = 65536;
  static constexpr std::array<bool, 2> defaultDiscoveries{true, true};

  // Raises nothing: a step that fails is logged and ends the construction there.
  Initializer(HostContext& context, uint16_t discoveryMgrPort, uint16_t nodeStoreDiscoveryPort,
              const std::string& hostId, unsigned long long secureMemory,
              const bool* discoveries = defaultDiscoveries.data(),
              std::shared_ptr<GlobalInfo::EventHandler> eventHandler = nullptr,
              const std::list<std::shared_ptr<LayerLog::Sink>>& loggers = {});
  ~Initializer();
  Initializer(const Initializer&) = delete;
  Initializer& operator=(const Initializer&) = delete;

 private:
  HostContext& context_;
};

}  // namespace corvane::orsolo
