#pragma once
// The window's palette: the dark theme its texts are drawn for (light text on the black the
// window paints), for every widget the window makes, its popups and sub-windows included.
// The pane makes it the application's palette once when it starts (every widget made from
// then on, and those shown); a page or control that wants another colour sets that role on
// its own widget.
//
// Main thread.

#include <QPalette>

namespace prefpane {

class WindowPalette {
 public:
  static QPalette palette();
};

}  // namespace prefpane
