/*
 * Parks finished calls in a numbered map until the store reports on their writes. answer() files
 * the call and gives the store a callback that knows only its number; that callback or the
 * destructor, whichever comes first, takes the entry out and answers it.
 */
#include "Mac/Daemon/app/AnswersOnceStored.h"

#include <utility>

#include "Mac/Daemon/app/QBDaemonAPI.h"

namespace agent {

AnswersOnceStored::~AnswersOnceStored() {
  // The store writes their changes as it ends, after this: the callers are not told they
  // are kept.
  auto calls = std::move(waiting_->calls);
  for (auto& [number, held] : calls) held.call->fail(kWriteFailed, "the agent ended before the change was written");
}

std::uint64_t AnswersOnceStored::mark() { return api_.storedChangesMark(); }

void AnswersOnceStored::answer(const BoundedCallRef& call, std::uint64_t mark, Reply reply) {
  call->answerLater();
  const std::uint64_t number = waiting_->next++;
  waiting_->calls.emplace(number, Held{call, std::move(reply)});
  // The weak pointer turns a callback that comes after the destructor into a no-op.
  auto answerIt = [waiting = std::weak_ptr<Waiting>(waiting_), number](std::optional<std::string> failure) {
    const auto calls = waiting.lock();
    if (!calls) return;
    const auto found = calls->calls.find(number);
    if (found == calls->calls.end()) return;
    // Taken out of the map before it is answered, so a reply that files or ends other calls cannot
    // disturb the entry in use.
    const Held answered = std::move(found->second);
    calls->calls.erase(found);
    if (failure)
      answered.call->fail(kWriteFailed, "the change could not be written: " + *failure);
    else
      answered.reply(answered.call);
  };
  // Comes last: the entry must already be in the map should the store run the callback at once.
  api_.afterStoredChanges(mark, std::move(answerIt));
}

}  // namespace agent
