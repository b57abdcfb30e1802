#pragma once
// The calls of the settings-interface server that change what the agent stores: each is
// answered once the settings it changed are on disk. The server notes the store's mark
// before the call's work (mark()) and hands the call over after it (answer()): the writes
// queued since go at once (QBDaemonAPI::afterStoredChanges), and the call waits here, on
// the loop's thread, until they are carried out. It gets its answer when every one landed,
// and an IOError naming the failure when one did not (the change then stays in the agent's
// memory, and its write is tried again until it lands). What the store and the loop hold
// meanwhile names the call only by its number, so that no call outlives the server (nor
// the bus connection under it); those still waiting when it goes are answered with an
// error, their changes not yet known to be on disk.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "Mac/Daemon/app/BoundedCall.h"

namespace agent {

class QBDaemonAPI;

class AnswersOnceStored {
 public:
  // Sends a call's answer once its changes are on disk (its result, when it has one).
  using Reply = std::function<void(const BoundedCallRef&)>;

  // The error of a call whose changes could not be written.
  static constexpr const char* kWriteFailed = "org.freedesktop.DBus.Error.IOError";

  explicit AnswersOnceStored(QBDaemonAPI& api) : api_(api) {}
  ~AnswersOnceStored();
  AnswersOnceStored(const AnswersOnceStored&) = delete;
  AnswersOnceStored& operator=(const AnswersOnceStored&) = delete;

  // The mark to take before a call's work.
  std::uint64_t mark();
  // Takes the answer of `call` over from the server, once its work is done: what it changed
  // since `mark` is written at once, and `reply` answers it once that is on disk. On the
  // loop's thread.
  void answer(const BoundedCallRef& call, std::uint64_t mark, Reply reply = plainReply);

 private:
  static void plainReply(const BoundedCallRef& call) { call->reply(); }
  struct Held {
    BoundedCallRef call;
    Reply reply;
  };
  struct Waiting {
    std::map<std::uint64_t, Held> calls;
    std::uint64_t next = 0;
  };
  QBDaemonAPI& api_;
  std::shared_ptr<Waiting> waiting_ = std::make_shared<Waiting>();
};

}  // namespace agent
