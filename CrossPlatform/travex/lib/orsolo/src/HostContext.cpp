#include "CrossPlatform/travex/lib/orsolo/src/HostContext.h"

#include <chrono>

#include "CrossPlatform/travex/lib/orsolo/src/ConnectionMgr.h"
#include "CrossPlatform/travex/lib/orsolo/src/DeviceMgr.h"
#include "CrossPlatform/travex/lib/orsolo/src/GlobalInfo.h"
#include "CrossPlatform/travex/lib/orsolo/src/Packets.h"
#include "CrossPlatform/travex/lib/orsolo/src/Tunnel.h"
#include "CrossPlatform/travex/lib/orsolo/src/TransactionMgr.h"

namespace corvane::orsolo {
namespace {

int64_t SystemSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

HostContext::HostContext(WallClock now)
    : now_(now ? std::move(now) : WallClock(&SystemSeconds)),
      ioQueue_("orsolo-io"),
      globalInfo_(std::make_unique<GlobalInfo>()),
      deviceMgr_(std::make_unique<DeviceMgr>(*this)),
      connectionMgr_(std::make_unique<ConnectionMgr>(*this)),
      transactionMgr_(std::make_unique<TransactionMgr>(ioQueue_.loop(), now_)) {
  Packets::StaticInit();
}

HostContext::~HostContext() {
  // The sockets' own end events would come on the I/O thread, which stops now: the
  // tunnels run their disconnect path here instead.
  for (const auto& tunnel : connectionMgr_->ShutdownConnections()) tunnel->Close();
  deviceMgr_->DeleteDevices();
  transactionMgr_->DeleteTransactions();
}

}  // namespace corvane::orsolo
