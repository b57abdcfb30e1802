// Active objects: one worker at a time, start-up on the worker, stop and restart, and
// what happens to a body or a start-up that throws.

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "CrossPlatform/travex/lib/core_cpp/ActiveObject.h"
#include "CrossPlatform/travex/lib/core_cpp/LogEngine.h"
#include "CrossPlatform/travex/lib/core_cpp/tests/RecordingLog.h"

namespace corvane {
namespace {

// Runs until stopped, or returns at once with `returnAtOnce`; counts what it did.
class Worker : public ActiveObject {
 public:
  // `log` takes the line of a body or a start-up that throws.
  explicit Worker(std::shared_ptr<LogEngine> log = nullptr) : ActiveObject(std::move(log)) {}
  ~Worker() override { Stop(); }

  void PreStart(IActiveObjectContext*) override {
    if (throwInPreStart) throw std::runtime_error("no start");
    preStartedOn = pthread_self();
  }
  void Run(IActiveObjectContext*, std::atomic<bool>& stop) override {
    // What this run does is read before it counts, so a test may change it once it has.
    const bool mustThrow = throwInRun, mustThrowOther = throwOther;
    sawStopAtStart = stop.load();
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    threadName = name;
    ranOn = pthread_self();
    ++runs;
    if (mustThrow) throw std::runtime_error("the body failed");
    if (mustThrowOther) throw 42;
    while (!returnAtOnce && !stop.load()) std::this_thread::yield();
    ended = true;
  }

  std::atomic<bool> throwInPreStart{false}, throwInRun{false}, throwOther{false}, returnAtOnce{false};
  std::atomic<int> runs{0};
  std::atomic<bool> sawStopAtStart{true}, ended{false};
  pthread_t preStartedOn{}, ranOn{};
  std::string threadName;
};

class ThrowingName : public Worker {
 public:
  void SetThreadName() override { throw std::logic_error("no name"); }
};

// A context that tells when the worker deleted it.
struct Context : IActiveObjectContext {
  explicit Context(std::atomic<bool>& deleted) : deleted_(deleted) {}
  ~Context() override { deleted_ = true; }
  std::atomic<bool>& deleted_;
};

TEST(ActiveObject, StartTwiceStartsOneWorker) {
  Worker worker;
  EXPECT_TRUE(worker.Start(nullptr));
  EXPECT_FALSE(worker.Start(nullptr));
  EXPECT_TRUE(worker.Stop());
  EXPECT_TRUE(worker.ended);
  EXPECT_EQ(worker.runs, 1);
}

TEST(ActiveObject, StartReturnsOnceTheWorkerIsNamedAndPrepared) {
  Worker worker;
  ASSERT_TRUE(worker.Start(nullptr));
  // The worker runs: its start-up steps are done.
  char name[16] = {};
  ASSERT_EQ(pthread_getname_np(worker.preStartedOn, name, sizeof name), 0);
  EXPECT_EQ(std::string(name), std::string(typeid(Worker).name()).substr(0, 15));
  worker.Stop();
  EXPECT_TRUE(pthread_equal(worker.preStartedOn, worker.ranOn));
  EXPECT_EQ(worker.threadName, name);
}

TEST(ActiveObject, StopWithoutAWorker) {
  Worker worker;
  EXPECT_FALSE(worker.Stop());
}

TEST(ActiveObject, AStartAfterStopClearsTheStopFlag) {
  Worker worker;
  ASSERT_TRUE(worker.Start(nullptr));
  ASSERT_TRUE(worker.Stop());
  ASSERT_TRUE(worker.Start(nullptr));
  while (worker.runs < 2) std::this_thread::yield();
  EXPECT_FALSE(worker.sawStopAtStart);
  EXPECT_TRUE(worker.Stop());
  EXPECT_EQ(worker.runs, 2);
}

TEST(ActiveObject, TheWorkerDeletesItsContext) {
  std::atomic<bool> deleted{false};
  Worker worker;
  ASSERT_TRUE(worker.Start(new Context(deleted)));
  EXPECT_FALSE(deleted);
  worker.Stop();
  EXPECT_TRUE(deleted);
}

TEST(ActiveObject, AWorkerThatFailsToStartMakesStartReturnFalse) {
  std::atomic<bool> deleted{false};
  Worker failsPreStart;
  failsPreStart.throwInPreStart = true;
  EXPECT_FALSE(failsPreStart.Start(new Context(deleted)));
  EXPECT_TRUE(deleted);
  EXPECT_EQ(failsPreStart.runs, 0);
  EXPECT_FALSE(failsPreStart.Stop());
  failsPreStart.throwInPreStart = false;
  EXPECT_TRUE(failsPreStart.Start(nullptr));  // and it can start later

  ThrowingName failsName;
  EXPECT_FALSE(failsName.Start(nullptr));
}

TEST(ActiveObject, DestroyingAnObjectWhoseBodyReturnedDoesNotBlock) {
  auto worker = std::make_unique<Worker>();
  worker->returnAtOnce = true;
  ASSERT_TRUE(worker->Start(nullptr));
  while (!worker->ended) std::this_thread::yield();
  EXPECT_FALSE(worker->Stop());
  EXPECT_TRUE(worker->Start(nullptr));  // a finished worker is replaced
  while (worker->runs < 2 || !worker->ended) std::this_thread::yield();
  worker.reset();
}

// Waits on its own condition until woken for a stop; the wake itself waits until the body
// has returned and the object no longer runs, the most a fast worker can do before the
// stopping thread goes on.
class SelfWaitingWorker : public ActiveObject {
 public:
  SelfWaitingWorker() : ActiveObject(nullptr) {}
  ~SelfWaitingWorker() override { Stop(); }

