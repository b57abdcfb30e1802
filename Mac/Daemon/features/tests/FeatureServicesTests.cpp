// The feature implementations' services before the application installs its own: the user
// counts as present without an X display, and will-sleep reaches each observer until its
// token is released.

#include <gtest/gtest.h>

#include <cstdlib>

#include "Mac/Daemon/features/QBFeatureServices.h"

namespace {

TEST(FeatureServicesDefaults, UserCountsAsPresentWithoutADisplay) {
  ::setenv("DISPLAY", ":4711", 1);  // no server there
  QBFeatureServices::install(nullptr);
  EXPECT_EQ(QBFeatureServices::shared().secondsIdle(), 0);
  EXPECT_FALSE(QBFeatureServices::shared().postNotice(QBFeatureNotice{}));
}

TEST(FeatureServicesDefaults, WillSleepReachesObserversUntilReleased) {
  int first = 0, second = 0;
  auto firstToken = QBFeatureServices::observeWillSleep([&] { ++first; });
  auto secondToken = QBFeatureServices::observeWillSleep([&] { ++second; });
  QBFeatureServices::postWillSleep();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  firstToken.reset();
  QBFeatureServices::postWillSleep();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
}

}  // namespace
