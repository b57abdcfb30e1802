/*
 * Queues notices and turns them into windows, one per kind, through passes on the main loop.
 * Posting stores the notice and requests a pass; the pass waits for the desktop, drops expired
 * notices and hands the others to showNotification, which opens a window, updates one in place or
 * leaves the notice queued. The window reports back: once shown it gets a close timer, and once
 * closed its entry is removed and another pass runs. The lock has to be recursive, since these
 * steps call one another while holding it.
 */
#include "Mac/Daemon/notices/YMNotificationCenter.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace agent {

namespace {

using namespace std::chrono_literals;

constexpr runloop::Duration kDesktopLookInterval = 10s;
constexpr runloop::Duration kDesktopWaitLimit = 60s;
constexpr double kCloseAfterPointerLeft = 1.0;  // seconds

runloop::Duration seconds(double value) {
  if (!(value > 0)) return runloop::Duration::zero();  // NaN and negatives too
  // The cap keeps the cast from overflowing: with a nanosecond tick 1e9 seconds is 1e18, which
  // still fits 64 bits, while an infinite value would not.
  return std::chrono::duration_cast<runloop::Duration>(std::chrono::duration<double>(std::min(value, 1e9)));
}

// The notice must have an identifier, as it is dereferenced unchecked; dropQueuedLike tests for
// that first. A queued notice without one never matches.
bool sameKindAndIdentifier(const YMNotification& queued, const YMNotification& notice) {
  return queued.identifier && queued.kind == notice.kind && *queued.identifier == *notice.identifier;
}

// Resetting the reference too lets this be called on a timer that was never set or is already
// cancelled.
void cancel(runloop::SourceRef& timer) {
  if (timer) timer->cancel();
  timer.reset();
}

}  // namespace

const std::map<std::string, YMNotificationCenter::ContextOperation>& YMNotificationCenter::contextOperations() {
  static const std::map<std::string, ContextOperation> operations;
  return operations;
}

YMNotificationCenter::YMNotificationCenter(Environment environment)
    : environment_(std::move(environment)), self_(std::make_shared<YMNotificationCenter*>(this)) {}

YMNotificationCenter::~YMNotificationCenter() {
  std::lock_guard guard(lock_);
  // Releasing self_ leaves posted tasks with an expired weak reference, so one that runs later
  // returns at once. The display timers capture this directly and are cancelled one by one
  // instead.
  self_.reset();
  cancel(loggedInTimer_);
  for (runloop::SourceRef& timer : suspensionTimers_) cancel(timer);
  for (auto& [kind, entry] : onScreenNotifications_) {
    cancel(entry.timerForShow);
    cancel(entry.timerForClose);
  }
  onScreenNotifications_.clear();
}

bool YMNotificationCenter::ignored(const YMNotification& notice) const {
  return notice.kind == kNoticeKindDebug && !environment_.debugEnabled;
}

// An identifier of "" is compared literally here, whereas against a shown notice it matches any.
void YMNotificationCenter::dropQueuedLike(const YMNotification& notice) {
  if (!notice.identifier) return;
  std::erase_if(pendingNotifications_,
                [&](const YMNotification& queued) { return sameKindAndIdentifier(queued, notice); });
}

// Compares every field, so the caller has to pass the notice exactly as it was queued. Of several
// equal ones only the first goes.
void YMNotificationCenter::removeFromQueue(const YMNotification& notice) {
  auto it = std::find(pendingNotifications_.begin(), pendingNotifications_.end(), notice);
  if (it != pendingNotifications_.end()) pendingNotifications_.erase(it);
}

// A notice that replaces a queued one is appended at the back and does not inherit the earlier
// one's place. No window is touched here, which is what lets other threads post.
void YMNotificationCenter::postNotificationBypassSuspension(const YMNotification& notice, bool bypass) {
  if (ignored(notice)) return;
  {
    std::lock_guard guard(lock_);
    dropQueuedLike(notice);
    pendingNotifications_.push_back(notice);
    if (!bypass && suspendCount_ > 0) pendingNotifications_.back().suspended = true;
  }
  requestPass();
}

