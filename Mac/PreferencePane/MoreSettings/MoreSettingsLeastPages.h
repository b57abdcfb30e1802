#pragma once
// The least forms of the More Settings pages this window lists beside the device's own:
// each has its name in the sheet's list and a line saying what it will hold. The Bluetooth
// page stands in for the Bluetooth report page below a device's page.

#include "Mac/PreferencePane/MoreSettings/MoreSettingsTextPage.h"

namespace prefpane {

class MoreSettingsBluetoothPage final : public MoreSettingsTextPage {
 public:
  MoreSettingsBluetoothPage() : MoreSettingsTextPage("Bluetooth", "MoreSettingsBluetoothText") {}
};

class MoreSettingsBackups final : public MoreSettingsTextPage {
 public:
  MoreSettingsBackups() : MoreSettingsTextPage("Backups", "MoreSettingsBackupsText") {}
};

class MoreSettingsSoftwareViewController final : public MoreSettingsTextPage {
 public:
  MoreSettingsSoftwareViewController() : MoreSettingsTextPage("Software", "MoreSettingsSoftwareText") {}
};

class MoreSettingsAnalyticsViewController final : public MoreSettingsTextPage {
 public:
  MoreSettingsAnalyticsViewController() : MoreSettingsTextPage("Analytics", "MoreSettingsAnalyticsText") {}
};

}  // namespace prefpane
