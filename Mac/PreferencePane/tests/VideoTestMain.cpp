// Entry point of the movie players' tests: widgets offscreen, Qt Multimedia on its ffmpeg
// back end (the one that plays H.264 here).

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::setenv("QT_MEDIA_BACKEND", "ffmpeg", 1);
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
