#pragma once
// A peer lookup for tests: answers one user for every connection (or none), which the test
// may change between connections, and keeps the connections it was asked about.

#include <mutex>
#include <vector>

#include "Platform/ipc/TcpPeerLookup.h"

namespace ipc {

class FakeTcpPeerLookup final : public TcpPeerLookup {
 public:
  explicit FakeTcpPeerLookup(std::optional<uid_t> answer) : answer_(answer) {}

  std::optional<uid_t> PeerUid(const TcpConnection& ours) override {
    std::lock_guard lock(mutex_);
    asked_.push_back(ours);
    return answer_;
  }
  void SetAnswer(std::optional<uid_t> answer) {
    std::lock_guard lock(mutex_);
    answer_ = answer;
  }
  std::vector<TcpConnection> Asked() const {
    std::lock_guard lock(mutex_);
    return asked_;
  }

 private:
  std::optional<uid_t> answer_;
  mutable std::mutex mutex_;
  std::vector<TcpConnection> asked_;
};

}  // namespace ipc