void YMNotificationCenter::removeIdenticalNotification(const YMNotification& notice) {
  if (ignored(notice)) return;
  {
    std::lock_guard guard(lock_);
    dropQueuedLike(notice);
  }
  // The queue is cleaned on the calling thread, but windows belong to the main loop. What is on
  // screen may have changed by the time this runs, so kind and identifier are compared here and
  // not before posting.
  environment_.mainLoop->perform([weak = std::weak_ptr(self_), notice] {
    auto self = weak.lock();
    if (!self) return;
    YMNotificationCenter& center = **self;
    std::lock_guard guard(center.lock_);
    auto it = center.onScreenNotifications_.find(notice.kind);
    if (it == center.onScreenNotifications_.end() || !notice.identifier) return;
    const std::optional<std::string>& shown = it->second.notification.identifier;
    if (!notice.identifier->empty() && !(shown && *shown == *notice.identifier)) return;
    it->second.controller->tryClose();
    center.removeEntry(it);
    center.removeFromQueue(notice);
  });
}

void YMNotificationCenter::requestPass() {
  environment_.mainLoop->perform([weak = std::weak_ptr(self_)] {
    if (auto self = weak.lock()) (*self)->schedulingPass();
  });
}

// The wait for the desktop starts with the first pass that finds a notice queued. If the desktop
// is not seen at 0, 10 and so on up to 50 seconds, the pass at 60 finds the deadline no longer
// ahead and goes on as if it were up. loggedIn_ then stays true, so the wait happens once.
void YMNotificationCenter::schedulingPass() {
  std::lock_guard guard(lock_);
  runloop::RunLoop& loop = *environment_.mainLoop;
  if (!loggedIn_) {
    if (pendingNotifications_.empty()) return;
    if (environment_.desktopIsUp && environment_.desktopIsUp()) {
      loggedIn_ = true;
    } else {
      if (!loggedInTimeout_) loggedInTimeout_ = loop.now() + kDesktopWaitLimit;
      if (*loggedInTimeout_ > loop.now()) {
        if (!loggedInTimer_ || !loggedInTimer_->active())
          loggedInTimer_ = loop.addTimer(kDesktopLookInterval, [this] { schedulingPass(); });
        return;
      }
      loggedInTimeout_.reset();
      loggedIn_ = true;
    }
    cancel(loggedInTimer_);
  }
  if (pendingNotifications_.empty()) return;
  const runloop::TimePoint now = loop.now();
  // showNotification erases from the queue, so the loop walks a copy.
  const std::vector<YMNotification> snapshot = pendingNotifications_;
  for (const YMNotification& notice : snapshot) {
    if (notice.suspended) continue;
    // A timeout equal to now is still in time. Notices marked suspended were skipped above and do
    // not expire here.
    if (notice.timeout && *notice.timeout < now) {
      removeFromQueue(notice);
      continue;
    }
    showNotification(notice);
  }
}

// Decides by what the notice's kind already shows. With "a" on screen, a notice "b" or one without
// an identifier stays queued, while "a" or "" takes over. A window still waiting out its delay has
// an entry too and holds its kind in the same way.
void YMNotificationCenter::showNotification(const YMNotification& original) {
  // The copy may get its delay changed; original stays as queued, which removeFromQueue needs to
  // find it.
  YMNotification notice = original;
  auto it = onScreenNotifications_.find(notice.kind);
  if (it != onScreenNotifications_.end()) {
    // One window per kind: a notice without an identifier, or of another one, waits.
    if (!notice.identifier) return;
    Entry& entry = it->second;
    const std::optional<std::string>& shown = entry.notification.identifier;
    if (!notice.identifier->empty() && !(shown && *shown == *notice.identifier)) return;
    notice.delay = 0;
    cancel(entry.timerForShow);
    cancel(entry.timerForClose);
    std::optional<std::filesystem::path> image;
    // Only the square kind is updated in place, and only when its picture is found. Otherwise the
    // old window goes and a new one is opened below.
    if (notice.kind == kNoticeKindSquare) image = environment_.windows->loadImageFromResource(notice);
    if (image) {
      entry.controller->setNotification(notice);
      entry.controller->setNewImage(*image);
      startCloseTimer(entry, notice.delay + notice.duration);
      removeFromQueue(original);
      return;
    }
    entry.controller->close();
    // The references entry and shown point into the erased element and must not be used after
    // this.
    removeEntry(it);
  }
  if (environment_.log) environment_.log("notice window for " + notice.kind + " \"" + notice.title + "\"");
  Entry entry;
  entry.id = nextEntryId_++;
  entry.notification = notice;
  entry.controller = environment_.windows->controllerWithNotification(notice, *this);
  // The entry is in the table before the window is shown, because entryOf matches the window's
  // reports against the table.
  Entry& stored = onScreenNotifications_[notice.kind] = std::move(entry);
  removeFromQueue(original);
  if (notice.delay != 0) {  // NaN counts as a delay
    stored.timerForShow =
        environment_.mainLoop->addTimer(seconds(notice.delay), [this, kind = notice.kind, id = stored.id] {
          std::lock_guard guard(lock_);
          auto found = onScreenNotifications_.find(kind);
          if (found != onScreenNotifications_.end() && found->second.id == id) found->second.controller->show();
        });
  } else {
    stored.controller->show();
  }
}

