#pragma once
// The serving side of a file copy that a peer runs on this computer (transaction type 1):
// started, it answers each request holding a GetFileInfoPacket or GetFileDataPacket with a
// response holding the plain answer frame, or with an ErrorPacket when the path is not
// offered or cannot be read; commit and abort end it. Replies go to the peer on the
// transaction's channel under the device's keys.
//
// The layer's start-up does not register the type: the application registers it, with
// the paths it offers, once it serves copies.

#include <memory>

#include "CrossPlatform/travex/lib/orsolo/src/FileCopyRequests.h"
#include "CrossPlatform/travex/lib/orsolo/src/Transaction.h"

namespace corvane::orsolo {

class Packet;

class CopyFileTransactionServer final : public Transaction,
                                        public std::enable_shared_from_this<CopyFileTransactionServer> {
 public:
  static constexpr uint32_t kType = 1;

  // Registers type 1 with the transaction registry, serving what `offered` offers; a later
  // call only changes the offered paths.
  static void Register(std::shared_ptr<const OfferedPaths> offered);

  CopyFileTransactionServer(std::shared_ptr<Device> device, uint32_t channel, const net::Guid& transactionId,
                            int64_t now, std::shared_ptr<const OfferedPaths> offered);

  uint32_t GetId() const { return kType; }

  void Start() override;
  void Commit() override;
  void Abort() override;
  void Request(net::Buffer buffer) override;

 private:
  void Touch();
  void Reply(const Packet& packet);
  // Closes the transaction, then answers: whatever the peer does on the answer finds it
  // gone (the caller holds this transaction meanwhile).
  void CloseAndReply(const Packet& packet);

  std::shared_ptr<const OfferedPaths> offered_;
};

}  // namespace corvane::orsolo
