#pragma once
// A backup page's own end to a wait for the account controller's reply: some requests
// are never answered (no active device, an operation this system does not offer), and a
// page must not keep its shade, spinner or disabled control for good. Armed, it runs its
// block after the window's account time-out ("sso.timeout", as the account controller
// reads it) unless the reply came first; whichever comes first is the one outcome.
//
// Main thread.

#include <functional>

#include "Mac/PreferencePane/Backup/BackupPages.h"
#include "Platform/runloop/RunLoop.h"

namespace prefpane {

class BackupReplyDeadline {
 public:
  // Waits on the loop and the account time-out of the window `pages` use.
  explicit BackupReplyDeadline(const BackupPages& pages) : pages_(pages) {}
  ~BackupReplyDeadline() { cancel(); }
  BackupReplyDeadline(const BackupReplyDeadline&) = delete;
  BackupReplyDeadline& operator=(const BackupReplyDeadline&) = delete;

  // Starts a wait (ending an earlier one unheard).
  void arm(std::function<void()> expired);
  // The reply has come: whether it is the wait's outcome (false once the time ran out or
  // when no wait was armed).
  bool settle();
  bool pending() const { return timer_ != nullptr; }
  void cancel();

 private:
  BackupPages pages_;
  runloop::SourceRef timer_;
};

}  // namespace prefpane
