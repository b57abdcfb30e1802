/*
 * Tests the features emulated for devices that speak Vextor 1.0, by playing both the host and the
 * device. A host request enters through the interface; it is either answered from stored state or
 * turned into a register message, which the transport records. The test then supplies the device's
 * reply, and the finished answer reaches the recording host once the loop has run. Button, wheel
 * and motion values go straight into the features' process methods, which return what the system
 * should see and may send events to the host.
 */
#include <gtest/gtest.h>

#include "CorvBrivelDriver/testing/RecordingPorts.h"
#include "CorvBrivelDriver/usb/EmulatedFeatures.h"
#include "CorvBrivelDriver/usb/LegacyProductSettings.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace corvdrv {
namespace {

using testing::Bytes;

// Keeps the messages and reports success, but produces no reply. A request that needs the device
// therefore stays pending until the test calls fromDevice().
struct RecordingTransport final : Vextor10Transport {
  std::vector<Bytes> sent;
  IOReturn sendMessageToDevice(uint64_t, std::span<const uint8_t> bytes, uint8_t) override {
    sent.emplace_back(bytes.begin(), bytes.end());
    return kIOReturnSuccess;
  }
};

// An expected answer: fs holds the function in the high nibble and the caller's id in the low one,
// so function 1 asked with 0x0A gives 0x1A. Bytes not listed are zero, and comparisons cover all
// 20.
Bytes answer(uint8_t index, uint8_t featureIndex, uint8_t fs, Bytes data) {
  Bytes r(20, 0);
  r[0] = 0x11, r[1] = index, r[2] = featureIndex, r[3] = fs;
  std::copy(data.begin(), data.end(), r.begin() + 4);
  return r;
}

// An expected error. Marker 0xFF is used when the emulation itself refuses, 0x8F when an error of
// a device register is passed on. The feature index and fs move back by one byte to make room for
// it.
Bytes error(uint8_t index, uint8_t marker, uint8_t featureIndex, uint8_t fs, uint8_t code) {
  Bytes r(20, 0);
  r[0] = 0x11, r[1] = index, r[2] = marker, r[3] = featureIndex, r[4] = fs, r[5] = code;
  return r;
}

// An emulated receiver mouse at device index 2 (or, `withVxr10` false, a device with no
// Vextor 1.0 path), its answers as they reach the host.
class EmulatedFeaturesTest : public ::testing::Test {
 protected:
  static constexpr uint8_t kIndex = 2;

  void build(const std::vector<uint16_t>& ids, bool withVxr10 = true, uint8_t batteryRegister = 0x0D) {
    // The interface comes first because the features are built on it.
    interface_ = CorvVextorInterface::create(&host_, loop_, kIndex);
    if (withVxr10) vxr10_ = std::make_shared<CorvVextor10Interface>(kIndex, transport_, loop_);
    f_ = EmulatedFeatures::build(ids, interface_.get());
    // A feature missing from ids leaves its pointer null, so each one is tested before it is set
    // up.
    if (f_.firmware) {
      f_.firmware->setInfo(0x1017, 2, "RQM", 0, 0, 0);
      f_.firmware->setVextor10FwVersionInterface(vxr10_);
    }
    if (f_.nameAndType) f_.nameAndType->setInfo("Corvane Test Mouse With A Long Name", 3);
    // Without a 1.0 path this hands over a null pointer, as for the firmware; the other features
    // then skip the call.
    if (f_.battery) f_.battery->setVextor10BatteryInterface(vxr10_, batteryRegister, true);
    if (f_.controls) {
      // The controls come from row 0x101A whatever ids holds, which is why the tests count nine of
      // them.
      f_.controls->setControls(defaultLegacyProductSettings().receiverRow(0x101A)->controls);
      if (vxr10_) f_.controls->setVextor10SmartScrollInterface(vxr10_, shared_);
    }
    if (f_.hiResWheel && vxr10_) f_.hiResWheel->setHiResInterface(vxr10_, shared_);
    if (f_.pointerScaling && vxr10_) f_.pointerScaling->setDpiInterface(vxr10_, 171, 137, 142);
    // Drops anything written during setup, so a test sees only the messages it caused.
    transport_.sent.clear();
  }

