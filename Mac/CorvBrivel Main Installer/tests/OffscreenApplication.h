/*
 * Creates the QApplication on the first call and returns that same one afterwards; it is not
 * deleted, so it lasts until the process ends.
 */
#pragma once
// One offscreen QApplication per test process.

#include <QApplication>
#include <cstdlib>

namespace setup::testing {

inline QApplication& offscreenApplication() {
  // QApplication keeps references to argc and argv, so they must live as long as it does.
  static int argc = 1;
  static char name[] = "corv_installer_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return new QApplication(argc, argv);
  }();
  return *app;
}

}  // namespace setup::testing
