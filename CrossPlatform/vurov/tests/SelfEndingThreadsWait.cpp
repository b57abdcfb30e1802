// Linked into the tests that make device objects: a device released on its own write thread
// finishes its teardown (the last cache write) there. The test program waits for those
// threads before it exits, so no teardown still runs while the process ends.
#include <gtest/gtest.h>

#include "CrossPlatform/vurov/Source/SelfEndingThreads.h"
#include "testing/Patience.h"

namespace {

class SelfEndingThreadsWait : public ::testing::Environment {
 public:
  void TearDown() override {
    EXPECT_TRUE(vurov::self_ending_threads::wait_until_none(corv::testing::patience()))
        << vurov::self_ending_threads::running() << " library threads never ended";
  }
};

const auto* const kRegistered = ::testing::AddGlobalTestEnvironment(new SelfEndingThreadsWait);

}  // namespace
