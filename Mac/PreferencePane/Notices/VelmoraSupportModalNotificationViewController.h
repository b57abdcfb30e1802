#pragma once
// The notice that the successor product serves a device: CONFIGURE NOW (closed, 0) and,
// when the window lists fewer than two devices, a button that adds a device instead
// (cancelled, 1). While it is up, the agent's report of a new device the successor
// product does not serve asks the delegate to add it.

#include "Mac/PreferencePane/Sheets/GenericModalNotificationViewController.h"
#include "Platform/plist/Value.h"

namespace prefpane {

class PaneResources;

class VelmoraSupportModalNotificationViewControllerDelegate {
 public:
  virtual ~VelmoraSupportModalNotificationViewControllerDelegate() = default;
  virtual void addNewDevice() = 0;
};

class VelmoraSupportModalNotificationViewController final : public GenericModalNotificationViewController {
 public:
  // `resources`: the window's texts, which outlive the notice.
  explicit VelmoraSupportModalNotificationViewController(const PaneResources& resources);
  const char* className() const override { return "VelmoraSupportModalNotificationViewController"; }
  static const char* nibName() { return "VelmoraSupportModalNotification"; }

  // YES gives the notice its second button, NO leaves it out (before it is shown).
  void setAddDeviceButton(bool add) { setHasCancelButton(add); }
  // Held weakly: the window outlives its notices.
  void setDelegate(VelmoraSupportModalNotificationViewControllerDelegate* delegate) { delegate_ = delegate; }
  // A device notification of the agent, forwarded while the notice is up.
  void dataFromDaemon(const plist::Dictionary& userInfo);

 private:
  VelmoraSupportModalNotificationViewControllerDelegate* delegate_ = nullptr;
};

}  // namespace prefpane
