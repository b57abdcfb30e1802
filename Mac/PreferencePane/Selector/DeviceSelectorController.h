#pragma once
// The device selector page (pseudo product id 1): every listed device as a tile of a grid
// in a scroll area, the grid following the window's device list. Hovering a tile makes its
// device the window's active device after 0.25 s; clicking its picture opens its page.
//
// May call: the window that shows it, through its PageShell (the device list, the active
// device, page switching), the page bases, the assignment pictures and the helpers. Main
// thread.

#include <QPointer>
#include <QScrollArea>

#include <chrono>

#include "Mac/PreferencePane/Pages/DeviceViewController.h"
#include "Mac/PreferencePane/Selector/DeviceSelectorCollectionView.h"
#include "Mac/PreferencePane/Selector/DeviceSelectorDelegate.h"
#include "Platform/runloop/RunLoop.h"

namespace prefpane {

class DeviceSelectorController final : public DeviceViewController, public DeviceSelectorDelegate {
 public:
  static constexpr std::chrono::milliseconds kShowActiveDeviceDelay{250};

  using DeviceViewController::DeviceViewController;
  ~DeviceSelectorController() override;

  QScrollArea* deviceCollectionScrollView() const { return scrollView_; }
  DeviceSelectorCollectionView* deviceCollectionView() const { return grid_; }

  void refreshSettings() override;
  // Back on screen: the grid's scroller follows the devices listed now (some may have come
  // or gone while another page was shown).
  void viewDidSlideOnScreen() override;
  void deviceAdded(const PrefDeviceModel& device) override;
  void deviceRemoved(const PrefDeviceModel& device) override;
  void deviceChanged(const PrefDeviceModel* device) override;
  void resizeDeviceSelector(bool relayout);
  void updateDeviceSelectorImageForModel(const PrefDeviceModel& device);

  // The tiles' delegate.
  void showDeviceStatus(const std::shared_ptr<PrefDeviceModel>& device) override;
  void configureDevice(const std::shared_ptr<PrefDeviceModel>& device) override;
  void onShowDeviceStatusTimer();

 protected:
  QWidget* loadView() override;

 private:
  // The window's device list as the grid shows it.
  DeviceSelectorCollectionView::Devices listedDevices() const;
  // The grid follows the list (the same number of devices: nothing to do).
  void followDeviceList();

  QPointer<QScrollArea> scrollView_;
  QPointer<DeviceSelectorCollectionView> grid_;
  bool showActiveDeviceTimerPending() const { return showActiveDeviceTimer_ && showActiveDeviceTimer_->active(); }

  runloop::SourceRef showActiveDeviceTimer_;
  std::shared_ptr<PrefDeviceModel> hovered_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace prefpane