  // The host's request; returns the answers that reached the host.
  std::vector<Bytes> request(uint8_t featureIndex, uint8_t function, Bytes params = {}, uint8_t swid = 0x0A) {
    Bytes r(20, 0);
    r[0] = 0x11, r[1] = kIndex, r[2] = featureIndex, r[3] = static_cast<uint8_t>(function << 4 | swid);
    std::copy(params.begin(), params.end(), r.begin() + 4);
    // Success means that the request was taken. Refusals by a feature arrive as an error report in
    // the returned list.
    EXPECT_EQ(interface_->handleVxrCommand(r), kIOReturnSuccess);
    return answers();
  }
  std::vector<Bytes> answers() {
    // Answers are delivered by the loop. Emptying the recorder afterwards means that a call
    // returns just what came since the last one.
    loop_.runUntilIdle();
    auto out = host_.reports;
    host_.reports.clear();
    return out;
  }
  void fromDevice(Bytes m) {
    // Does not run the loop; the effect shows at the next answers() or request().
    f_.process_vxr10_response(m);
  }

  runloop::ManualRunLoop loop_;
  testing::RecordingPassOn host_;
  RecordingTransport transport_;
  // One register byte shared by the controls and the wheel: bit 0x02 is smart scroll, bit 0x40
  // high resolution. Each must keep the other's bit when it writes.
  std::shared_ptr<uint8_t> shared_ = std::make_shared<uint8_t>(0x02);
  std::unique_ptr<CorvVextorInterface> interface_;
  std::shared_ptr<CorvVextor10Interface> vxr10_;
  // Last, so that the features go before the interface they were built on.
  EmulatedFeatures f_;
};

// The tests use feature indexes as plain numbers, so the order of this list matters: in set A 5 is
// the battery, 6 the controls, 7 the high-resolution wheel and 8 the pointer scaling. In set B 7
// is the wheel diversion.
const std::vector<uint16_t>& setA() { return defaultLegacyProductSettings().receiverRow(0x1017)->features; }
const std::vector<uint16_t>& setB() { return defaultLegacyProductSettings().receiverRow(0x1025)->features; }

TEST_F(EmulatedFeaturesTest, RootAndFeatureSetDescribeTheTable) {
  build(setB());
  struct Case {
    uint8_t feature, function;
    Bytes params;
    Bytes expected;
  };
  // The two kinds of miss differ: an unknown function or index gives error 7 or 6, while an
  // unknown id or a list position past the end gives a normal answer of zeros.
  const std::vector<Case> cases = {
      {0, 0, {0x21, 0x21}, answer(kIndex, 0, 0x0A, {0, 0, 0})},         // 0x2121 not in set B
      {0, 0, {0x21, 0x30}, answer(kIndex, 0, 0x0A, {7, 0, 0})},         // 0x2130 at index 7
      {0, 1, {0, 0, 0x5A}, answer(kIndex, 0, 0x1A, {4, 5, 0x5A})},      // protocol 4.5, ping echoed
      {0, 2, {}, error(kIndex, 0xFF, 0, 0x2A, 7)},                      // no such function
      {1, 0, {}, answer(kIndex, 1, 0x0A, {8})},                         // nine features: count 8
      {1, 1, {8}, answer(kIndex, 1, 0x1A, {0x22, 0x05})},               // the last one
      {1, 1, {9}, answer(kIndex, 1, 0x1A, {0x00, 0x00})},               // past the list
      {9, 0, {}, error(kIndex, 0xFF, 9, 0x0A, 6)},                      // no feature at index 9
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "feature " << int(c.feature) << " function " << int(c.function));
    EXPECT_EQ(request(c.feature, c.function, c.params), std::vector<Bytes>{c.expected});
  }
}

