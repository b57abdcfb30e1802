#pragma once
// A short conversation about one device with the peer on one channel: started with a type
// and a GUID, served through requests, ended by a commit or an abort. The serving side's
// operations are Start, Commit, Abort and Request; Started, Committed, Aborted and
// Response are the starting side's. Every default does nothing.
//
// The registry maps a transaction type to the factory that makes its serving side.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>

#include "Platform/net/Buffer.h"
#include "Platform/net/Guid.h"

namespace corvane::orsolo {

class Device;

class Transaction {
 public:
  using Ref = std::shared_ptr<Transaction>;
  using Factory = Ref (*)(std::shared_ptr<Device> device, uint32_t channel, const net::Guid& transactionId,
                          int64_t now);

  Transaction(std::shared_ptr<Device> device, uint32_t channel, const net::Guid& transactionId, int64_t now)
      : device_(std::move(device)), channel_(channel), transactionId_(transactionId), lastActivityTime_(now) {}
  virtual ~Transaction() = default;

  virtual void Start() {}
  virtual void Started() {}
  virtual void Commit() {}
  virtual void Committed() {}
  virtual void Abort() {}
  virtual void Aborted() {}
  virtual void Request(net::Buffer /*buffer*/) {}
  virtual void Response(net::Buffer /*buffer*/) {}

  const std::shared_ptr<Device>& GetDevice() const { return device_; }
  uint32_t GetChannel() const { return channel_; }
  const net::Guid& GetTransactionId() const { return transactionId_; }
  int64_t GetLastActivityTime() const { return lastActivityTime_; }
  void SetLastActivityTime(int64_t now) { lastActivityTime_ = now; }

  // The serving side of `type`, or null when no factory is registered for it.
  static Ref Get(uint32_t type, std::shared_ptr<Device> device, uint32_t channel, const net::Guid& transactionId,
                 int64_t now);
  static std::map<uint32_t, Factory>& GetMap();
  struct MapInitializer {
    // Raises "Transaction with type: %u already registered." for a type taken.
    MapInitializer(uint32_t type, Factory factory);
  };

 private:
  std::shared_ptr<Device> device_;
  uint32_t channel_;
  net::Guid transactionId_;
  // Written by the serving operations and by lookups, read by the expiry sweep.
  std::atomic<int64_t> lastActivityTime_;
};

}  // namespace corvane::orsolo
