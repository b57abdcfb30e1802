#include <gtest/gtest.h>

#include "CorvBrivelDriver/testing/DriverFixture.h"

namespace corvdrv {
namespace {

using testing::RecordingEvents;

// A device driver that records the agent requests only some drivers carry.
class RecordingDriver : public CorvaneQBBTHIDDriver__Common {
 public:
  using CorvaneQBBTHIDDriver__Common::CorvaneQBBTHIDDriver__Common;
  void setTouchMode(int32_t mode) override { calls.push_back("touch " + std::to_string(mode)); }
  void disableMouseButtons(uint32_t d, uint32_t p) override {
    calls.push_back("buttons " + std::to_string(d) + "," + std::to_string(p));
  }
  void disableMouseWheel(bool on) override { calls.push_back(std::string("wheel ") + (on ? "off" : "on")); }
  void requestsInternalStates(bool flag) override { calls.push_back(std::string("states ") + (flag ? "1" : "0")); }
  void setEnableHIDProcessing(bool on) override { processing = on; }
  std::vector<std::string> calls;
  bool processing = false;
};

class UserClientTest : public ::testing::Test {
 protected:
  UserClientTest() : driver_(fx_.ports()) { driver_.Start(0xB010); }

  ExternalMethodArguments args(uint64_t selector) {
    const auto& s = CorvaneQBEventServiceUserClient::selectorTable()[selector];
    ExternalMethodArguments a;
    a.scalarInput.assign(s.scalarInputCount, 0);
    a.structureInput.assign(s.structureInputSize, 0);
    if (s.async) a.completion = &records_;
    return a;
  }

