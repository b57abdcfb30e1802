/*
 * Chooses between returning the device's page itself and wrapping it in a stack with the Bluetooth
 * report; a null page gives null, not a stack with the report alone.
 */
#include "Mac/PreferencePane/MoreSettings/MoreSettingsDevicePages.h"

#include "Mac/PreferencePane/MoreSettings/ScrollStackViewController.h"

namespace prefpane {

std::shared_ptr<MoreSettingsControllerProtocol> moreSettingsDevicePage(
    std::shared_ptr<MoreSettingsControllerProtocol> devicePage, BluetoothReportViewController::Context bluetooth,
    const PaneResources& resources) {
  if (!devicePage) return nullptr;
  if (!devicePage->isBluetoothSupported().value_or(true)) return devicePage;
  // The name must be read before the next statement moves devicePage away.
  auto stack = std::make_shared<ScrollStackViewController>(devicePage->settingsItemName());
  stack->addViewController(std::move(devicePage));
  stack->addViewController(std::make_shared<BluetoothReportViewController>(std::move(bluetooth), resources));
  return stack;
}

}  // namespace prefpane