void YMNotificationCenter::startCloseTimer(Entry& entry, double after) {
  cancel(entry.timerForClose);
  entry.timerForClose = environment_.mainLoop->addTimer(
      seconds(after), [this, kind = entry.notification.kind, id = entry.id] { closeAttempt(kind, id); });
}

// A newer window may have taken the kind since the timer was set, and the id tells them apart: if
// entry 7 was replaced by 8, a late timer for 7 does nothing. When tryClose refuses, the entry
// stays, and willCloseNotification can start a new timer for it.
void YMNotificationCenter::closeAttempt(const std::string& kind, std::uint64_t entryId) {
  std::lock_guard guard(lock_);
  auto it = onScreenNotifications_.find(kind);
  if (it == onScreenNotifications_.end() || it->second.id != entryId) return;
  cancel(it->second.timerForClose);
  if (it->second.controller->tryClose()) schedulingPass();
}

void YMNotificationCenter::removeEntry(Entries::iterator it) {
  cancel(it->second.timerForShow);
  cancel(it->second.timerForClose);
  // The controller goes with its entry; keep it until the table is consistent again.
  std::unique_ptr<NoticeWindowController> controller = std::move(it->second.controller);
  onScreenNotifications_.erase(it);
}

// A report from a window that has already left the table finds no entry, and the callers then
// ignore it.
YMNotificationCenter::Entries::iterator YMNotificationCenter::entryOf(NoticeWindowController& window) {
  return std::find_if(onScreenNotifications_.begin(), onScreenNotifications_.end(),
                      [&](const auto& item) { return item.second.controller.get() == &window; });
}

// The display time counts from the end of the show animation. The mute kind gets no timer here, so
// it stays up until it is removed or replaced.
void YMNotificationCenter::notificationDidShow(NoticeWindowController& window, const YMNotification& notice) {
  std::lock_guard guard(lock_);
  auto it = entryOf(window);
  if (it == onScreenNotifications_.end() || notice.kind == kNoticeKindMute) return;
  startCloseTimer(it->second, notice.duration);
}

void YMNotificationCenter::willCloseNotification(NoticeWindowController& window, const YMNotification&) {
  std::lock_guard guard(lock_);
  auto it = entryOf(window);
  if (it == onScreenNotifications_.end()) return;
  startCloseTimer(it->second, kCloseAfterPointerLeft);
}

void YMNotificationCenter::notificationDidClose(NoticeWindowController& window, const YMNotification&) {
  std::lock_guard guard(lock_);
  auto it = entryOf(window);
  if (it == onScreenNotifications_.end()) return;
  // The report comes from inside the controller: it is destroyed once the call is over.
  environment_.mainLoop->perform([controller = std::shared_ptr<NoticeWindowController>(
                                      std::move(it->second.controller))] {});
  // The controller has been moved out above, so this only cancels the timers and erases the entry.
  // The kind must be free before the pass, or a waiting notice could not take it.
  removeEntry(it);
  schedulingPass();
}

