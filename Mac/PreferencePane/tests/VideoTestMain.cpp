// Entry point of the movie players' tests: widgets offscreen, Qt Multimedia on its ffmpeg
// back end (the one that plays H.264 here).

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
// Qt 6.4's video window keeps the backing store it paints frames into (and the offscreen
// platform's buffers behind it) after it is gone: Qt's leak, not this suite's.
extern "C" const char* __lsan_default_suppressions() { return "leak:QVideoWindow\nleak:libqoffscreen.so\n"; }
#endif

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::setenv("QT_MEDIA_BACKEND", "ffmpeg", 1);
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
