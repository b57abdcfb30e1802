#include "Mac/PreferencePane/Pages/QBGestureSync2.h"

#include "Platform/desktop/LeftHandedSetting.h"

namespace prefpane {

namespace {
std::shared_ptr<LeftHandedSetting>& installed() {
  static std::shared_ptr<LeftHandedSetting> setting;
  return setting;
}
}  // namespace

int QBGestureSync2::SettingSwapLeftRightButton() {
  std::shared_ptr<LeftHandedSetting>& setting = installed();
  if (!setting) setting = LeftHandedSetting::createDesktop();
  return setting && setting->leftHanded() ? 1 : 0;
}

void QBGestureSync2::installSwapSetting(std::shared_ptr<LeftHandedSetting> setting) {
  installed() = std::move(setting);
}

}  // namespace prefpane