  testing::PortsFixture fx_;
  RecordingDriver driver_;
  testing::RecordingRecords records_;
};

TEST_F(UserClientTest, SelectorTableCountsSizesAndCodes) {
  struct Row {
    uint32_t in, structure, out;
    bool implemented;
  };
  // selector -> scalar inputs, structure bytes, scalar outputs, carried by this driver
  const Row rows[33] = {{0, 0, 1, true},  {1, 0, 0, true},  {0, 0, 0, true},  {0, 0, 1, false}, {1, 0, 1, false},
                        {1, 0, 0, true},  {0, 32, 0, true}, {1, 0, 0, true},  {2, 0, 0, false}, {1, 0, 0, true},
                        {1, 0, 0, true},  {1, 0, 0, false}, {1, 0, 0, false}, {0, 40, 0, false}, {0, 24, 0, false},
                        {2, 0, 0, true},  {2, 0, 0, false}, {2, 0, 0, false}, {2, 0, 0, true},  {4, 0, 0, true},
                        {2, 0, 0, false}, {3, 0, 0, false}, {2, 0, 0, false}, {3, 0, 0, false}, {3, 0, 0, false},
                        {1, 0, 0, true},  {1, 0, 0, true},  {2, 0, 0, true},  {1, 0, 0, true},  {1, 0, 0, true},
                        {1, 0, 0, true},  {0, 0, 7, true},  {1, 0, 0, true}};
  auto client = driver_.NewUserClient();
  ASSERT_TRUE(client);
  for (uint64_t sel = 0; sel < 33; ++sel) {
    SCOPED_TRACE(CorvaneQBEventServiceUserClient::selectorTable()[sel].name);
    const auto& s = CorvaneQBEventServiceUserClient::selectorTable()[sel];
    EXPECT_EQ(s.scalarInputCount, rows[sel].in);
    EXPECT_EQ(s.structureInputSize, rows[sel].structure);
    EXPECT_EQ(s.scalarOutputCount, rows[sel].out);
    auto a = args(sel);
    if (sel == 1) a.scalarInput[0] = 1;
    EXPECT_EQ(client->ExternalMethod(sel, a), rows[sel].implemented ? kIOReturnSuccess : kIOReturnBadArgument);
    auto wrong = args(sel);
    wrong.scalarInput.push_back(0);
    EXPECT_EQ(client->ExternalMethod(sel, wrong), kIOReturnBadArgument);
  }
  auto beyond = ExternalMethodArguments{};
  EXPECT_EQ(client->ExternalMethod(33, beyond), kIOReturnBadArgument);
  auto version = args(0);
  client->ExternalMethod(0, version);
  EXPECT_EQ(version.scalarOutput, std::vector<uint64_t>{2});
}

TEST_F(UserClientTest, WithoutServiceAnswersNoDeviceOrNotAttached) {
  auto client = driver_.NewUserClient();
  driver_.Stop();
  for (uint64_t sel : {0, 1, 2, 5, 7, 26, 31}) {
    auto a = args(sel);
    const IOReturn expected = sel == 0 ? kIOReturnSuccess : (sel <= 2 ? kIOReturnNotAttached : kIOReturnNoDevice);
    EXPECT_EQ(client->ExternalMethod(sel, a), expected) << sel;
  }
}

TEST_F(UserClientTest, SecondClientIsRefusedAndTheFirstKeepsItsQueue) {
  auto first = testing::connectAgent(driver_, records_);
  ASSERT_TRUE(first);
  auto second = driver_.NewUserClient();
  auto open = args(1);
  EXPECT_EQ(second->ExternalMethod(1, open), kIOReturnExclusiveAccess);
  auto* queue = driver_.eventService()->eventQueue();
  EXPECT_EQ(first->ExternalMethod(1, open), kIOReturnSuccess);
  EXPECT_EQ(driver_.eventService()->eventQueue(), queue);  // no rebuild on a second open
  driver_.eventService()->setBatteryLevel(40);
  EXPECT_EQ(records_.types(), std::vector<uint32_t>{31});
}

TEST_F(UserClientTest, OpenerLeavingResetsTheDeviceToNeutral) {
  for (int how = 0; how < 2; ++how) {
    SCOPED_TRACE(how == 0 ? "close" : "hang-up");
    driver_.calls.clear();
    auto client = testing::connectAgent(driver_, records_);
    ASSERT_TRUE(client);
    auto call = [&](uint64_t sel, std::vector<uint64_t> in) {
      auto a = args(sel);
      a.scalarInput = in;
      EXPECT_EQ(client->ExternalMethod(sel, a), kIOReturnSuccess);
    };
    call(26, {1});        // touch mode 1
    call(28, {1});        // wheel off
    call(29, {1});        // swap
    call(30, {1});        // invert
    call(15, {3, 1});     // button 3 held
    fx_.events.clear();
    if (how == 0)
      call(2, {});
    else
      client.reset();
    const std::vector<std::string> expected = {"touch 1", "wheel off", "touch 0", "buttons 0,0", "wheel on"};
    EXPECT_EQ(driver_.calls, expected);
    auto* pointing = driver_.eventService()->pointing();
    EXPECT_FALSE(pointing->isPrimaryButtonSwapped());
    EXPECT_FALSE(pointing->isMouseWheelInverted());
    EXPECT_EQ(pointing->buttonState(), 0u);
    ASSERT_FALSE(fx_.events.pointers.empty());
    EXPECT_EQ(fx_.events.pointers.back().buttons, 0u);
    EXPECT_FALSE(driver_.eventService()->isOpen());
    EXPECT_EQ(driver_.eventService()->eventQueue(), nullptr);
  }
}

TEST_F(UserClientTest, SettingsAndPostsReachTheirObjects) {
  auto client = testing::connectAgent(driver_, records_);
  auto call = [&](uint64_t sel, std::vector<uint64_t> in) {
    auto a = args(sel);
    a.scalarInput = in;
    EXPECT_EQ(client->ExternalMethod(sel, a), kIOReturnSuccess);
  };
  auto* service = driver_.eventService();
  EXPECT_EQ(service->pointerResolution(), 0);
  call(7, {400 << 16});
  call(15, {1, 1});
  EXPECT_EQ(fx_.events.pointers.back().buttons, 1u);
  call(19, {2, 0, 1, 0});
  EXPECT_EQ(fx_.events.scrolls.back().vertical, 2 << 16);
  call(32, {2 << 16});
  EXPECT_EQ(service->pointing()->getPointerSpeedMultiplier(), 2 << 16);
  EXPECT_EQ(service->pointing()->getPointerResolution(), 400 << 16);
  call(18, {1, 1});
  ASSERT_GE(fx_.events.keys.size(), 2u);
  EXPECT_EQ(fx_.events.keys[0].usage, 0xE0u);
  call(25, {0});
  EXPECT_EQ(driver_.calls.back(), "states 1");
  call(27, {2, 2});
  EXPECT_EQ(driver_.calls.back(), "buttons 2,2");
}

}  // namespace
}  // namespace corvdrv
