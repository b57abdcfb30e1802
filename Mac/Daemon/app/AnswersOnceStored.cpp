#include "Mac/Daemon/app/AnswersOnceStored.h"

#include <utility>

#include "Mac/Daemon/app/QBDaemonAPI.h"

namespace agent {

AnswersOnceStored::~AnswersOnceStored() {
  // Their changes are made; the store writes them as it ends.
  auto calls = std::move(waiting_->calls);
  for (auto& [number, call] : calls) call->reply();
}

void AnswersOnceStored::answer(const BoundedCallRef& call) {
  call->answerLater();
  const std::uint64_t number = waiting_->next++;
  waiting_->calls.emplace(number, call);
  api_.afterStoredChanges([waiting = std::weak_ptr<Waiting>(waiting_), number] {
    const auto calls = waiting.lock();
    if (!calls) return;
    const auto found = calls->calls.find(number);
    if (found == calls->calls.end()) return;
    const BoundedCallRef answered = std::move(found->second);
    calls->calls.erase(found);
    answered->reply();
  });
}

}  // namespace agent
