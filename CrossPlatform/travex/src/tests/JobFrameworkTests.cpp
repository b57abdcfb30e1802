// The job framework: single jobs ending at once, later, twice or after a cancel; chains
// and coalesced jobs over children that succeed or fail; the manager's monitors, its
// search by type and its line for a job it does not hold.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CrossPlatform/travex/src/ChainedJob.h"
#include "CrossPlatform/travex/src/CoalescedJob.h"
#include "CrossPlatform/travex/src/JobManagerAccess.h"
#include "CrossPlatform/travex/src/tests/TravexTestRig.h"

namespace corvane::travex {
namespace {

using testing::TestComputer;
using testing::TraceRecorder;

// A child whose body keeps its completion function for the test to call.
struct HeldChild {
  explicit HeldChild(std::vector<std::string>& events, std::string name) {
    job = std::make_shared<ChildJob>(
        [this, &events, name](std::int32_t, JobCallback done) {
          events.push_back(name + " started");
          completion = std::move(done);
        },
        [&events, name](std::int32_t, bool ok) { events.push_back(name + (ok ? " succeeded" : " failed")); });
  }
  void End(bool ok) { completion(job->JobID(), ok); }

  ChildJobPtr job;
  JobCallback completion;
};

class JobFramework : public ::testing::Test {
 protected:
  TestComputer computer;
  TraceRecorder trace;
  std::shared_ptr<AsyncJobManager> manager = CurrentJobManager();
  std::vector<std::string> events;
  JobCallback record(const std::string& name) {
    return [this, name](std::int32_t, bool ok) { events.push_back(name + (ok ? " succeeded" : " failed")); };
  }
};

TEST_F(JobFramework, BodyEndingAtOnceEndsInsideExecute) {
  auto job = std::make_shared<SingleJob>([](std::int32_t id, JobCallback done) { done(id, true); }, record("job"));
  manager->MonitorJob(job, record("monitor"));
  manager->Execute(job);
  EXPECT_EQ(events, (std::vector<std::string>{"job succeeded", "monitor succeeded"}));
  EXPECT_EQ(manager->JobFromID(job->JobID()), nullptr);
  EXPECT_TRUE(job->Succeeded());
}

TEST_F(JobFramework, CancelReportsFailureAndALaterCompletionChangesNothing) {
  JobCallback held;
  auto job = std::make_shared<SingleJob>([&held](std::int32_t, JobCallback done) { held = std::move(done); },
                                         record("job"));
  manager->MonitorJob(job, record("monitor"));
  manager->Execute(job);
  ASSERT_EQ(manager->JobFromID(job->JobID()), job);
  job->Cancel();
  held(job->JobID(), true);
  held(job->JobID(), true);
  EXPECT_EQ(events, (std::vector<std::string>{"job failed", "monitor failed"}));
  EXPECT_TRUE(job->Canceled());
  EXPECT_FALSE(job->Succeeded());
  EXPECT_EQ(trace.count("could not find this Job!"), 0);
}

TEST_F(JobFramework, ChainStopsAtTheFirstFailure) {
  HeldChild first(events, "first"), second(events, "second"), third(events, "third");
  auto chain = std::make_shared<ChainedJob>(std::list<ChildJobPtr>{first.job, second.job, third.job}, record("chain"));
  EXPECT_EQ(second.job->ParentJobID(), chain->JobID());
  manager->Execute(chain);
  first.End(true);
  second.End(false);
  EXPECT_EQ(events, (std::vector<std::string>{"first started", "first succeeded", "second started", "second failed",
                                              "chain failed"}));
  EXPECT_EQ(manager->JobCount(), 0u);
}

TEST_F(JobFramework, ChainOfSuccessesReportsOnceAfterTheLastChild) {
  HeldChild first(events, "first"), second(events, "second");
  auto chain = std::make_shared<ChainedJob>(std::list<ChildJobPtr>{first.job, second.job}, record("chain"));
  manager->MonitorJob(first.job, record("first's monitor"));
  manager->Execute(chain);
  first.End(true);
  second.End(true);
  EXPECT_EQ(events, (std::vector<std::string>{"first started", "first succeeded", "second started",
                                              "first's monitor succeeded", "second succeeded", "chain succeeded"}));
  EXPECT_TRUE(chain->Succeeded());
  EXPECT_EQ(manager->JobCount(), 0u);
}

TEST_F(JobFramework, CancellingAChainCancelsItsCurrentChild) {
  HeldChild first(events, "first"), second(events, "second");
  auto chain = std::make_shared<ChainedJob>(std::list<ChildJobPtr>{first.job, second.job}, record("chain"));
  manager->Execute(chain);
  chain->Cancel();
  EXPECT_EQ(events, (std::vector<std::string>{"first started", "first failed", "chain failed"}));
  EXPECT_TRUE(first.job->Canceled());
  EXPECT_EQ(manager->JobCount(), 0u);
}

TEST_F(JobFramework, CoalescedJobCountsItsSuccesses) {
  HeldChild a(events, "a"), b(events, "b"), c(events, "c");
  auto group = std::make_shared<CoalescedJob>(std::list<ChildJobPtr>{a.job, b.job, c.job}, record("group"));
  manager->MonitorJob(group, record("monitor"));
  manager->Execute(group);
  a.End(true);
  b.End(false);
  EXPECT_EQ(manager->JobFromID(group->JobID()), group) << "still waiting for c";
  c.End(true);
  EXPECT_EQ(group->SuccessfulJobsCount(), 2);
  EXPECT_EQ(std::vector<std::string>(events.end() - 2, events.end()),
            (std::vector<std::string>{"group failed", "monitor failed"}));
  EXPECT_EQ(manager->JobCount(), 0u);
}

TEST_F(JobFramework, CancelledCoalescedJobLeavesItsChildrenRunning) {
  HeldChild a(events, "a");
  auto group = std::make_shared<CoalescedJob>(std::list<ChildJobPtr>{a.job}, record("group"));
  manager->Execute(group);
  group->Cancel();
  EXPECT_EQ(manager->JobFromID(a.job->JobID()), a.job);
  a.End(true);
  EXPECT_EQ(events, (std::vector<std::string>{"a started", "group failed", "a succeeded"}));
}

TEST_F(JobFramework, ParentsWithoutChildrenFailAtExecuteAndStay) {
  std::vector<JobPtr> parents{std::make_shared<ChainedJob>(record("chain")),
                              std::make_shared<CoalescedJob>(record("group"))};
  for (const JobPtr& parent : parents) manager->Execute(parent);
  EXPECT_EQ(events, (std::vector<std::string>{"chain failed", "group failed"}));
  EXPECT_EQ(manager->JobCount(), 2u);
}

TEST_F(JobFramework, SearchByTypeAndEndsOfUnknownJobs) {
  HeldChild a(events, "a"), b(events, "b");
  auto chain = std::make_shared<ChainedJob>(std::list<ChildJobPtr>{a.job}, record("chain"));
  manager->Execute(chain);
  manager->Execute(b.job);
  EXPECT_EQ(manager->JobFromType<ChainedJob>([](ChainedJob*) { return true; }), chain);
  EXPECT_EQ(manager->JobFromType<ChildJob>([&](ChildJob* job) { return job != chain.get(); }), a.job)
      << "the lowest number first";
  EXPECT_EQ(manager->JobFromType<CoalescedJob>([](CoalescedJob*) { return true; }), nullptr);
  EXPECT_THROW(manager->JobFromType<ChildJob>({}), std::bad_function_call);

  manager->JobTerminated(999999);
  EXPECT_EQ(trace.count("[Travex] AsyncJobManager::JobTerminated(999999) - could not find this Job!", kTraceError), 1);
  auto empty = std::make_shared<SingleJob>(JobBody{}, record("empty"));
  EXPECT_THROW(manager->Execute(empty), std::bad_function_call);
}

}  // namespace
}  // namespace corvane::travex
