#pragma once
// A notification center confined to this process, for unit tests: posts reach this
// center's observers (on their loops) and are kept for inspection.

#include <mutex>
#include <vector>

#include "Platform/ipc/NotificationCenter.h"
#include "Platform/ipc/ObserverRegistry.h"

namespace ipc {

class InProcessNotificationCenter final : public NotificationCenter {
 public:
  void post(const std::string& name, const std::string& object, const plist::Dictionary& userInfo) override;
  using NotificationCenter::post;
  ObserverId addObserver(const std::string& name, runloop::RunLoop& loop, Handler handler) override;
  void removeObserver(ObserverId id) override;

  // Everything posted so far, in order.
  std::vector<Notification> posted() const;
  void clearPosted();

 private:
  ObserverRegistry observers_;
  mutable std::mutex mutex_;
  std::vector<Notification> posted_;
};

}  // namespace ipc
