// Button click counts: records per control, task and application, the send period, the
// analytics opt-in, the usage cache.

#include <gtest/gtest.h>

#include "Mac/Daemon/buttons/QB1B04ClickAnalytics.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace {

using namespace std::chrono_literals;
using plist::Value;

// Keeps what the collector sends and saves. There is a single cache slot whatever the device id,
// and reads give back the last array saved or set by the test.
class FakeServices : public ClickAnalyticsServices {
 public:
  explicit FakeServices(runloop::ManualRunLoop& loop) : loop(loop), start(loop.now()) {}
  bool analyticsEnabled() const override { return enabled; }
  std::int64_t clickDelayMinutes() const override { return delayMinutes; }
  void mouseButtonClickCountForDevice(std::uint32_t deviceId, std::uint32_t unitId, const Value& dictionary) override {
    sent.push_back(dictionary);
    sentIds.emplace_back(deviceId, unitId);
  }
  void saveMouseClickArray(const Value& array, std::uint32_t) override { cache = array; }
  Value mouseClickArrayForDevice(std::uint32_t) override { return cache; }
  void removeMouseClickDataForDevice(std::uint32_t) override {
    cache = Value();
    ++removals;
  }
  // Follows the loop's clock from a base of 1000 seconds, so advancing the loop also ages the
  // records.
  plist::Date now() const override {
    return plist::Date{1000.0 + std::chrono::duration<double>(loop.now() - start).count()};
  }

  runloop::ManualRunLoop& loop;
  runloop::TimePoint start;
  bool enabled = true;
  std::int64_t delayMinutes = 0;
  std::vector<Value> sent;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> sentIds;
  Value cache;
  int removals = 0;
};

// The collector gathers from construction on, since the services have analytics enabled by then.
// The unit id is set because nothing is sent while it is 0.
struct Rig {
  Rig() : services(loop), collector(0x4091, services, loop) {
    collector.setProductId(0xC08B);
    collector.setUnitId(0x11223344);
  }
  void click(std::uint32_t control, std::optional<std::int32_t> task, const std::string& path) {
    collector.handleClickWithControlIdTaskidAppName(control, task, path);
    // Lets whatever the click posted to the loop finish before a test looks at the records.
    loop.runUntilIdle();
  }
  runloop::ManualRunLoop loop;
  FakeServices services;
  QB1B04ClickAnalytics collector;
};

TEST(ClickAnalytics, ClicksOfOneControlTaskAndApplicationMakeOneRecord) {
  Rig rig;
  for (int i = 0; i < 3; ++i) rig.click(0x53, 5, "/usr/lib/made-up/editor");
  rig.click(0x53, 5, "/usr/bin/other-app");
  rig.click(0x53, std::nullopt, "");
  ASSERT_EQ(rig.collector.records().size(), 3u);
  // Control 0x53 is 83 in decimal, and only the last part of the path is kept. Without a task and
  // a path the key ends in 0 and default.
  EXPECT_EQ(rig.collector.records()[0].hashData(), "83 5 editor");
  EXPECT_EQ(rig.collector.records()[0].count(), 3);
  EXPECT_EQ(rig.collector.records()[2].hashData(), "83 0 default");
  ASSERT_EQ(rig.services.cache.size(), 3u);
  EXPECT_EQ(rig.services.cache.at(0)->get("clicks")->integerOr(0), 3);
}

TEST(ClickAnalytics, RecordsAreSentEveryPeriod) {
  Rig rig;
  rig.services.delayMinutes = 2;
  // The collector already gathers with the old period, so it is stopped and started for the two
  // minutes to apply.
  rig.collector.stopGathering();
  ASSERT_TRUE(rig.collector.startGathering());
  rig.click(0x56, 801, "/usr/bin/editor");
  // 119 of 120 seconds: the send is due with the next one.
  rig.loop.advance(119s);
  EXPECT_TRUE(rig.services.sent.empty());
  rig.loop.advance(1s);
  ASSERT_EQ(rig.services.sent.size(), 1u);
  EXPECT_EQ(rig.services.sent[0], Value::dict({{"control_id", 0x56}, {"task_id", 801}, {"app_name", "editor"},
                                               {"clicks", 1}, {"collection_duration", 120}}));
  // The device id sent is the constructor's 0x4091, not the product id set by the rig.
  EXPECT_EQ(rig.services.sentIds[0], (std::pair<std::uint32_t, std::uint32_t>{0x4091, 0x11223344}));
  EXPECT_TRUE(rig.collector.records().empty());
}

TEST(ClickAnalytics, UnforcedSendKeepsRecordsYoungerThanADay) {
  Rig rig;
  rig.click(0x56, 801, "/usr/bin/editor");
  rig.collector.sendAnalytics(false);
  EXPECT_TRUE(rig.services.sent.empty());
  // The clock is moved directly and the test itself asks for the send, once the record is a full
  // 24 hours old.
  rig.loop.clock().advance(std::chrono::hours(24));
  rig.collector.sendAnalytics(false);
  EXPECT_EQ(rig.services.sent.size(), 1u);
}

TEST(ClickAnalytics, TurningAnalyticsOffSendsAndClearsThenOnStartsEmpty) {
  Rig rig;
  rig.click(0x56, 801, "/usr/bin/editor");
  // The record is sent although it is younger than a day, and the cached data is removed once.
  rig.collector.analyticsWillChange(false);
  EXPECT_EQ(rig.services.sent.size(), 1u);
  EXPECT_EQ(rig.services.removals, 1);
  EXPECT_FALSE(rig.collector.gathering());
  rig.click(0x56, 801, "/usr/bin/editor");  // not gathering: not counted
  EXPECT_TRUE(rig.collector.records().empty());
  rig.collector.analyticsDidChange(true);
  EXPECT_TRUE(rig.collector.gathering());
  EXPECT_TRUE(rig.collector.records().empty());
}

TEST(ClickAnalytics, WithoutProductOrUnitIdNothingIsSent) {
  Rig rig;
  // A unit id of 0 counts as missing. Even a forced send then does nothing and keeps the record.
  rig.collector.setUnitId(0);
  rig.click(0x56, 801, "/usr/bin/editor");
  rig.collector.sendAnalytics(true);
  EXPECT_TRUE(rig.services.sent.empty());
  EXPECT_EQ(rig.collector.records().size(), 1u);
}

TEST(ClickAnalytics, CacheRoundTripSkipsUnreadableEntries) {
  Rig rig;
  rig.click(0x56, 801, "/usr/bin/editor");
  rig.click(0x53, 5, "/usr/bin/editor");
  Value cache = rig.services.cache;
  // One bad entry has a control id that is no number, the other is no dictionary at all; both are
  // dropped, and the two good records keep their order.
  cache.push_back(Value::dict({{"control_id", "not a number"}}));
  cache.push_back(Value("garbage"));
  rig.services.cache = cache;
  rig.collector.updateArrayFromCache();
  ASSERT_EQ(rig.collector.records().size(), 2u);
  EXPECT_EQ(rig.collector.records()[1].hashData(), "83 5 editor");
}

TEST(ClickAnalytics, DisabledAnalyticsNeverGather) {
  runloop::ManualRunLoop loop;
  FakeServices services(loop);
  services.enabled = false;
  QB1B04ClickAnalytics collector(0x4091, services, loop);
  EXPECT_FALSE(collector.gathering());
  // With analytics off at construction no timer is started either.
  EXPECT_EQ(loop.activeTimers(), 0u);
}

}  // namespace
