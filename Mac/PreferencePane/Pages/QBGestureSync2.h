#pragma once
// The system's mouse settings the pages show: whether the desktop swaps the left and right
// buttons, as the window that shows a page reads it (PageShell).

namespace prefpane {

class PageShell;

class QBGestureSync2 {
 public:
  // 1 when the desktop of `window` swaps the buttons, 0 when it does not or cannot tell (also
  // for a page shown in no window).
  static int SettingSwapLeftRightButton(const PageShell* window);
};

}  // namespace prefpane
