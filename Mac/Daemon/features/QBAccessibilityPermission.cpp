/*
 * Tests write access to one device path and queues callbacks until that access appears.
 * Registering a callback starts a repeating timer on the run loop; its recheck and the public
 * check both end in the grant handler, which empties the queue. The request for a device unit runs
 * apart from that queue and neither reads nor sets the blocked flag.
 */
#include "Mac/Daemon/features/QBAccessibilityPermission.h"

#include <unistd.h>

#include <algorithm>

#include "Mac/Common/OtherAdditions/Trace.h"

namespace {
constexpr const char* kTag = "QBAccessibilityPermission";
}

QBAccessibilityPermission::QBAccessibilityPermission(runloop::RunLoop& loop, std::string uinputPath, bool postsToLog)
    : loop_(loop), path_(std::move(uinputPath)), postsToLog_(postsToLog) {}

QBAccessibilityPermission::~QBAccessibilityPermission() {
  // The timer's callback captures this object, so it must not outlive it.
  if (timer_) timer_->cancel();
}

bool QBAccessibilityPermission::isAccessibilityApproved() const {
  return postsToLog_ || ::access(path_.c_str(), W_OK) == 0;
}

void QBAccessibilityPermission::registerForAccessibilityResponse(std::function<void()> granted) {
  accessibilityBlocked_ = true;
  if (!granted) return;
  waiters_.push_back(std::move(granted));
  // One timer serves every waiter; a second registration only joins the queue.
  if (timer_ && timer_->active()) return;
  timer_ = loop_.addTimer(kRecheckInterval, [this] { recheck(); }, kRecheckInterval);
  corv::trace(kTag, 2, "Started Accessibility timer");
}

void QBAccessibilityPermission::recheck() {
  if (!isAccessibilityApproved()) return;
  // The timer goes before the handlers run: a handler that registers again then finds none active
  // and starts a fresh one.
  if (timer_) timer_->cancel();
  timer_.reset();
  handleAccessibilityGrant();
}

void QBAccessibilityPermission::accessibilityCheck() {
  if (isAccessibilityApproved()) handleAccessibilityGrant();
}

void QBAccessibilityPermission::handleAccessibilityGrant() {
  if (!accessibilityBlocked_) return;
  // Lowered before the handlers run, so a handler that registers again leaves it raised.
  accessibilityBlocked_ = false;
  corv::trace(kTag, 2, "access to %s granted: %zu waiting", path_.c_str(), waiters_.size());
  // A waiter may register again: it waits for the next grant.
  auto granted = std::move(waiters_);
  waiters_.clear();
  for (auto& handler : granted) handler();
}

void QBAccessibilityPermission::requestAccessibilityIfNeededForDeviceUnitId(std::uint32_t modelId,
                                                                           std::uint32_t unitId) {
  if (services_.requestShown && services_.requestShown(modelId, unitId).value_or(false)) return;
  if (isAccessibilityApproved()) return;
  const std::pair<std::uint32_t, std::uint32_t> device{modelId, unitId};
  // The in-memory list counts only when no recorder is set.
  if (!services_.recordRequestShown && std::find(told_.begin(), told_.end(), device) != told_.end()) return;
  if (services_.requestAccessibilityIfNeeded) services_.requestAccessibilityIfNeeded();
  if (services_.recordRequestShown)
    services_.recordRequestShown(modelId, unitId);
  else
    told_.push_back(device);
  corv::trace(kTag, 0,
              "device 0x%08x (unit 0x%08x) needs write access to %s to scroll for the user; add the user to the "
              "group that owns it",
              modelId, unitId, path_.c_str());
}
