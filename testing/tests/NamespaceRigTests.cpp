#include "testing/netns/NamespaceRig.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using corv::testing::NamespaceRig;
using corv::testing::RigProcess;

class NamespaceRigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string whyNot;
    rig = NamespaceRig::Create(1, whyNot);
    if (!rig) GTEST_SKIP() << "no network namespaces here: " << whyNot;
  }

  // A shell in the member that says it is up and then aborts (writing no core), watched
  // for signals; it has ended on return.
  std::unique_ptr<RigProcess> crashed() {
    auto process = rig->Start(1, {"/bin/sh", "-c", "ulimit -c 0; echo up; kill -ABRT $$"});
    if (!process) return nullptr;
    process->FailOnSignals("the crashing shell", [] { return std::string("its last words"); });
    EXPECT_TRUE(process->WaitForLine("up"));
    // Its output ends with it.
    EXPECT_FALSE(process->ReadLine());
    return process;
  }

  std::unique_ptr<NamespaceRig> rig;
};

// A watched process that ended by a signal (a crash) fails the running test as it finishes
// and as it goes, naming it and showing its log.
TEST_F(NamespaceRigTest, AWatchedProcessEndedByASignalFailsTheTest) {
  const struct {
    const char* name;
    std::function<void(std::unique_ptr<RigProcess>&)> find;
  } findings[] = {
      {"finishing", [](std::unique_ptr<RigProcess>& process) { process->Finish(); }},
      {"going", [](std::unique_ptr<RigProcess>& process) { process.reset(); }},
  };
  for (const auto& finding : findings) {
    SCOPED_TRACE(finding.name);
    EXPECT_NONFATAL_FAILURE(
        {
          auto process = crashed();
          ASSERT_TRUE(process);
          finding.find(process);
        },
        "the crashing shell (process");
    EXPECT_NONFATAL_FAILURE(
        {
          auto process = crashed();
          ASSERT_TRUE(process);
          finding.find(process);
        },
        "which the test did not send; the end of its log:\nits last words");
  }
}

// Ends that are no crash: the rig's own kill as a running process goes, and an exit of its
// own; an unwatched process's crash is its test's business.
TEST_F(NamespaceRigTest, AWatchedProcessThatExitsOrIsKilledByTheRigPasses) {
  // One that would run on after its input closed.
  auto killed = rig->Start(1, {"/bin/sh", "-c", "echo up; exec sleep infinity"});
  ASSERT_TRUE(killed);
  killed->FailOnSignals("sleep", {});
  ASSERT_TRUE(killed->WaitForLine("up"));
  killed.reset();

  auto exits = rig->Start(1, {"/bin/cat"});
  ASSERT_TRUE(exits);
  exits->FailOnSignals("cat", {});
  const int status = exits->Finish();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  auto unwatched = rig->Start(1, {"/bin/sh", "-c", "ulimit -c 0; kill -ABRT $$"});
  ASSERT_TRUE(unwatched);
  const int crashedStatus = unwatched->Finish();
  EXPECT_TRUE(WIFSIGNALED(crashedStatus) && WTERMSIG(crashedStatus) == SIGABRT) << crashedStatus;
}

}  // namespace
