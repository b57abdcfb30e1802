#include <gtest/gtest.h>

#include <functional>

#include "CorvBrivelDriver/bt/CorvaneQBLLEventQueue.h"
#include "CorvBrivelDriver/testing/RecordingPorts.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace corvdrv {
namespace {

using testing::Bytes;

// The bytes from offset 16 to 55 of one record written by `write`.
struct GoldenCase {
  const char* name;
  std::function<void(CorvaneQBLLEventQueue&)> write;
  uint32_t type;
  Bytes payload;  // record bytes 16.. (the rest zero)
};

class EventQueueTest : public ::testing::Test {
 protected:
  EventQueueTest() : queue_(loop_, log_) { queue_.setUserClient(this); }

  runloop::ManualRunLoop loop_;
  testing::RecordingLog log_;
  testing::RecordingRecords sink_;
  CorvaneQBLLEventQueue queue_;
};

TEST_F(EventQueueTest, WritesEachRecordTypeWithItsLayout) {
  const uint8_t touch[30] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25};
  LLVextor20FeatureStruct feature;
  feature.time = 0x0102030405060708;
  feature.status = 2;
  feature.featureId = 0x1B04;
  feature.function = 3;
  feature.count = 2;
  feature.payload[0] = 0xAA;
  feature.payload[1] = 0xBB;
  const std::vector<GoldenCase> cases = {
      {"usage", [](auto& q) { q.enqueueHIDUsage(0x000C, 0x00E9, -2); }, 1, {0x0C, 0, 0xE9, 0, 0xFE, 0xFF, 0xFF, 0xFF}},
      {"buttons", [](auto& q) { q.enqueueMouseButtons(0x85); }, 11, {0x85, 0, 0, 0}},
      {"mouse key", [](auto& q) { q.enqueueMouseKey(7, 0x04, true); }, 12, {7, 0, 4, 0, 1, 0, 0, 0}},
      {"wheel", [](auto& q) { q.enqueueMouseWheel(-1, 2); }, 13, {0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0}},
      {"ratchet", [](auto& q) { q.enqueueMouseRatchetingWheelStatus(true); }, 14, {1, 0, 0, 0}},
      {"air mode", [](auto& q) { q.enqueueMouseAirModeStatus(true); }, 15, {1, 0, 0, 0}},
      {"gesture", [](auto& q) { q.enqueueGesture(1, 2, -3, 4); }, 16, {1, 2, 0xFD, 4}},
      {"keyboard key", [](auto& q) { q.enqueueKeyboardKey(7, 0x82, true); }, 21, {7, 0, 0x82, 0, 1, 0, 0, 0}},
      {"keyboard wheel", [](auto& q) { q.enqueueKeyboardWheel(-5); }, 22, {0xFB, 0xFF, 0xFF, 0xFF}},
      {"caps lock", [](auto& q) { q.enqueueCapsLockFeedback(true); }, 23, {1, 0, 0, 0}},
      {"fn function", [](auto& q) { q.enqueueKeyboardFnFunction(3); }, 24, {3, 0}},
      {"battery", [](auto& q) { q.enqueueBatteryLevel(55); }, 31, {55, 0, 0, 0}},
      {"mileage", [](auto& q) { q.enqueueBatteryMileage(1, 0x0302, 4, 5); }, 32, {1, 0, 2, 3, 4, 5}},
      {"properties", [](auto& q) { q.enqueuePropertiesUpdated(); }, 41, {}},
      {"disconnect", [](auto& q) { q.enqueueDisconnectQueue(); }, 42, {}},
      {"touch clamped to 24 bytes", [&](auto& q) { q.enqueueTouchReport(0x1122, 0x0113, -2, 3, 0x21, 30, touch); }, 50,
       {0x22, 0x11, 0, 0, 0, 0, 0, 0, 0x13, 0x01, 0xFE, 0xFF, 3, 0, 0x21, 24,
        1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}},
      {"touch short", [&](auto& q) { q.enqueueTouchReport(0, 0, 0, 0, 0, 2, touch); }, 50,
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 2}},
      {"vextor report", [&](auto& q) { q.enqueueVextor20Report(&feature); }, 51,
       {8, 7, 6, 5, 4, 3, 2, 1, 2, 0, 0x04, 0x1B, 3, 2, 0xAA, 0xBB}},
      {"presence found", [](auto& q) { q.enqueueVextor20FeaturePresence(2, 0x2121, true); }, 52, {2, 0, 0x21, 0x21, 1}},
      {"presence absent", [](auto& q) { q.enqueueVextor20FeaturePresence(4, 0x2121, false); }, 52, {4, 0, 0x21, 0x21, 0}},
  };
  queue_.setPendingGetEventAction(&sink_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sink_.records.clear();
    loop_.clock().advance(std::chrono::milliseconds(1));
    c.write(queue_);
    ASSERT_EQ(sink_.records.size(), 1u);
    const EventRecord& r = sink_.records[0];
    EXPECT_EQ(getLE<uint32_t>(r.data()), c.type);
    EXPECT_EQ(getLE<uint32_t>(r.data() + 4), 0u);
    EXPECT_EQ(getLE<uint64_t>(r.data() + 8), uptimeNs(loop_));
    Bytes payload(r.begin() + 16, r.end());
    Bytes expected = c.payload;
    expected.resize(40, 0);
    EXPECT_EQ(payload, expected);
  }
}

