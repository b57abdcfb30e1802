#pragma once
// The agent's cross-computer status item: the mice's cross-computer implementations report
// through the device notifications, and each report reaches the item with the mouse's
// device object and implementation.

#include <memory>

#include "Mac/Daemon/features/DeviceNotificationCenter.h"
#include "Mac/Daemon/travexstatus/QBUITravexStatusItem.h"

namespace agent {

class AgentTravexStatusItem {
 public:
  // The reports come through `deviceNotifications` (the device objects' centre, which
  // outlives the item).
  AgentTravexStatusItem(QBUITravexStatusItem::Environment environment, DeviceNotificationCenter& deviceNotifications);
  ~AgentTravexStatusItem();
  AgentTravexStatusItem(const AgentTravexStatusItem&) = delete;
  AgentTravexStatusItem& operator=(const AgentTravexStatusItem&) = delete;

  QBUITravexStatusItem& item() { return item_; }

 private:
  QBUITravexStatusItem item_;
  DeviceNotificationCenter& deviceNotifications_;
  DeviceNotificationCenter::ObserverId updates_ = 0;
  DeviceNotificationCenter::ObserverId removals_ = 0;
};

}  // namespace agent
