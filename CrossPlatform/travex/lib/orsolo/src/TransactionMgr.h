#pragma once
// The open transactions by GUID (ordered byte by byte), and their expiry: a 30-second
// alarm, running exactly while a transaction is open (DeleteTransactions leaves it to find
// nothing at its next call), aborts every transaction idle for more than 30 seconds. A
// lookup counts as activity. The lock is never held across a call into a transaction.

#include <functional>
#include <map>
#include <mutex>

#include "CrossPlatform/travex/lib/orsolo/src/Transaction.h"
#include "Platform/net/Timer.h"

namespace corvane::orsolo {

class TransactionMgr {
 public:
  static constexpr int64_t kTimeout = 30;  // seconds, also the alarm's period

  // `now` gives seconds since 1970; the alarm runs on `loop`.
  TransactionMgr(runloop::RunLoop& loop, std::function<int64_t()> now);

  // Raises "Transaction id: %s already exists." for a GUID present; the map stays as it was.
  void AddTransaction(const Transaction::Ref& transaction);
  // Raises "Can't find Transaction id: %s." for a GUID not present.
  void DeleteTransaction(const net::Guid& transactionId);
  Transaction::Ref GetTransaction(const net::Guid& transactionId);
  void DeleteTransactions();
  size_t GetTransactionCount() const;
  bool IsAlarmRunning() const { return timer_.IsRunning(); }

  // The alarm's pass; an abort that fails (the peer's tunnel is gone) is logged and its
  // transaction dropped, and the pass goes on.
  void Alarm();

  int64_t Now() const { return now_(); }

 private:
  std::function<int64_t()> now_;
  mutable std::mutex mutex_;
  std::map<net::Guid, Transaction::Ref> transactions_;
  net::Timer timer_;
};

}  // namespace corvane::orsolo