TEST_F(EventQueueTest, DeliversEveryWaitingRecordOldestFirstOnceRegistered) {
  queue_.enqueueBatteryLevel(1);
  queue_.enqueueBatteryLevel(2);
  queue_.enqueueBatteryLevel(3);
  EXPECT_TRUE(sink_.records.empty());
  queue_.setPendingGetEventAction(&sink_);
  ASSERT_EQ(sink_.records.size(), 3u);
  for (uint8_t i = 0; i < 3; ++i) EXPECT_EQ(sink_.records[i][16], i + 1);
  queue_.enqueueBatteryLevel(4);
  ASSERT_EQ(sink_.records.size(), 4u);
  EXPECT_EQ(sink_.records[3][16], 4);
  EXPECT_EQ(queue_.waiting(), 0u);
}

TEST_F(EventQueueTest, WithoutUserClientRecordsWait) {
  CorvaneQBLLEventQueue queue(loop_, log_);
  queue.setPendingGetEventAction(&sink_);
  queue.enqueueBatteryLevel(1);
  EXPECT_TRUE(sink_.records.empty());
  queue.setUserClient(this);
  queue.processQueue();
  EXPECT_EQ(sink_.records.size(), 1u);
}

TEST_F(EventQueueTest, FullQueueDropsNewRecordsCountedAndLoggedOncePerBurst) {
  for (uint32_t i = 0; i < CorvaneQBLLEventQueue::kCapacity + 5; ++i) queue_.enqueueBatteryLevel(i);
  EXPECT_EQ(queue_.waiting(), CorvaneQBLLEventQueue::kCapacity);
  EXPECT_EQ(queue_.dropped(), 5u);
  EXPECT_EQ(log_.lines.size(), 1u);
  queue_.setPendingGetEventAction(&sink_);
  ASSERT_EQ(sink_.records.size(), CorvaneQBLLEventQueue::kCapacity);
  EXPECT_EQ(getLE<uint32_t>(sink_.records.back().data() + 16), CorvaneQBLLEventQueue::kCapacity - 1);
  // A second burst after the agent read is logged again.
  CorvaneQBLLEventQueue other(loop_, log_);
  for (uint32_t i = 0; i < CorvaneQBLLEventQueue::kCapacity + 1; ++i) other.enqueueBatteryLevel(i);
  EXPECT_EQ(log_.lines.size(), 2u);
}

TEST_F(EventQueueTest, TerminatedQueueWritesNothing) {
  queue_.setPendingGetEventAction(&sink_);
  queue_.terminate();
  queue_.enqueueBatteryLevel(9);
  queue_.enqueueVextor20Report(nullptr);
  EXPECT_TRUE(sink_.records.empty());
}

}  // namespace
}  // namespace corvdrv
