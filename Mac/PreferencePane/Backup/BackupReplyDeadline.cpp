/*
 * Keeps one timer on the window's loop: while timer_ is set a wait is open, and whichever of
 * expiry, settle() or cancel() clears it first closes that wait.
 */
#include "Mac/PreferencePane/Backup/BackupReplyDeadline.h"

#include <algorithm>
#include <chrono>

#include "Mac/PreferencePane/Account/QBSSO.h"

namespace prefpane {

void BackupReplyDeadline::arm(std::function<void()> expired) {
  cancel();
  QBSSO* controller = pages_.sso();
  const double seconds = controller ? controller->dynamicTimeoutValue() : QBSSO::kDefaultTimeoutSeconds;
  const auto delay =
      std::chrono::duration_cast<runloop::Duration>(std::chrono::duration<double>(std::max(0.0, seconds)));
  timer_ = pages_.loop().addTimer(delay, [this, expired = std::move(expired)] {
    // Copied to the stack first, since resetting the timer may destroy this closure and the block
    // it captured.
    const std::function<void()> block = expired;
    timer_.reset();
    if (block) block();
  });
}

bool BackupReplyDeadline::settle() {
  if (!timer_) return false;
  cancel();
  return true;
}

void BackupReplyDeadline::cancel() {
  if (!timer_) return;
  timer_->cancel();
  timer_.reset();
}

}  // namespace prefpane
