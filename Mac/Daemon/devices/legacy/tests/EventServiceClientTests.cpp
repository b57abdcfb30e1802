#include <gtest/gtest.h>

#include <cmath>

#include "Mac/Common/DeviceInfo/QBDeviceInfoManager.h"
#include "Mac/Common/tests/TempDir.h"
#include "Mac/Daemon/devices/legacy/QBEventServiceClient.h"
#include "Mac/Daemon/devices/legacy/YMLegacyHIDDevice.h"
#include "Mac/Driver/FakeDriver.h"
#include "Platform/runloop/ManualRunLoop.h"

using namespace driverclient;

namespace {

struct Owner : QBEventServiceClientOwner {
  YMLegacyHIDDevice* device = nullptr;
  std::vector<std::array<uint8_t, kTouchRecordSize>> touches;
  YMLegacyHIDDevice* hidDevice() override { return device; }
  void postTouchEvent(const std::array<uint8_t, kTouchRecordSize>& t) override { touches.push_back(t); }
};

struct ClientFixture : ::testing::Test {
  runloop::ManualRunLoop loop;
  corv::testing::TempDir infoFolder;
  QBDeviceInfoManager deviceInfo{infoFolder / "devinfo.plist"};
  LegacyContext context{deviceInfo, loop};
  Owner owner;
  std::unique_ptr<YMLegacyHIDDevice> device;

