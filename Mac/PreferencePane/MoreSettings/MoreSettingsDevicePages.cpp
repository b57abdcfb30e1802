#include "Mac/PreferencePane/MoreSettings/MoreSettingsDevicePages.h"

#include "Mac/PreferencePane/MoreSettings/MoreSettingsLeastPages.h"

namespace prefpane {

std::vector<std::shared_ptr<MoreSettingsControllerProtocol>> moreSettingsDevicePages(
    std::shared_ptr<MoreSettingsControllerProtocol> devicePage) {
  if (!devicePage) return {};
  if (devicePage->isBluetoothSupported().value_or(true))
    return {std::move(devicePage), std::make_shared<MoreSettingsBluetoothPage>()};
  return {std::move(devicePage)};
}

}  // namespace prefpane