TEST_F(EmulatedFeaturesTest, ShortRequestIsRefusedWithoutAnswer) {
  build(setA());
  // Six bytes, one fewer than the seven-byte short request that the next test sends with success.
  const Bytes shortRequest = {0x10, kIndex, 0, 0x0A, 0, 0};
  EXPECT_EQ(interface_->handleVxrCommand(shortRequest), kIOReturnBadArgument);
  EXPECT_TRUE(answers().empty());
}

TEST_F(EmulatedFeaturesTest, MissingFeatureAnswersAShortRequestWithALongReport) {
  build(setA());
  // The answer is 20 bytes long, so it carries the long report id.
  EXPECT_EQ(interface_->handleVxrCommand(Bytes{0x10, kIndex, 12, 0x3A, 0, 0, 0}), kIOReturnSuccess);
  EXPECT_EQ(answers(), std::vector<Bytes>{error(kIndex, 0xFF, 12, 0x3A, 6)});
}

TEST_F(EmulatedFeaturesTest, NameTypeAndConfiguration) {
  build(setA());
  EXPECT_EQ(request(3, 0), std::vector<Bytes>{answer(kIndex, 3, 0x0A, {35})});
  const std::string first16 = "Corvane Test Mou";
  EXPECT_EQ(request(3, 1, {20}), std::vector<Bytes>{answer(kIndex, 3, 0x1A, Bytes(first16.begin(), first16.end()))});
  EXPECT_EQ(request(3, 2), std::vector<Bytes>{answer(kIndex, 3, 0x2A, {3})});
  // Configuration 0, 0 resets the tracked features: the scale goes back to 1.0.
  request(8, 1, {0x02, 0x00});
  // The device confirms the write; until then the scale request has no answer. answers() then
  // throws that answer away.
  fromDevice({0x10, kIndex, 0x80, 0x63, 0, 0, 0});
  answers();
  EXPECT_EQ(f_.pointerScaling->requestedScale(), 512);
  // Other values are just echoed and leave the scale at 512, which is 2.0 in steps of 1/256. Two
  // zeros bring it back to 256.
  EXPECT_EQ(request(4, 1, {0x12, 0x34}), std::vector<Bytes>{answer(kIndex, 4, 0x1A, {0x12, 0x34})});
  EXPECT_EQ(f_.pointerScaling->requestedScale(), 512);
  EXPECT_EQ(request(4, 1, {0, 0}), std::vector<Bytes>{answer(kIndex, 4, 0x1A, {0, 0})});
  EXPECT_EQ(f_.pointerScaling->requestedScale(), 256);
  EXPECT_EQ(request(4, 0), std::vector<Bytes>{answer(kIndex, 4, 0x0A, {0, 0})});
}

TEST_F(EmulatedFeaturesTest, FirmwareVersionFromTheDevicesRegisters) {
  build(setA());
  // The version takes two register reads in a row: the second is sent when the first is answered,
  // and the host hears nothing until both are in.
  EXPECT_TRUE(request(2, 1, {0}).empty());
  ASSERT_EQ(transport_.sent, (std::vector<Bytes>{{0x10, kIndex, 0x81, 0xF1, 0x01, 0, 0}}));
  fromDevice({0x10, kIndex, 0x81, 0xF1, 0x01, 0x12, 0x05});
  ASSERT_EQ(transport_.sent.back(), (Bytes{0x10, kIndex, 0x81, 0xF1, 0x02, 0, 0}));
  fromDevice({0x10, kIndex, 0x81, 0xF1, 0x02, 0x00, 0x42});
  EXPECT_EQ(answers(), std::vector<Bytes>{answer(kIndex, 2, 0x1A, {0, 'R', 'Q', 'M', 0x12, 0x05, 0x00, 0x42, 1, 0x10,
                                                                   0x17})});
  // Answers with nothing pending are ignored; an error of the register is relayed.
  fromDevice({0x10, kIndex, 0x81, 0xF1, 0x02, 0x00, 0x42});
  EXPECT_TRUE(answers().empty());
  request(2, 1, {0});
  // The message names the failed read, 0x81 of 0xF1, and then code 3. The host gets that code
  // under the feature index and function it had asked for.
  fromDevice({0x10, kIndex, 0x8F, 0x81, 0xF1, 0x03, 0});
  EXPECT_EQ(answers(), std::vector<Bytes>{error(kIndex, 0x8F, 2, 0x1A, 3)});
  // The transport becomes a bit: 2 gives 1 << 2, or 0x04, and the product number 0x1017 follows.
  EXPECT_EQ(request(2, 0), std::vector<Bytes>{answer(kIndex, 2, 0x0A, {1, 0, 0, 0, 0, 0, 0x04, 0x10, 0x17})});
  EXPECT_EQ(request(2, 1, {1}), std::vector<Bytes>{error(kIndex, 0xFF, 2, 0x1A, 7)});
}

