/*
 * Validates a post, records it, then passes it to the observer registry. Recording comes before
 * delivery, so an observer that looks at posted() finds the notification it was called for. The
 * mutex guards only that record.
 */
#include "Platform/ipc/InProcessNotificationCenter.h"

#include "Platform/ipc/UserInfoCodec.h"

namespace ipc {

void InProcessNotificationCenter::post(const std::string& name, const std::string& object,
                                       const plist::Dictionary& userInfo) {
  // The same rules as on the bus, so a test cannot pass with a user info the bus refuses.
  UserInfoCodec::validateText(name, "the notification name");
  UserInfoCodec::validateText(object, "the notification object");
  UserInfoCodec::validate(userInfo);
  Notification notification{name, object, userInfo};
  {
    std::lock_guard lock(mutex_);
    posted_.push_back(notification);
  }
  // Delivered with the mutex released, so an observer can call posted() or clearPosted() without
  // deadlock.
  observers_.deliver(notification);
}

ObserverId InProcessNotificationCenter::addObserver(const std::string& name, runloop::RunLoop& loop,
                                                    Handler handler) {
  return observers_.add(name, loop, std::move(handler)).id;
}

void InProcessNotificationCenter::removeObserver(ObserverId id) { observers_.remove(id); }

std::vector<Notification> InProcessNotificationCenter::posted() const {
  std::lock_guard lock(mutex_);
  // The copy is made under the lock, so later posts don't change it.
  return posted_;
}

void InProcessNotificationCenter::clearPosted() {
  std::lock_guard lock(mutex_);
  posted_.clear();
}

}  // namespace ipc
