#include "CrossPlatform/travex/lib/orsolo/src/CopyFileTransactionServer.h"

#include <mutex>

#include "CrossPlatform/travex/lib/orsolo/src/Device.h"
#include "CrossPlatform/travex/lib/orsolo/src/DevicePackets.h"
#include "CrossPlatform/travex/lib/orsolo/src/ErrorPacket.h"
#include "CrossPlatform/travex/lib/orsolo/src/HostContext.h"
#include "CrossPlatform/travex/lib/orsolo/src/TransactionMgr.h"

namespace corvane::orsolo {
namespace {

std::mutex offeredMutex;
std::shared_ptr<const OfferedPaths> registeredOffered;

Transaction::Ref Create(std::shared_ptr<Device> device, uint32_t channel, const net::Guid& transactionId,
                        int64_t now) {
  std::shared_ptr<const OfferedPaths> offered;
  {
    std::lock_guard lock(offeredMutex);
    offered = registeredOffered;
  }
  return std::make_shared<CopyFileTransactionServer>(std::move(device), channel, transactionId, now,
                                                     std::move(offered));
}

}  // namespace

void CopyFileTransactionServer::Register(std::shared_ptr<const OfferedPaths> offered) {
  std::lock_guard lock(offeredMutex);
  registeredOffered = std::move(offered);
  if (!GetMap().contains(kType)) MapInitializer(kType, &Create);
}

CopyFileTransactionServer::CopyFileTransactionServer(std::shared_ptr<Device> device, uint32_t channel,
                                                     const net::Guid& transactionId, int64_t now,
                                                     std::shared_ptr<const OfferedPaths> offered)
    : Transaction(std::move(device), channel, transactionId, now), offered_(std::move(offered)) {}

void CopyFileTransactionServer::Touch() { SetLastActivityTime(GetDevice()->GetContext().Now()); }

void CopyFileTransactionServer::Reply(const Packet& packet) {
  GetDevice()->SendPeerPacket(GetChannel(), packet.Serialize(*GetDevice()->GetKeySet()));
}

void CopyFileTransactionServer::Start() {
  Touch();
  // Open before the peer hears of it: whatever the peer does on the answer finds it.
  GetDevice()->GetContext().GetTransactionMgr().AddTransaction(shared_from_this());
  Reply(TransactionStartedPacket(GetDevice()->GetTriple(), GetTransactionId()));
}

void CopyFileTransactionServer::Commit() {
  Touch();
  CloseAndReply(TransactionCommittedPacket(GetDevice()->GetTriple(), GetTransactionId()));
}

void CopyFileTransactionServer::Abort() {
  Touch();
  CloseAndReply(TransactionAbortedPacket(GetDevice()->GetTriple(), GetTransactionId()));
}

void CopyFileTransactionServer::CloseAndReply(const Packet& packet) {
  GetDevice()->GetContext().GetTransactionMgr().DeleteTransaction(GetTransactionId());
  Reply(packet);
}

void CopyFileTransactionServer::Request(net::Buffer buffer) {
  Touch();
  std::optional<net::Buffer> answer;
  try {
    if (!offered_) NET_THROW("No files are offered.");
    answer = FileCopyRequests(*offered_).Answer(buffer, GetChannel());
  } catch (const net::Exception& exception) {
    return Reply(ErrorPacket(GetDevice()->GetTriple(), exception));
  }
  if (answer) Reply(TransactionResponsePacket(GetDevice()->GetTriple(), GetTransactionId(), std::move(*answer)));
}

}  // namespace corvane::orsolo