TEST_F(EmulatedFeaturesTest, FirmwareVersionWithoutADevicePathComesFromTheStoredInformation) {
  build(setA(), false);
  // With no registers to read, the answer comes at once. The version byte 0x23 is 35 in decimal
  // and is sent as the digits 0x35.
  f_.firmware->setInfo(0xC0A1, 3, "MCU", 0x23, 0x05, 1);
  EXPECT_EQ(request(2, 1, {0}),
            std::vector<Bytes>{answer(kIndex, 2, 0x1A, {0, 'M', 'C', 'U', 0x35, 0x05, 0x00, 0x01, 1, 0xC0, 0xA1})});
  EXPECT_EQ(request(2, 0)[0][10], 0x08);  // transport 3
}

TEST_F(EmulatedFeaturesTest, BatteryLevelStepsTable) {
  struct Case {
    uint8_t d0, d1;
    Bytes expected;
  };
  // Steps share levels: 1 and 2 read as 10, 3 and 4 as 30, 5 and 6 as 80, and 7 as 100. Step 0 and
  // anything above 7 read as 0. Where the second byte is not zero it is the next lower level, such
  // as 80 below 100.
  const std::vector<Case> cases = {
      {5, 0x21, {80, 0, 1}},  {7, 0x00, {100, 80, 0}}, {3, 0x22, {30, 10, 3}}, {1, 0x20, {10, 0, 0}},
      {0, 0x23, {0, 0, 7}},   {6, 0x25, {80, 0, 4}},   {4, 0x26, {30, 0, 2}},  {2, 0x24, {10, 0, 1}},
      {8, 0x00, {0, 0, 0}},   {0xFF, 0x00, {0, 0, 0}}, {5, 0x77, {80, 30, 7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "d0 " << int(c.d0) << " d1 " << int(c.d1));
    // Builds anew for each row, with register 0x07 in place of the default 0x0D.
    build(setA(), true, 0x07);
    EXPECT_TRUE(request(5, 0).empty());
    ASSERT_EQ(transport_.sent, (std::vector<Bytes>{{0x10, kIndex, 0x81, 0x07, 0, 0, 0}}));
    fromDevice({0x10, kIndex, 0x81, 0x07, c.d0, c.d1, 0});
    EXPECT_EQ(answers(), std::vector<Bytes>{answer(kIndex, 5, 0x0A, c.expected)});
  }
  // Uses the features left by the last row. The capability is known without a register read, so no
  // device reply is needed.
  EXPECT_EQ(request(5, 1), std::vector<Bytes>{answer(kIndex, 5, 0x1A, {4, 4, 0, 0, 0})});
}

TEST_F(EmulatedFeaturesTest, BatteryMileageCapabilityNoticesAndErrors) {
  build(setA(), true, 0x0D);
  request(5, 1, {}, 0x03);
  // 0x8B * 2 is 0x116, which has no bit of 0x60 set; that leaves 0x0B, and adding 0x60 gives 0x6B.
  // The 0x37 is passed through.
  fromDevice({0x10, kIndex, 0x81, 0x0D, 0x55, 0x37, 0x8B});
  // ((0x8B * 2) & 0x60 | 0x0B) + 0x60
  EXPECT_EQ(answers(), std::vector<Bytes>{answer(kIndex, 5, 0x13, {100, 6, 0x6B, 0x37, 10})});
  request(5, 0, {}, 0x04);
  fromDevice({0x10, kIndex, 0x81, 0x0D, 0x55, 0x00, 0x40});  // charging
  EXPECT_EQ(answers(), std::vector<Bytes>{answer(kIndex, 5, 0x04, {0x55, 0, 1})});
  fromDevice({0x10, kIndex, 0x0D, 0x7F, 0x00, 0x80, 0});  // a notice: level 127 reads as unknown, full
  // Nobody asked for this one, so its function byte is 0x00, without a caller's id.
  EXPECT_EQ(answers(), std::vector<Bytes>{answer(kIndex, 5, 0x00, {0, 0, 3})});
  fromDevice({0x10, kIndex, 0x0D, 0x00});  // too short
  EXPECT_TRUE(answers().empty());
  // Two requests wait for the same register. A single error must end both, in order, each under
  // its own function and id.
  request(5, 0, {}, 0x05);
  request(5, 1, {}, 0x06);
  fromDevice({0x10, kIndex, 0x8F, 0x81, 0x0D, 0x04, 0});
  EXPECT_EQ(answers(), (std::vector<Bytes>{error(kIndex, 0x8F, 5, 0x05, 4), error(kIndex, 0x8F, 5, 0x16, 4)}));
  // The battery notices are switched on again when the link comes back.
  transport_.sent.clear();
  interface_->linkStatusChange(true);
  interface_->linkStatusChange(false);
  // The count covers both calls, so the write may go out on just one of them.
  EXPECT_EQ(std::count(transport_.sent.begin(), transport_.sent.end(), Bytes{0x10, kIndex, 0x80, 0x00, 0x10, 0, 0}),
            1);
}

TEST_F(EmulatedFeaturesTest, ControlTableRowsAndAnIndexPastTheCount) {
  build(setA());
  EXPECT_EQ(request(6, 0), std::vector<Bytes>{answer(kIndex, 6, 0x0A, {9})});
  EXPECT_EQ(request(6, 1, {5}), std::vector<Bytes>{answer(kIndex, 6, 0x1A, {0x00, 0x5B, 0x00, 0x3F, 0x31, 0, 3, 0x07})});
  // Rows are numbered from 0, so 9 is the first index past the nine rows.
  EXPECT_EQ(request(6, 1, {9, 0x53}), std::vector<Bytes>{error(kIndex, 0xFF, 6, 0x1A, 2)});
}

TEST_F(EmulatedFeaturesTest, DivertedButtonBecomesEvents) {
  build(setA());
  *shared_ = 0x02;
  // Divert 0x53 (button 4): the pan state is unchanged but the feature is not yet
  // configured, so the device is written first and the answer follows its confirmation.
  EXPECT_TRUE(request(6, 3, {0x00, 0x53, 0x03, 0x00, 0x00, 0x00}).empty());
  ASSERT_EQ(transport_.sent, (std::vector<Bytes>{{0x10, kIndex, 0x80, 0x01, 0x02, 0, 0}}));
  fromDevice({0x10, kIndex, 0x80, 0x01, 0, 0, 0});
  EXPECT_EQ(answers(), std::vector<Bytes>{answer(kIndex, 6, 0x3A, {0x00, 0x53, 0x03, 0, 0, 0})});
  EXPECT_EQ(request(6, 2, {0x00, 0x53}), std::vector<Bytes>{answer(kIndex, 6, 0x2A, {0x00, 0x53, 1, 0, 0})});

  // 0x0009 is buttons 1 and 4. The diverted button 4 is taken out and reported as control 0x53.
  // The event lists the controls held down, so repeating the mask sends nothing and releasing
  // sends an empty list.
  EXPECT_EQ(f_.controls->process_button_report(0x0009), 0x0001);
  EXPECT_EQ(answers(), std::vector<Bytes>{answer(kIndex, 6, 0x00, {0x00, 0x53, 0, 0, 0, 0, 0, 0})});
  EXPECT_EQ(f_.controls->process_button_report(0x0009), 0x0001);
  EXPECT_TRUE(answers().empty());
  EXPECT_EQ(f_.controls->process_button_report(0x0000), 0x0000);
  EXPECT_EQ(answers(), std::vector<Bytes>{answer(kIndex, 6, 0x00, {0, 0, 0, 0, 0, 0, 0, 0})});
  // Configured now: a change that leaves the pan state answers at once.
  EXPECT_EQ(request(6, 3, {0x00, 0x52, 0x03, 0x00, 0x00, 0x00}).size(), 1u);
}

TEST_F(EmulatedFeaturesTest, RemapKeepsAHeldPressOnItsOldTarget) {
  build(setA());
  request(6, 3, {0x00, 0x52, 0x00, 0x00, 0x51, 0x00});  // 0x52 (button 3) -> 0x51 (button 2)
  EXPECT_EQ(request(6, 2, {0x00, 0x52}), std::vector<Bytes>{answer(kIndex, 6, 0x2A, {0x00, 0x52, 0, 0x00, 0x51})});
  // The remap already works although the device has confirmed nothing: button 3, 0x0004, arrives
  // as button 2, 0x0002.
  EXPECT_EQ(f_.controls->process_button_report(0x0004), 0x0002);
  request(6, 3, {0x00, 0x52, 0x00, 0x00, 0x50, 0x00});  // now -> 0x50, while held
  // The press keeps the target it started with. If it moved now, the system would see button 2 go
  // up and button 1 go down in the middle of a press.
  EXPECT_EQ(f_.controls->process_button_report(0x0004), 0x0002);
  EXPECT_EQ(f_.controls->process_button_report(0x0000), 0x0000);
  EXPECT_EQ(f_.controls->process_button_report(0x0004), 0x0001);
  // Remapping to itself undoes it; a target without a button makes presses vanish.
  request(6, 3, {0x00, 0x52, 0x00, 0x00, 0x52, 0x00});
  // The release has to come first, because the button is still held from the step before and would
  // keep its old target.
  EXPECT_EQ(f_.controls->process_button_report(0x0000), 0x0000);
  EXPECT_EQ(f_.controls->process_button_report(0x0004), 0x0004);
  request(6, 3, {0x00, 0x52, 0x00, 0x00, 0xC4, 0x00});
  EXPECT_EQ(f_.controls->process_button_report(0x0000), 0x0000);
  EXPECT_EQ(f_.controls->process_button_report(0x0004), 0x0000);
}

TEST_F(EmulatedFeaturesTest, DivertedPanControlSwitchesSmartScrollAndThePan) {
  build(setA());
  *shared_ = 0x42;  // smart scroll and high-resolution wheel on
  request(6, 3, {0x00, 0x5B, 0x03, 0x00, 0x00, 0x00});
  // 0x42 loses bit 0x02 and keeps 0x40, so the wheel's setting survives.
  EXPECT_EQ(transport_.sent.back(), (Bytes{0x10, kIndex, 0x80, 0x01, 0x40, 0, 0}));
  fromDevice({0x10, kIndex, 0x80, 0x01, 0, 0, 0});
  answers();
  // While the control is diverted the pan is swallowed. It passes again as soon as the diversion
  // is undone, before the device has replied.
  EXPECT_EQ(f_.controls->process_acpan_report(5), 0);
  request(6, 3, {0x00, 0x5B, 0x02, 0x00, 0x00, 0x00});
  EXPECT_EQ(transport_.sent.back(), (Bytes{0x10, kIndex, 0x80, 0x01, 0x42, 0, 0}));
  EXPECT_EQ(f_.controls->process_acpan_report(5), 5);
  // The device refuses: the error is relayed and the next request writes again.
  fromDevice({0x10, kIndex, 0x8F, 0x80, 0x01, 0x05, 0});
  EXPECT_EQ(answers(), std::vector<Bytes>{error(kIndex, 0x8F, 6, 0x3A, 5)});
  // Remapping 0x5D elsewhere turns smart scroll off as well.
  request(6, 3, {0x00, 0x5D, 0x00, 0x00, 0x50, 0x00});
  EXPECT_EQ(transport_.sent.back(), (Bytes{0x10, kIndex, 0x80, 0x01, 0x40, 0, 0}));
}

TEST_F(EmulatedFeaturesTest, HighResolutionWheel) {
  build(setA());
  EXPECT_EQ(request(7, 0), std::vector<Bytes>{answer(kIndex, 7, 0x0A, {0x08, 0x08, 0, 0})});
  EXPECT_EQ(request(7, 3), std::vector<Bytes>{error(kIndex, 0xFF, 7, 0x3A, 7)});
  request(7, 2, {0x04});  // invert only
  // The mode reaches the device through the shared register, so this answer waits for a
  // confirmation too.
  fromDevice({0x10, kIndex, 0x80, 0x01, 0, 0, 0});
  EXPECT_EQ(answers(), std::vector<Bytes>{answer(kIndex, 7, 0x2A, {0x04})});
  EXPECT_EQ(f_.hiResWheel->process_wheel_report(1), -1);
  // Inverting -128 gives 128, which a signed byte cannot hold, so the result stops at 127.
  EXPECT_EQ(f_.hiResWheel->process_wheel_report(-128), 127);
  request(7, 2, {0x03});  // divert, high resolution
  // High resolution adds 0x40 to the smart scroll bit 0x02 already in the shared byte.
  EXPECT_EQ(transport_.sent.back(), (Bytes{0x10, kIndex, 0x80, 0x01, 0x42, 0, 0}));
  fromDevice({0x10, kIndex, 0x80, 0x01, 0, 0, 0});
  answers();
  EXPECT_EQ(f_.hiResWheel->process_wheel_report(-3), 0);
  // The system got 0, and the host gets the movement in 16 bits, high byte first: -3 is 0xFFFD.
  EXPECT_EQ(answers(), std::vector<Bytes>{answer(kIndex, 7, 0x00, {0x11, 0xFF, 0xFD})});
  EXPECT_EQ(f_.hiResWheel->process_button_report(0x8001), 0x0001);
  EXPECT_EQ(request(7, 1), std::vector<Bytes>{answer(kIndex, 7, 0x1A, {0x03})});
}

TEST_F(EmulatedFeaturesTest, HighResolutionWheelWithoutADevicePath) {
  build(setA(), false);
  // The mode cannot be written anywhere, so the request fails at once instead of waiting.
  EXPECT_EQ(request(7, 2, {0x02}), std::vector<Bytes>{error(kIndex, 0xFF, 7, 0x2A, 9)});
}

TEST_F(EmulatedFeaturesTest, WheelDiversion) {
  build(setB());
  EXPECT_EQ(f_.wheelDiversion->process_wheel_report(4), 4);
  // Answered with no device involved. The answer echoes 0x03, but the state read back at the end
  // is 0x01.
  EXPECT_EQ(request(7, 1, {0x03}), std::vector<Bytes>{answer(kIndex, 7, 0x1A, {0x03})});
  EXPECT_EQ(f_.wheelDiversion->process_wheel_report(-2), 0);
  // -2 goes to the host as 0xFE. A movement of 0 makes no event.
  EXPECT_EQ(answers(), std::vector<Bytes>{answer(kIndex, 7, 0x00, {0xFE})});
  EXPECT_EQ(f_.wheelDiversion->process_wheel_report(0), 0);
  EXPECT_TRUE(answers().empty());
  EXPECT_EQ(request(7, 0), std::vector<Bytes>{answer(kIndex, 7, 0x0A, {0x01})});
}

TEST_F(EmulatedFeaturesTest, PointerScalingClampsAndRunsTheSensorHigh) {
  build(setA());
  struct Case {
    Bytes scale;
    uint16_t stored;
  };
  // The scale is held between 16 and 4096, or 1/16 to 16 times: 0x0008 is 8 and rises to 16, while
  // 0x2000 is 8192 and falls to 4096.
  for (const Case& c : std::vector<Case>{{{0x00, 0x08}, 16}, {{0x20, 0x00}, 4096}, {{0x01, 0x00}, 256}}) {
    request(8, 1, c.scale);
    fromDevice({0x10, kIndex, 0x80, 0x63, 0, 0, 0});
    answers();
    EXPECT_EQ(f_.pointerScaling->requestedScale(), c.stored);
  }
  transport_.sent.clear();
  // The loop ended at 1.0, so going to 2.0 has to write the sensor first.
  EXPECT_TRUE(request(8, 1, {0x02, 0x00}).empty());
  EXPECT_EQ(transport_.sent, (std::vector<Bytes>{{0x10, kIndex, 0x80, 0x63, 142, 0, 0}}));
  fromDevice({0x10, kIndex, 0x80, 0x63, 0, 0, 0});
  EXPECT_EQ(answers(), std::vector<Bytes>{answer(kIndex, 8, 0x1A, {0x02, 0x00})});
  // With the sensor set high, less is left to multiply: 512 * 171 / 256 is 342.
  EXPECT_EQ(f_.pointerScaling->effectiveScale(), 342u);
  // Motion times 342/256 with the fraction carried: 3 -> 4 (rem 2), 3 -> 4 (rem 4) ...
  std::vector<int> xs;
  for (int i = 0; i < 4; ++i) {
    uint8_t xy[3];
    pack12(xy, 3, -2000);
    f_.pointerScaling->process_mouse_12bit_report(xy);
    auto [x, y] = unpack12(xy);
    xs.push_back(x);
    // -2000 * 342 / 256 is about -2672, below what 12 bits hold, so it stops at -2048.
    EXPECT_EQ(y, -2048);
  }
  // 3 * 342 is 1026, or 4 * 256 + 2. Four rounds carry only 8 in all, far from the 256 that would
  // make a 5.
  EXPECT_EQ(xs, (std::vector<int>{4, 4, 4, 4}));
  uint8_t small[2] = {100, static_cast<uint8_t>(-100)};
  f_.pointerScaling->process_mouse_8bit_report(small);
  // 100 scales to about 133, so both bytes stop at their limits.
  EXPECT_EQ(static_cast<int8_t>(small[0]), 127);
  EXPECT_EQ(static_cast<int8_t>(small[1]), -128);
  // Another high scale keeps the sensor high and answers at once.
  EXPECT_EQ(request(8, 1, {0x03, 0x00}).size(), 1u);
}

TEST_F(EmulatedFeaturesTest, PointerScalingWithoutADevicePathTakesEffectButAnswersError9) {
  build(setA(), false);
  EXPECT_EQ(request(8, 1, {0x02, 0x00}), std::vector<Bytes>{error(kIndex, 0xFF, 8, 0x1A, 9)});
  // With no sensor to share the work, the whole 512 is applied to the motion.
  EXPECT_EQ(f_.pointerScaling->effectiveScale(), 512u);
  EXPECT_EQ(request(8, 0), std::vector<Bytes>{answer(kIndex, 8, 0x0A, {0x02, 0x00})});
}

}  // namespace
}  // namespace corvdrv
