// Linked into every test program: once its tests have run, it joins the threads that ended
// on their own (Platform/runloop/SelfEndedThreads.h), before the libraries they used clean
// up at exit; one that never finishes fails the run.

#include <gtest/gtest.h>

#include "Platform/runloop/SelfEndedThreads.h"
#include "testing/Patience.h"

namespace {

class JoinSelfEndedThreads : public ::testing::Environment {
 public:
  void TearDown() override {
    const size_t letGo = runloop::self_ended_threads::joinAll(corv::testing::patience());
    EXPECT_EQ(letGo, 0u) << "threads that ended on their own were still running after the tests";
  }
};

[[maybe_unused]] ::testing::Environment* const kJoin = ::testing::AddGlobalTestEnvironment(new JoinSelfEndedThreads);

}  // namespace
