/*
 * Holds the open transactions and aborts those left idle. Adding one starts the alarm and deleting
 * the last one stops it; in between, Alarm gathers the expired ones under the lock and aborts them
 * after letting it go.
 */
#include "CrossPlatform/travex/lib/orsolo/src/TransactionMgr.h"

#include <vector>

#include "CrossPlatform/travex/lib/orsolo/src/LayerLog.h"
#include "Platform/net/Exception.h"

namespace corvane::orsolo {

TransactionMgr::TransactionMgr(runloop::RunLoop& loop, std::function<int64_t()> now)
    : now_(std::move(now)), timer_(loop, [this] { Alarm(); }) {}

void TransactionMgr::AddTransaction(const Transaction::Ref& transaction) {
  std::lock_guard lock(mutex_);
  const net::Guid& id = transaction->GetTransactionId();
  // A duplicate raises before the timer is touched.
  if (!transactions_.emplace(id, transaction).second) {
    NET_THROW("Transaction id: %s already exists.", id.ToHexString().c_str());
  }
  timer_.Start(std::chrono::seconds(kTimeout));
}

void TransactionMgr::DeleteTransaction(const net::Guid& transactionId) {
  // Declared before the lock, so it is destroyed after the unlock, and a transaction's destructor
  // may call back into this class.
  Transaction::Ref released;  // the last reference may go outside the lock
  std::lock_guard lock(mutex_);
  auto found = transactions_.find(transactionId);
  if (found == transactions_.end()) NET_THROW("Can't find Transaction id: %s.", transactionId.ToHexString().c_str());
  released = std::move(found->second);
  transactions_.erase(found);
  if (transactions_.empty()) timer_.Stop();
}

Transaction::Ref TransactionMgr::GetTransaction(const net::Guid& transactionId) {
  std::lock_guard lock(mutex_);
  auto found = transactions_.find(transactionId);
  if (found == transactions_.end()) return nullptr;
  found->second->SetLastActivityTime(now_());
  return found->second;
}

void TransactionMgr::DeleteTransactions() {
  // As in DeleteTransaction, the order of declaration puts the destructors after the unlock.
  std::map<net::Guid, Transaction::Ref> released;
  std::lock_guard lock(mutex_);
  released.swap(transactions_);
}

size_t TransactionMgr::GetTransactionCount() const {
  std::lock_guard lock(mutex_);
  return transactions_.size();
}

void TransactionMgr::Alarm() {
  int64_t now = now_();
  std::vector<Transaction::Ref> expired;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [id, transaction] : transactions_) {
      // The bound is strict: last active at 100, a transaction is left alone at 130 and aborted at
      // 131.
      if (now > transaction->GetLastActivityTime() + kTimeout) expired.push_back(transaction);
    }
  }
  for (const Transaction::Ref& transaction : expired) {
    try {
      // The mutex is not recursive, so an Abort that deletes its transaction here would lock up if
      // the lock were still held. The reference in expired keeps the object, and the id passed
      // below, alive meanwhile.
      transaction->Abort();
    } catch (...) {
      ORSOLO_LOG_CAUGHT();
      try {
        DeleteTransaction(transaction->GetTransactionId());
      } catch (...) {
        // Gone already: a commit crossed the abort.
      }
    }
  }
}

}  // namespace corvane::orsolo
