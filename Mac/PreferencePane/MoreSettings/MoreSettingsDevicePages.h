#pragma once
// The page a device's More Settings page brings into the sheet, first in its list: the
// device's page alone when it says it has no Bluetooth, else a scrolling page under the
// device page's name that stacks the device's page above the Bluetooth report page.

#include <memory>

#include "Mac/PreferencePane/MoreSettings/BluetoothReportViewController.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsControllerProtocol.h"

namespace prefpane {

std::shared_ptr<MoreSettingsControllerProtocol> moreSettingsDevicePage(
    std::shared_ptr<MoreSettingsControllerProtocol> devicePage, BluetoothReportViewController::Context bluetooth,
    const PaneResources& resources);

}  // namespace prefpane
