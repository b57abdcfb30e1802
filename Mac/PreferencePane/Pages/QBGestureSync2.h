#pragma once
// The system's mouse settings the pages show: whether the desktop swaps the left and right
// buttons. The desktop's left-handed setting is read unless another source is installed
// (tests install a fixed one).

#include <memory>

class LeftHandedSetting;

namespace prefpane {

class QBGestureSync2 {
 public:
  // 1 when the desktop swaps the buttons, 0 when it does not or cannot tell.
  static int SettingSwapLeftRightButton();
  // Installs the source; null goes back to the desktop's.
  static void installSwapSetting(std::shared_ptr<LeftHandedSetting> setting);
};

}  // namespace prefpane