  void Run(IActiveObjectContext*, std::atomic<bool>&) override {
    std::unique_lock lock(mutex_);
    woken_.wait(lock, [this] { return wake_; });
    wake_ = false;
  }

 protected:
  void WakeForStop() override {
    {
      std::lock_guard lock(mutex_);
      wake_ = true;
    }
    woken_.notify_all();
    while (IsRunning()) std::this_thread::yield();
    ++wakes;
  }

 public:
  int wakes = 0;

 private:
  std::mutex mutex_;
  std::condition_variable woken_;
  bool wake_ = false;
};

TEST(ActiveObject, AStopThatEndsItsWorkerAtOnceReportsAndJoinsIt) {
  SelfWaitingWorker worker;
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(worker.Start(nullptr)) << "round " << round;
    EXPECT_TRUE(worker.Stop()) << "round " << round;
  }
  EXPECT_EQ(worker.wakes, 3);
  EXPECT_FALSE(worker.Stop());  // nothing runs: nothing is woken
  EXPECT_EQ(worker.wakes, 3);
}

class UnhandledException : public ::testing::Test {
 protected:
  void SetUp() override {
    log_.clear();
  }
  // The engine writes what its worker has not yet written.
  static std::vector<testing::RecordingSystemLog::Line> Written() {
    auto engine = LogEngine::Instance();
    engine->Stop();
    engine->SafeLogItems();
    return log_.lines();
  }
  // The body throws once; the worker ends by itself, so a later Start starts a new one.
  static void ThrowOnceThenRestart(Worker& worker, std::atomic<bool>& throwFlag) {
    throwFlag = true;
    ASSERT_TRUE(worker.Start(nullptr));
    while (worker.runs == 0) std::this_thread::yield();
    throwFlag = false;
    while (!worker.Start(nullptr)) std::this_thread::yield();
    worker.Stop();
  }
  static inline testing::RecordingSystemLog& log_ = testing::RecordingLog::Process();
};

TEST_F(UnhandledException, ABodyThatThrowsIsLoggedOnceAndTheObjectIsIdle) {
  Worker worker(LogEngine::Instance());
  ThrowOnceThenRestart(worker, worker.throwInRun);
  const auto lines = Written();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, 1u);
  const std::string& text = lines[0].text;
  // "[ERROR] Unhandled exception: <text>, at <signature>, in <file>, line <n>"
  EXPECT_EQ(text.rfind("[ERROR] Unhandled exception: the body failed, at ", 0), 0u) << text;
  EXPECT_NE(text.find("corvane::ActiveObject::WorkerThreadProc(corvane::IActiveObjectContext*)"), std::string::npos)
      << text;
  EXPECT_NE(text.find("ActiveObject.cpp, line "), std::string::npos) << text;
  const auto lineNumber = text.substr(text.rfind(", line ") + 7);
  EXPECT_GT(std::stoi(lineNumber), 0);
  EXPECT_EQ(lineNumber.find_first_not_of("0123456789"), std::string::npos) << text;
}

TEST_F(UnhandledException, AnotherThrownValueIsLoggedWithoutText) {
  Worker worker(LogEngine::Instance());
  ThrowOnceThenRestart(worker, worker.throwOther);
  const auto lines = Written();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text.rfind("[ERROR] Unhandled exception, at ", 0), 0u) << lines[0].text;
}

TEST_F(UnhandledException, AFailedStartUpIsLoggedToo) {
  Worker worker(LogEngine::Instance());
  worker.throwInPreStart = true;
  EXPECT_FALSE(worker.Start(nullptr));
  const auto lines = Written();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text.rfind("[ERROR] Unhandled exception: no start, at ", 0), 0u) << lines[0].text;
}

// The line goes to the engine the object was made with, not to the process's.
TEST_F(UnhandledException, TheLineGoesToTheLogTheObjectWasMadeWith) {
  IoC::Context context;
  auto systemLog = std::make_shared<testing::RecordingSystemLog>();
  auto engine = std::make_shared<LogEngine>();
  {
    IoC::ContextScope scope(context);
    testing::RegisterRecordingLog(systemLog, [] {
      return std::make_shared<testing::FixedLogConfigurator>(std::vector<LogEntry>{{".*", 4}});
    });
    ASSERT_NE(engine->GetLogConfigurator(), nullptr);
  }
  Worker worker(engine);
  ThrowOnceThenRestart(worker, worker.throwInRun);
  engine->Stop();
  engine->SafeLogItems();
  const auto lines = systemLog->lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text.rfind("[ERROR] Unhandled exception: the body failed, at ", 0), 0u) << lines[0].text;
  EXPECT_TRUE(Written().empty());
}

}  // namespace
}  // namespace corvane
