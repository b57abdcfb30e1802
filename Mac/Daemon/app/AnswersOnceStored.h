#pragma once
// The calls of the settings-interface server that are answered once the settings changes
// they made are on disk (QBDaemonAPI::afterStoredChanges). Each waits here, on the loop's
// thread, and is answered when the writes queued before it are carried out; what the store
// and the loop hold meanwhile names the call only by its number, so that no call outlives
// the server (nor the bus connection under it). Those still waiting when it goes are
// answered then.

#include <cstdint>
#include <map>
#include <memory>

#include "Mac/Daemon/app/BoundedCall.h"

namespace agent {

class QBDaemonAPI;

class AnswersOnceStored {
 public:
  explicit AnswersOnceStored(QBDaemonAPI& api) : api_(api) {}
  ~AnswersOnceStored();
  AnswersOnceStored(const AnswersOnceStored&) = delete;
  AnswersOnceStored& operator=(const AnswersOnceStored&) = delete;

  // Takes the answer of `call` over from the server; on the loop's thread.
  void answer(const BoundedCallRef& call);

 private:
  struct Waiting {
    std::map<std::uint64_t, BoundedCallRef> calls;
    std::uint64_t next = 0;
  };
  QBDaemonAPI& api_;
  std::shared_ptr<Waiting> waiting_ = std::make_shared<Waiting>();
};

}  // namespace agent
