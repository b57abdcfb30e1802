#include "Mac/Daemon/features/pivex/WheelModeToggles.h"

#include <utility>

void WheelModeToggles::run(Toggle toggle) {
  queue_->waiting.push_back(std::move(toggle));
  if (!queue_->running) startNext(queue_);
}

void WheelModeToggles::startNext(const std::shared_ptr<Queue>& queue) {
  if (queue->waiting.empty()) {
    queue->running = false;
    return;
  }
  queue->running = true;
  Toggle toggle = std::move(queue->waiting.front());
  queue->waiting.pop_front();
  std::weak_ptr<Queue> weak = queue;
  auto ended = std::make_shared<bool>(false);
  toggle([weak, ended] {
    // A second call of the same end would start a toggle beside the next one's.
    if (*ended) return;
    *ended = true;
    if (auto live = weak.lock()) startNext(live);
  });
}
