#include "Mac/Driver/FakeDriver.h"

#include <gtest/gtest.h>

#include "Platform/runloop/ManualRunLoop.h"
#include "Simulator/LegacyButtonSwapFeature.h"
#include "Simulator/LegacyDivertedControlsFeature.h"

namespace driverclient {
namespace {

struct Fixture : ::testing::Test {
  runloop::ManualRunLoop loop;
  std::shared_ptr<sim::VextorDevice> device = std::make_shared<sim::VextorDevice>();
  std::shared_ptr<sim::Guarded<sim::LegacyButtonSwap>> swap = std::make_shared<sim::Guarded<sim::LegacyButtonSwap>>();
  std::vector<Record> records;

  Fixture() {
    device->addFeature(sim::legacyButtonSwapFeature(swap));
    device->addFeature(sim::legacySpecialKeysFeature(std::make_shared<sim::Guarded<sim::LegacyControls>>(
        sim::LegacyControls{{{0x00AD, 0x0081, 0x31, false}}})));
  }
  std::unique_ptr<Connection> listen(FakeDriver& driver) {
    auto connection = driver.open();
    EXPECT_TRUE(connection);
    EXPECT_EQ(connection->callAsync(kSelectorGetEvent, [this](int result, std::span<const uint64_t> scalars) {
      ASSERT_EQ(result, kSuccess);
      ASSERT_EQ(scalars.size(), kRecordScalars);
      records.push_back(recordFromScalars(scalars.first<kRecordScalars>()));
    }), kSuccess);
    return connection;
  }
};

TEST_F(Fixture, PresenceQueriesAnswerWithTypeFiftyTwoRecords) {
  auto driver = std::make_shared<FakeDriver>(loop, device, FakeDriver::Script{});
  auto connection = listen(*driver);
  for (uint64_t id : {0x0000u, 0x2001u, 0x1B00u, 0x1000u}) {
    const uint64_t in[] = {id};
    EXPECT_EQ(connection->callScalar(kSelectorQueryFeature, in), kSuccess);
  }
  loop.runUntilIdle();
  ASSERT_EQ(records.size(), 4u);
  const uint8_t present[] = {1, 1, 1, 0};
  const uint16_t ids[] = {0x0000, 0x2001, 0x1B00, 0x1000};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(recordType(records[i]), kRecordFeaturePresence);
    const auto query = decodeFeatureQuery(recordPayload(records[i]));
    EXPECT_EQ(query->result, kVxrResponse);
    EXPECT_EQ(query->featureId, ids[i]);
    EXPECT_EQ(query->present, present[i]);
  }
}

TEST_F(Fixture, FeatureRequestsReachTheDeviceAndAnswerWithTypeFiftyOneRecords) {
  auto driver = std::make_shared<FakeDriver>(loop, device, FakeDriver::Script{});
  auto connection = listen(*driver);
  const uint8_t on[] = {1};
  struct Case {
    uint16_t feature;
    uint8_t function;
    std::vector<uint8_t> payload;
    uint8_t kind;
    std::vector<uint8_t> answerStart;
  } cases[] = {
      {0x2001, 1, {1}, kVxrResponse, {1}},
      {0x2001, 0, {}, kVxrResponse, {1}},
      {0x1B00, 1, {0}, kVxrResponse, {0x00, 0xAD, 0x00, 0x81, 0x31}},
      {0x1B00, 1, {5}, kVxrError, {static_cast<uint8_t>(sim::vextor::Error::OutOfRange)}},
      {0x1B00, 9, {}, kVxrError, {static_cast<uint8_t>(sim::vextor::Error::InvalidFunctionId)}},
      {0x1000, 0, {}, kVxrNoFeature, {}},
  };
  (void)on;
  for (const auto& c : cases) connection->callStruct(kSelectorSendFeature, encodeFeatureRequest(c.feature, c.function, c.payload));
  loop.runUntilIdle();
  ASSERT_EQ(records.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(recordType(records[i]), kRecordVextorReport);
    const auto report = decodeFeatureReport(recordPayload(records[i]));
    EXPECT_EQ(report->kind, cases[i].kind);
    EXPECT_EQ(report->featureId, cases[i].feature);
    ASSERT_GE(report->payload.size(), cases[i].answerStart.size());
    EXPECT_TRUE(std::equal(cases[i].answerStart.begin(), cases[i].answerStart.end(), report->payload.begin()));
  }
  EXPECT_TRUE(swap->get().swapped);
  EXPECT_EQ(driver->callsOf(kSelectorSendFeature).size(), std::size(cases));
}

TEST_F(Fixture, DeviceNotificationsBecomeBroadcastRecords) {
  auto driver = std::make_shared<FakeDriver>(loop, device, FakeDriver::Script{});
  auto connection = listen(*driver);
  driver->deviceNotification(sim::legacyControlsHeldEvent(*device, {0x00C2}));
  loop.runUntilIdle();
  ASSERT_EQ(records.size(), 1u);
  const auto report = decodeFeatureReport(recordPayload(records[0]));
  EXPECT_EQ(report->kind, kVxrBroadcast);
  EXPECT_EQ(report->featureId, 0x1B00);
  EXPECT_EQ(report->payload[0], 0x00);
  EXPECT_EQ(report->payload[1], 0xC2);
  EXPECT_EQ(report->payload[2], 0x00);
}

TEST_F(Fixture, VersionOneQueuesRecordsAndRingsItsNotification) {
  FakeDriver::Script script;
  script.version = kInterfaceVersionQueue;
  auto driver = std::make_shared<FakeDriver>(loop, device, script);
  auto connection = driver->open();
  int rings = 0;
  ASSERT_EQ(connection->setNotification([&] { ++rings; }), kSuccess);
  DataQueue* queue = connection->mapQueue();
  ASSERT_TRUE(queue);
  EXPECT_NE(connection->callAsync(kSelectorGetEvent, [](int, std::span<const uint64_t>) {}), kSuccess);
  driver->queueRawEntry(std::vector<uint8_t>(57, 1));
  driver->deliver(makeRecord(kRecordBatteryLevel, 0, std::vector<uint8_t>{40}));
  loop.runUntilIdle();
  EXPECT_EQ(rings, 2);
  Record record{};
  EXPECT_EQ(queue->dequeue(record), DataQueue::Dequeue::kTooLarge);
  EXPECT_EQ(queue->dequeue(record), DataQueue::Dequeue::kRecord);
  EXPECT_EQ(recordType(record), kRecordBatteryLevel);
  EXPECT_EQ(queue->dequeue(record), DataQueue::Dequeue::kEmpty);
}

TEST_F(Fixture, ClosedConnectionsRefuseCallsAndGetNoRecords) {
  auto driver = std::make_shared<FakeDriver>(loop, device, FakeDriver::Script{});
  auto connection = listen(*driver);
  connection->close();
  const uint64_t in[] = {0};
  EXPECT_EQ(connection->callScalar(kSelectorQueryFeature, in), kErrorNotOpen);
  driver->deliver(makeRecord(kRecordBatteryLevel, 0, {}));
  loop.runUntilIdle();
  EXPECT_TRUE(records.empty());
  EXPECT_FALSE(driver->connected());
}

}  // namespace
}  // namespace driverclient
