#pragma once
// The least form of the account backups page of the More Settings sheet: its name in the
// sheet's list and a line saying what it will hold.

#include "Mac/PreferencePane/MoreSettings/MoreSettingsTextPage.h"

namespace prefpane {

class MoreSettingsBackups final : public MoreSettingsTextPage {
 public:
  MoreSettingsBackups() : MoreSettingsTextPage("Backups", "MoreSettingsBackupsText") {}
};

}  // namespace prefpane