  ClientFixture() {
    device = std::make_unique<YMLegacyHIDDevice>(context);
    owner.device = device.get();
  }
  std::shared_ptr<FakeDriver> driver(uint64_t version) {
    FakeDriver::Script script;
    script.version = version;
    return std::make_shared<FakeDriver>(loop, nullptr, script);
  }
};

TEST_F(ClientFixture, OnlyVersionsOneAndTwoAreSeized) {
  struct Case {
    uint64_t version;
    bool seized;
  } cases[] = {{1, true}, {2, true}, {0, false}, {3, false}};
  for (const auto& c : cases) {
    auto fake = driver(c.version);
    QBEventServiceClient client(loop, fake, &owner);
    loop.runUntilIdle();
    EXPECT_EQ(fake->seized(), c.seized) << c.version;
    EXPECT_EQ(client.isOpen(), c.seized) << c.version;
    EXPECT_EQ(fake->callsOf(kSelectorOpen).empty(), !c.seized) << c.version;
    // A record reaches the device only through a seized client.
    fake->deliver(makeRecord(kRecordCapsLock, 0, std::vector<uint8_t>{1}));
    loop.runUntilIdle();
    EXPECT_EQ(device->getMissedEventNotification() & 1u, c.seized ? 1u : 0u) << c.version;
    device->clrMissedEventNotification(1);
  }
}

TEST_F(ClientFixture, ValuesAreCheckedConvertedAndSentAsTheTableSays) {
  struct Case {
    const char* what;
    std::function<void(QBEventServiceClient&)> call;
    uint32_t selector;
    std::vector<uint64_t> sent;  // empty: nothing reaches the driver
  } cases[] = {
      {"resolution 99.9", [](auto& c) { c.setPointerResolution(99.9); }, kSelectorPointerResolution, {}},
      {"resolution 5000", [](auto& c) { c.setPointerResolution(5000); }, kSelectorPointerResolution, {327680000}},
      {"resolution 5000.1", [](auto& c) { c.setPointerResolution(5000.1); }, kSelectorPointerResolution, {}},
      {"wheel -5", [](auto& c) { c.setWheelResolution(-5); }, kSelectorWheelResolution, {0}},
      {"wheel 2000", [](auto& c) { c.setWheelResolution(2000); }, kSelectorWheelResolution, {65536000}},
      {"acceleration 5 %", [](auto& c) { c.setPointerAccelerationPercent(5); }, kSelectorPointerAcceleration, {0}},
      {"acceleration 6 %", [](auto& c) { c.setPointerAccelerationPercent(6); }, kSelectorPointerAcceleration, {8192}},
      {"acceleration 150 %", [](auto& c) { c.setPointerAccelerationPercent(150); }, kSelectorPointerAcceleration, {196608}},
      {"acceleration 10.5", [](auto& c) { c.setPointerAcceleration(10.5); }, kSelectorPointerAcceleration, {}},
      {"multiplier 33 %", [](auto& c) { c.setPointerSpeedMultiplierPercent(33); }, kSelectorPointerSpeedMultiplier, {65536}},
      {"multiplier 0 %", [](auto& c) { c.setPointerSpeedMultiplierPercent(0); }, kSelectorPointerSpeedMultiplier, {16384}},
      {"multiplier 100 %", [](auto& c) { c.setPointerSpeedMultiplierPercent(100); }, kSelectorPointerSpeedMultiplier, {262144}},
      {"multiplier 1e300 is the largest 16.16 value", [](auto& c) { c.setPointerSpeedMultiplier(1e300); },
       kSelectorPointerSpeedMultiplier, {0x7FFFFFFFFFFFFFFFull}},
      {"multiplier that is no number is 0", [](auto& c) { c.setPointerSpeedMultiplier(std::nan("")); },
       kSelectorPointerSpeedMultiplier, {0}},
      {"wheel post", [](auto& c) { c.postMouseWheelHorizontalAccelerateScrollphase(-1, 2, 1, 0); }, kSelectorMouseWheel,
       {0xFFFFFFFFFFFFFFFFull, 2, 1, 0}},
      {"feature 0xFFFF", [](auto& c) { c.queryForFeature(0xFFFF); }, kSelectorQueryFeature, {}},
  };
  for (const auto& c : cases) {
    auto fake = driver(2);
    QBEventServiceClient client(loop, fake, &owner);
    loop.runUntilIdle();
    fake->clearCalls();
    c.call(client);
    const auto calls = fake->callsOf(c.selector);
    if (c.sent.empty()) {
      EXPECT_TRUE(calls.empty()) << c.what;
    } else {
      ASSERT_EQ(calls.size(), 1u) << c.what;
      EXPECT_EQ(calls[0].scalars, c.sent) << c.what;
    }
  }
}

TEST_F(ClientFixture, TheMultiplierReachesOnlyVersionTwoAndClosedClientsSendNothing) {
  auto fake = driver(1);
  QBEventServiceClient client(loop, fake, &owner);
  loop.runUntilIdle();
  client.setPointerSpeedMultiplierPercent(33);
  EXPECT_TRUE(fake->callsOf(kSelectorPointerSpeedMultiplier).empty());
  EXPECT_TRUE(client.close());
  EXPECT_FALSE(client.close());
  fake->clearCalls();
  client.setPointerResolution(1000);
  EXPECT_EQ(client._version(), 0u);
  EXPECT_TRUE(fake->calls().empty());
}

TEST_F(ClientFixture, ATwentyBytePayloadCarriesItsFirstSixteen) {
  auto fake = driver(2);
  QBEventServiceClient client(loop, fake, &owner);
  loop.runUntilIdle();
  std::vector<uint8_t> payload(20);
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(0x40 + i);
  client.sendVextor20FeatureWithFunctionIdWithPayloadPayloadSz(0x1981, 1, payload);
  const auto calls = fake->callsOf(kSelectorSendFeature);
  ASSERT_EQ(calls.size(), 1u);
  const auto& s = calls[0].structure;
  ASSERT_EQ(s.size(), kFeatureStructSize);
  EXPECT_EQ(s[8], 1);
  EXPECT_EQ(readLE(s, 10, 2), 0x1981u);
  EXPECT_EQ(s[12], 1);
  EXPECT_EQ(s[13], 16);
  EXPECT_EQ(std::vector<uint8_t>(s.begin() + 14, s.begin() + 30), std::vector<uint8_t>(payload.begin(), payload.begin() + 16));
}

TEST_F(ClientFixture, AnOversizedQueueEntryIsDroppedAndLaterOnesDelivered) {
  auto fake = driver(1);
  QBEventServiceClient client(loop, fake, &owner);
  loop.runUntilIdle();
  ASSERT_TRUE(client.isOpen());
  fake->queueRawEntry(std::vector<uint8_t>(80, 0xEE));
  fake->deliver(encodeTouchRecord(5, TouchFrame{7, 3, 10, 20, 1, {9, 9}}));
  fake->deliver(makeRecord(kRecordCapsLock, 0, std::vector<uint8_t>{1}));
  loop.runUntilIdle();
  ASSERT_EQ(owner.touches.size(), 1u);
  EXPECT_EQ(owner.touches[0][15], 2);
  EXPECT_EQ(device->getMissedEventNotification(), 1u);
}

TEST_F(ClientFixture, AFailedDequeueEndsTheDrainAndTheNextNotificationGoesOn) {
  auto fake = driver(1);
  QBEventServiceClient client(loop, fake, &owner);
  loop.runUntilIdle();
  fake->queueFailingEntry();
  fake->deliver(encodeTouchRecord(1, TouchFrame{}));
  loop.runUntilIdle();
  EXPECT_TRUE(owner.touches.empty()) << "the drain ended at the failed entry";
  fake->deliver(encodeTouchRecord(2, TouchFrame{}));
  loop.runUntilIdle();
  EXPECT_EQ(owner.touches.size(), 2u);
}

TEST_F(ClientFixture, ADriverThatAttachesOnTheHundredthAttemptIsUsedALaterOneNot) {
  using namespace std::chrono_literals;
  for (auto [after, open] : {std::pair{99 * 25ms, true}, std::pair{100 * 25ms, false}}) {
    FakeDriver::Script script;
    script.attachAt = loop.now() + after;
    auto fake = std::make_shared<FakeDriver>(loop, nullptr, script);
    QBEventServiceClient client(loop, fake, &owner);
    loop.advance(3s);
    EXPECT_EQ(client.isOpen(), open);
    EXPECT_EQ(fake->openAttempts(), 100);
  }
}

TEST(VextorResultString, NamesTheResultCodes) {
  const char* expected[] = {"Vxr200NotSupported", "Vxr200Request",  "Vxr200Response", "Vxr200Error", "Vxr200Timeout",
                            "Vxr200NoFeature",    "Vxr200Broadcast", "Vxr200ASE",      "Vxr200NotSupported"};
  for (int code = 0; code <= 8; ++code) EXPECT_STREQ(QBEventServiceClient::_VextorResultString(code), expected[code]);
}

}  // namespace