// A selector that is empty or not in the table is ignored; an operation found there would run with
// the lock held. The entry goes right here, without waiting for notificationDidClose.
void YMNotificationCenter::clickedNotification(NoticeWindowController& window, const YMNotification& notice) {
  std::lock_guard guard(lock_);
  auto it = entryOf(window);
  if (it == onScreenNotifications_.end()) return;
  cancel(it->second.timerForClose);
  if (notice.context) {
    const std::string selector = notice.context->getString("selector");
    const auto& operations = contextOperations();
    if (auto op = operations.find(selector); !selector.empty() && op != operations.end()) op->second(*notice.context);
  }
  it->second.controller->close();
  environment_.mainLoop->perform([controller = std::shared_ptr<NoticeWindowController>(
                                      std::move(it->second.controller))] {});
  removeEntry(it);
}

void YMNotificationCenter::suspend() {
  std::lock_guard guard(lock_);
  ++suspendCount_;
}

// Suspensions nest: after two calls of suspend the first resume leaves the count at 1 and requests
// no pass. One resume too many leaves it at 0 instead of wrapping round.
void YMNotificationCenter::resume() {
  bool pass = false;
  {
    std::lock_guard guard(lock_);
    if (suspendCount_ > 0) --suspendCount_;
    pass = suspendCount_ == 0;
  }
  if (pass) requestPass();
}

bool YMNotificationCenter::isSuspended() const {
  std::lock_guard guard(lock_);
  return suspendCount_ > 0;
}

// Counts as one suspension, which its own timer takes back. The timer runs on the calling thread's
// loop, or on the main loop if there is none, and the remaining time is measured on that same
// loop's clock. A date that is not ahead suspends nothing.
void YMNotificationCenter::suspendUntilDateFlush(runloop::TimePoint date, bool flush) {
  runloop::RunLoop* loop = runloop::RunLoop::current();
  if (!loop) loop = environment_.mainLoop;
  const runloop::TimePoint now = loop->now();
  if (date <= now) return;
  std::lock_guard guard(lock_);
  ++suspendCount_;
  // Spent timers are dropped on each call, which keeps the list from growing without end.
  std::erase_if(suspensionTimers_, [](const runloop::SourceRef& timer) { return !timer || !timer->active(); });
  suspensionTimers_.push_back(loop->addTimer(date - now, [weak = std::weak_ptr(self_), flush] {
    auto self = weak.lock();
    if (!self) return;
    // Flushing comes before resume, so that a pass requested by resume finds the queue already
    // flushed.
    if (flush) (*self)->flushSuspendedNotifications();
    (*self)->resume();
  }));
}

// With debugging on, the queue is kept and its notices are only restyled; their kind, and so their
// display slot, does not change.
void YMNotificationCenter::flushNotifications() {
  std::lock_guard guard(lock_);
  if (environment_.debugEnabled) {
    for (YMNotification& notice : pendingNotifications_) notice.setStyle(kNoticeKindDebug);
    return;
  }
  pendingNotifications_.clear();
}

void YMNotificationCenter::flushSuspendedNotifications() {
  std::lock_guard guard(lock_);
  if (environment_.debugEnabled) {
    for (YMNotification& notice : pendingNotifications_)
      if (notice.suspended) notice.setStyle(kNoticeKindDebug);
    return;
  }
  std::erase_if(pendingNotifications_, [](const YMNotification& notice) { return notice.suspended; });
}

std::vector<YMNotification> YMNotificationCenter::pendingNotifications() const {
  std::lock_guard guard(lock_);
  return pendingNotifications_;
}

std::vector<std::string> YMNotificationCenter::onScreenKinds() const {
  std::lock_guard guard(lock_);
  std::vector<std::string> kinds;
  for (const auto& [kind, entry] : onScreenNotifications_) kinds.push_back(kind);
  return kinds;
}

std::optional<YMNotification> YMNotificationCenter::onScreenNotification(const std::string& kind) const {
  std::lock_guard guard(lock_);
  auto it = onScreenNotifications_.find(kind);
  if (it == onScreenNotifications_.end()) return std::nullopt;
  return it->second.notification;
}

std::uint32_t YMNotificationCenter::suspendCount() const {
  std::lock_guard guard(lock_);
  return suspendCount_;
}

bool YMNotificationCenter::loggedIn() const {
  std::lock_guard guard(lock_);
  return loggedIn_;
}

}  // namespace agent
