#pragma once
// What the on-screen display dispatcher needs of the notice centre: a notice queued even
// while notices are held back, and a queued notice taken back.

#include "Mac/Daemon/notices/YMNotification.h"

namespace agent {

class OnScreenNotices {
 public:
  virtual ~OnScreenNotices() = default;
  // Queues the notice even while notices are held back, replacing a queued one of the same
  // kind and identifier.
  virtual void postNotificationBypassSuspension(const YMNotification& notice) = 0;
  virtual void removeIdenticalNotification(const YMNotification& notice) = 0;
};

}  // namespace agent
