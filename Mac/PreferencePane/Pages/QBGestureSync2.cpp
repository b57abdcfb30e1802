/*
 * Turns the window's yes or no into 1 or 0, a null window giving 0.
 */
#include "Mac/PreferencePane/Pages/QBGestureSync2.h"

#include "Mac/PreferencePane/Pages/PageShell.h"

namespace prefpane {

int QBGestureSync2::SettingSwapLeftRightButton(const PageShell* window) {
  return window && window->desktopSwapsMouseButtons() ? 1 : 0;
}

}  // namespace prefpane
