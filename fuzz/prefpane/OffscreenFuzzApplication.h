#pragma once
// The offscreen Qt application the window's fuzz targets run their widgets in, made once
// per process, and the scope in which Qt's font and fontconfig caches (made on first use
// and kept for the process) are not counted as leaks.

#include <QApplication>

#include <cstdlib>

#if __has_include(<sanitizer/lsan_interface.h>)
#include <sanitizer/lsan_interface.h>
#define CORV_LSAN_DISABLED_SCOPE __lsan::ScopedDisabler fontCaches
#else
#define CORV_LSAN_DISABLED_SCOPE
#endif

namespace prefpane::fuzzing {

// `name` must live for the process (a string literal).
inline QApplication& offscreenApplication(char* name) {
  static int argc = 1;
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return new QApplication(argc, argv);
  }();
  return *app;
}

}  // namespace prefpane::fuzzing
