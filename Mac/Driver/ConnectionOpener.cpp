#include "Mac/Driver/ConnectionOpener.h"

namespace driverclient {

ConnectionOpener::ConnectionOpener(runloop::RunLoop& loop, std::shared_ptr<EventService> service, Done done)
    : loop_(loop), service_(std::move(service)), done_(std::move(done)) {}

ConnectionOpener::~ConnectionOpener() { cancel(); }

void ConnectionOpener::start() {
  if (!service_ || attempts_ > 0) return;
  attempt();
}

void ConnectionOpener::cancel() {
  if (timer_) timer_->cancel();
  timer_.reset();
  done_ = nullptr;
}

void ConnectionOpener::attempt() {
  ++attempts_;
  if (auto connection = service_->open()) {
    if (auto done = std::move(done_)) done(std::move(connection));
    return;
  }
  const bool last = attempts_ >= kMaxAttempts;
  timer_ = loop_.addTimer(kRetryDelay, [this, last] {
    timer_.reset();
    if (!last) {
      attempt();
    } else if (auto done = std::move(done_)) {
      done(nullptr);
    }
  });
}

}  // namespace driverclient
