#pragma once
// The pages a device's More Settings page brings into the sheet, first in its list: the
// device's page alone when it says it has no Bluetooth, else the device's page and the
// Bluetooth page below it.

#include <memory>
#include <vector>

#include "Mac/PreferencePane/MoreSettings/MoreSettingsControllerProtocol.h"

namespace prefpane {

std::vector<std::shared_ptr<MoreSettingsControllerProtocol>> moreSettingsDevicePages(
    std::shared_ptr<MoreSettingsControllerProtocol> devicePage);

}  // namespace prefpane
