/*
 * Brings a host's peer layer up on construction and down on destruction. The constructor prepares
 * what the process shares (secure heap, decryption filter), then stores the host's settings, and
 * only then registers the discoveries and starts the discovery manager. Both ends log exceptions
 * instead of passing them on, so a step that throws skips the ones after it. The HostContext is
 * only referenced and must outlive this object.
 */
#include "CrossPlatform/travex/lib/orsolo/src/Initializer.h"

#include <openssl/crypto.h>

#include <chrono>
#include <mutex>

#include "CrossPlatform/travex/lib/orsolo/src/DecryptFilter.h"
#include "CrossPlatform/travex/lib/orsolo/src/DeviceMgr.h"
#include "CrossPlatform/travex/lib/orsolo/src/DiscoveryMgr.h"
#include "CrossPlatform/travex/lib/orsolo/src/HostContext.h"
#include "CrossPlatform/travex/lib/orsolo/src/Packets.h"
#include "CrossPlatform/travex/lib/orsolo/src/TransactionMgr.h"
#include "Platform/net/Exception.h"
#include "Platform/net/OpenSslError.h"

namespace corvane::orsolo {
namespace {

constexpr uint32_t kStartTries = 10;
constexpr std::chrono::seconds kStartSpacing{2};

// The secure heap is the process's: set up once, by the first host to start.
void InitSecureHeap() {
  // Later hosts in the same process return here and use the heap already set up.
  if (CRYPTO_secure_malloc_initialized()) return;
  // 32 is the smallest block the heap hands out, which OpenSSL wants as a power of two.
  if (CRYPTO_secure_malloc_init(Initializer::kSecureHeapSize, 32) == 0) {
    throw net::OpenSslError(NET_HERE, "CRYPTO_secure_malloc_init");
  }
}

}  // namespace

// The secure memory argument is ignored, as the heap's size is the constant kSecureHeapSize.
// `discoveries` may be null for the defaults; otherwise it must point to at least two flags.
Initializer::Initializer(HostContext& context, uint16_t discoveryMgrPort, uint16_t nodeStoreDiscoveryPort,
                         const std::string& hostId, unsigned long long /*secureMemory*/, const bool* discoveries,
                         std::shared_ptr<GlobalInfo::EventHandler> eventHandler,
                         const std::list<std::shared_ptr<LayerLog::Sink>>& loggers)
    : context_(context) {
  try {
    InitSecureHeap();
    // The filter list is the process's: one decryption filter serves every host.
    static std::once_flag decryptFilterAdded;
    // If adding the filter throws, the once flag stays unset and the next host tries again.
    std::call_once(decryptFilterAdded, [] { net::Exception::AddFilter(std::make_shared<DecryptFilter>()); });
    // Changes a copy and sets it back whole, so settings not given here keep their values.
    GlobalInfo::Settings settings = context_.GetGlobalInfo().Get();
    settings.discoveryMgrPort = discoveryMgrPort;
    settings.nodeStoreDiscoveryPort = nodeStoreDiscoveryPort;
    settings.hostId = hostId;
    const bool* flags = discoveries ? discoveries : defaultDiscoveries.data();
    settings.discoveries = {flags[0], flags[1]};
    context_.GetGlobalInfo().Set(settings);
    if (eventHandler) context_.GetGlobalInfo().SetEventHandler(std::move(eventHandler));
    for (const auto& logger : loggers) LayerLog::AddSink(logger);
    context_.GetDiscoveries().RegisterDiscoveries();
    context_.GetDiscoveryMgr().Start(kStartTries, kStartSpacing);
  } catch (...) {
    ORSOLO_LOG_CAUGHT();
  }
}

// Transactions and devices are deleted before discovery is stopped; the HostContext itself and its
// I/O thread live on.
Initializer::~Initializer() {
  try {
    context_.GetTransactionMgr().DeleteTransactions();
    context_.GetDeviceMgr().DeleteDevices();
    context_.GetDiscoveryMgr().Stop();
  } catch (...) {
    ORSOLO_LOG_CAUGHT();
  }
}

}  // namespace corvane::orsolo
