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
  explicit AgentTravexStatusItem(QBUITravexStatusItem::Environment environment);
  ~AgentTravexStatusItem();
  AgentTravexStatusItem(const AgentTravexStatusItem&) = delete;
  AgentTravexStatusItem& operator=(const AgentTravexStatusItem&) = delete;

  QBUITravexStatusItem& item() { return item_; }

 private:
  QBUITravexStatusItem item_;
  DeviceNotificationCenter::ObserverId updates_ = 0;
  DeviceNotificationCenter::ObserverId removals_ = 0;
};

}  // namespace agent
