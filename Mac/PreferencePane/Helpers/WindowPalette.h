#pragma once
// The window's palette: the dark theme its texts are drawn for (light text on the black the
// window paints), for every widget the window makes, its popups and sub-windows included.
// The pane sets it once on the application when it starts; a page or control that wants
// another colour sets that role on its own widget.
//
// Main thread.

#include <QPalette>

class QApplication;

namespace prefpane {

class WindowPalette {
 public:
  static QPalette palette();
  // Makes it the application's palette (every widget made from then on, and those shown).
  static void install(QApplication& application);
};

}  // namespace prefpane
