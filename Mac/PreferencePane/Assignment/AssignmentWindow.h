#pragma once
// What the assignment room asks of the window that shows its panels: the window's devices
// (found by product id, the active one set), the page of a device shown, adding a device and
// the linked pair's guided presentation; the window's loop, notice queue, distributed
// notifications, general settings' root and what opens its links; the page it shows now (AssignmentPage) and
// whether that page edits the linked pair's Fn settings; and whether the window is still up.
// The Fn-key chooser, the popups and, through their hosts, the option editors ask it; the
// pages hand it in (their PageShell extends it), and the shell implements it.
//
// May call: nothing (an interface; the types it names are declared only).

#include <cstdint>
#include <filesystem>
#include <memory>

namespace corv::ui {
class SystemLinks;
}
namespace ipc {
class NotificationCenter;
}
namespace runloop {
class RunLoop;
}

namespace prefpane {

class AssignmentPage;
class ModalNotificationQueue;
struct PrefDeviceModel;

class AssignmentWindow {
 public:
  using DeviceRef = std::shared_ptr<PrefDeviceModel>;

  virtual DeviceRef findDeviceByPid(std::uint32_t pid) const = 0;
  virtual void setActiveDevice(const DeviceRef& device) = 0;  // null: none is active
  virtual void changeViewController(std::uint32_t pid) = 0;
  virtual void addDeviceAction() = 0;
  virtual void openColvetOnboarding() = 0;

  // The window's loop (null: none) and its notice queue.
  virtual runloop::RunLoop* loop() const = 0;
  virtual ModalNotificationQueue& modalQueue() = 0;
  // The user's distributed notifications (null: none) and the general settings' root.
  virtual ipc::NotificationCenter* notificationCenter() const = 0;
  virtual const std::filesystem::path& generalSettingsRoot() const = 0;
  // What opens the web and mail links and the resource pages the window shows.
  virtual const corv::ui::SystemLinks& systemLinks() const = 0;

  // The device page shown now (null: none), and whether it edits the linked pair's Fn
  // settings group.
  virtual AssignmentPage* currentAssignmentPage() const = 0;
  virtual bool isInColvetEditingMode() const = 0;

  // True while the window is up; false, or gone, once it has begun to go: from then on the
  // room asks it nothing (AssignmentWindowHandle).
  virtual std::weak_ptr<const bool> liveness() const = 0;

 protected:
  ~AssignmentWindow() = default;
};

}  // namespace prefpane
