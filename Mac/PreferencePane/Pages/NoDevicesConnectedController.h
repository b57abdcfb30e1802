#pragma once
// The page shown while no supported device is connected: it says so, in the regional
// brand's name, and offers the add-device sheet. It reads no settings and ignores the
// agent's notifications.

#include <QPointer>

#include "Mac/CorvUIControls/CorvaneRoundedButtonView.h"
#include "Mac/CorvUIControls/CorvaneTextFieldView.h"
#include "Mac/PreferencePane/Pages/DeviceViewController.h"

namespace prefpane {

class NoDevicesConnectedController final : public DeviceViewController {
 public:
  using DeviceViewController::DeviceViewController;

  CorvaneTextFieldView* instructions() const { return instructions_; }
  CorvaneRoundedButtonView* addDeviceButton() const { return addDeviceButton_; }
  void addDevices();

  void refreshSettings() override {}
  void dataFromDaemonViaVC(const plist::Dictionary&) override {}

 protected:
  QWidget* loadView() override;

 private:
  QPointer<CorvaneTextFieldView> instructions_;
  QPointer<CorvaneRoundedButtonView> addDeviceButton_;
};

}  // namespace prefpane
