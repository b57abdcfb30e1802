#pragma once
// The notice centre: a queue of notices that wait to be shown, at most one window per
// kind, replacement by kind and identifier, suspension, a wait for the user's desktop,
// and each window's closing after its notice's time.
//
// Posting, removing, suspending, resuming and flushing may be called from any thread;
// window work (passes, showing, the windows' reports, the display timers) runs on the
// main loop. One recursive lock guards the queue, the count and the on-screen table.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Mac/Daemon/notices/NoticeWindowController.h"
#include "Mac/Daemon/notices/OnScreenNotices.h"
#include "Platform/runloop/RunLoop.h"

namespace agent {

class YMNotificationCenter : public OnScreenNotices, private NoticeWindowReports {
 public:
  struct Environment {
    runloop::RunLoop* mainLoop = nullptr;
    NoticeWindows* windows = nullptr;
    // True once the user's desktop is seen to be up.
    std::function<bool()> desktopIsUp;
    bool debugEnabled = false;
    // Where the centre tells what it shows (none: nowhere).
    std::function<void(const std::string&)> log;
  };
  // Operations a notice's context may name under "selector": a table fixed in code, never
  // a lookup by name of anything else. Empty today.
  using ContextOperation = void (*)(const plist::Dictionary& context);
  static const std::map<std::string, ContextOperation>& contextOperations();

  explicit YMNotificationCenter(Environment environment);
  ~YMNotificationCenter() override;
  YMNotificationCenter(const YMNotificationCenter&) = delete;
  YMNotificationCenter& operator=(const YMNotificationCenter&) = delete;

  void postNotification(const YMNotification& notice) { postNotificationBypassSuspension(notice, false); }
  void postNotificationBypassSuspension(const YMNotification& notice, bool bypass);
  void postNotificationBypassSuspension(const YMNotification& notice) override {
    postNotificationBypassSuspension(notice, true);
  }
  void removeIdenticalNotification(const YMNotification& notice) override;

  void suspend();
  void resume();
  bool isSuspended() const;
  void suspendUntilDate(runloop::TimePoint date) { suspendUntilDateFlush(date, false); }
  void suspendUntilDateFlush(runloop::TimePoint date, bool flush);
  void flushNotifications();
  void flushSuspendedNotifications();

  // For tests and the agent's own checks.
  std::vector<YMNotification> pendingNotifications() const;
  std::vector<std::string> onScreenKinds() const;
  std::optional<YMNotification> onScreenNotification(const std::string& kind) const;
  std::uint32_t suspendCount() const;
  bool loggedIn() const;

 private:
  struct Entry {
    std::uint64_t id = 0;
    YMNotification notification;  // the one the window was opened with
    std::unique_ptr<NoticeWindowController> controller;
    runloop::SourceRef timerForShow, timerForClose;
  };
  using Entries = std::map<std::string, Entry>;

  void requestPass();
  void schedulingPass();
  void showNotification(const YMNotification& notice);
  void closeAttempt(const std::string& kind, std::uint64_t entryId);
  void startCloseTimer(Entry& entry, double seconds);
  void removeEntry(Entries::iterator it);
  void removeFromQueue(const YMNotification& notice);
  void dropQueuedLike(const YMNotification& notice);
  bool ignored(const YMNotification& notice) const;
  Entries::iterator entryOf(NoticeWindowController& window);

  void notificationDidShow(NoticeWindowController& window, const YMNotification& notice) override;
  void notificationDidClose(NoticeWindowController& window, const YMNotification& notice) override;
  void willCloseNotification(NoticeWindowController& window, const YMNotification& notice) override;
  void clickedNotification(NoticeWindowController& window, const YMNotification& notice) override;

  Environment environment_;
  mutable std::recursive_mutex lock_;
  bool loggedIn_ = false;
  std::optional<runloop::TimePoint> loggedInTimeout_;
  runloop::SourceRef loggedInTimer_;
  std::uint32_t suspendCount_ = 0;
  std::vector<YMNotification> pendingNotifications_;
  Entries onScreenNotifications_;
  std::uint64_t nextEntryId_ = 1;
  std::vector<runloop::SourceRef> suspensionTimers_;
  // Posts to the main loop hold this, so none runs after the centre has gone.
  std::shared_ptr<YMNotificationCenter*> self_;
};

}  // namespace agent
