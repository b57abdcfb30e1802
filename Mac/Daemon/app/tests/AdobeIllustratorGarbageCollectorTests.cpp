// Illustrator's cleanup on the main loop's fake clock, with the period from user defaults
// in a temporary folder and a recording launcher.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "CrossPlatform/plugin_manager/src/PluginLog.h"
#include "Mac/Daemon/app/AdobeIllustratorGarbageCollector.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kIllustrator = "/opt/illustrator/bin/illustrator";
constexpr const char* kData = "/opt/corvane-test/share";

class IllustratorCollectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/illustrator-gc-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
    defaults_.emplace("com.corvane.test", folder_);
  }
  void TearDown() override {
    collector_.reset();
    plugin_log::setObserver(nullptr);
    std::filesystem::remove_all(folder_);
  }
  AdobeIllustratorGarbageCollector& Collector() {
    if (!collector_)
      collector_ = std::make_unique<AdobeIllustratorGarbageCollector>(loop_, *defaults_, launcher_, kData);
    return *collector_;
  }
  std::size_t Launches() const { return launcher_->launches.size(); }

  std::string folder_;
  runloop::ManualRunLoop loop_;
  std::optional<defaults::UserDefaults> defaults_;
  std::shared_ptr<desktop::RecordingLauncher> launcher_ = std::make_shared<desktop::RecordingLauncher>();
  std::unique_ptr<AdobeIllustratorGarbageCollector> collector_;
};

TEST_F(IllustratorCollectorTest, CollectionStartsIllustratorWithTheScript) {
  Collector().performGarbageCollection(kIllustrator);
  ASSERT_EQ(Launches(), 1u);
  EXPECT_EQ(launcher_->launches[0],
            (std::vector<std::string>{kIllustrator,
                                      std::string(kData) + "/Adobe/CEP/extensions/CorvBrivelAdobe/jsx/IllustratorGc.jsx"}));
  EXPECT_FALSE(launcher_->uniques[0]);
  EXPECT_FALSE(Collector().timerRunning());
}

TEST_F(IllustratorCollectorTest, PeriodComesFromTheSetting) {
  struct Row {
    const char* name;
    std::optional<plist::Value> setting;
    runloop::Duration period;
  };
  const std::vector<Row> rows = {
      {"absent", std::nullopt, 15s},
      {"zero", plist::Value(0.0), 15s},
      {"2.5 s", plist::Value(2.5), 2500ms},
      {"an integer", plist::Value(std::int64_t{4}), 4s},
      {"negative", plist::Value(-1.0), 15s},
  };
  for (const Row& row : rows) {
    defaults_->remove(AdobeIllustratorGarbageCollector::kPeriodKey);
    if (row.setting) defaults_->set(AdobeIllustratorGarbageCollector::kPeriodKey, *row.setting);
    collector_.reset();
    launcher_->launches.clear();
    Collector().performGarbageCollection(kIllustrator);
    Collector().startGarbageCollectionTimer();
    loop_.advance(row.period - 1ms);
    EXPECT_EQ(Launches(), 1u) << row.name;
    loop_.advance(1ms);
    EXPECT_EQ(Launches(), 2u) << row.name;
    loop_.advance(row.period);
    EXPECT_EQ(Launches(), 3u) << row.name;
  }
}

TEST_F(IllustratorCollectorTest, SecondStartKeepsTheRunningTimerAndItsPeriod) {
  Collector().performGarbageCollection(kIllustrator);
  Collector().startGarbageCollectionTimer();
  const std::uint64_t first = Collector().timerId();
  defaults_->set(AdobeIllustratorGarbageCollector::kPeriodKey, plist::Value(2.5));
  Collector().startGarbageCollectionTimer();
  EXPECT_EQ(Collector().timerId(), first);
  EXPECT_EQ(loop_.activeTimers(), 1u);
  loop_.advance(2500ms);
  EXPECT_EQ(Launches(), 1u);
  loop_.advance(12500ms);
  EXPECT_EQ(Launches(), 2u);
}

TEST_F(IllustratorCollectorTest, StopWhileStoppedWritesNoLine) {
  std::vector<std::string> lines;
  plugin_log::setObserver([&](const plugin_log::Line& line) {
    if (line.tag == "AdobeIllustratorGarbageCollector") lines.push_back(line.text);
  });
  Collector().stopGarbageCollectionTimer();
  EXPECT_TRUE(lines.empty());
  Collector().startGarbageCollectionTimer();
  Collector().stopGarbageCollectionTimer();
  Collector().stopGarbageCollectionTimer();
  EXPECT_EQ(lines, (std::vector<std::string>{"===> STARTING ILLUSTRATOR GARBAGE COLLECTION EVERY 15.000000 SECONDS",
                                             "===> STOPPING ILLUSTRATOR GARBAGE COLLECTION EVERY 15 SECONDS"}));
  loop_.advance(60s);
  EXPECT_EQ(Launches(), 0u);
}

TEST_F(IllustratorCollectorTest, StaleTimerDoesNothing) {
  Collector().performGarbageCollection(kIllustrator);
  Collector().startGarbageCollectionTimer();
  const std::uint64_t stale = Collector().timerId();
  Collector().stopGarbageCollectionTimer();
  Collector().performGarbageCollectionFromTimer(stale);
  Collector().startGarbageCollectionTimer();
  Collector().performGarbageCollectionFromTimer(stale);
  EXPECT_EQ(Launches(), 1u);
  Collector().performGarbageCollectionFromTimer(Collector().timerId());
  EXPECT_EQ(Launches(), 2u);
}

// The timer collects for the path of the latest collection, whoever asked for it.
TEST_F(IllustratorCollectorTest, TimedCollectionReusesTheLastPath) {
  Collector().performGarbageCollection(kIllustrator);
  Collector().startGarbageCollectionTimer();
  Collector().performGarbageCollection("/opt/illustrator-2/bin/illustrator");
  loop_.advance(15s);
  ASSERT_EQ(Launches(), 3u);
  EXPECT_EQ(launcher_->launches.back().front(), "/opt/illustrator-2/bin/illustrator");
}

}  // namespace
