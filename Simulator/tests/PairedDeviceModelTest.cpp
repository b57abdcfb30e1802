// The devices corv-sim-receiver pairs, asked through the receiver as a host asks them, and
// the control commands it plays.

#include <gtest/gtest.h>

#include <chrono>

#include "Platform/runloop/FakeClock.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "Simulator/BatteryFeatures.h"
#include "Simulator/ControlCommand.h"
#include "Simulator/FirmwareInfoFeature.h"
#include "Simulator/GesturesFeature.h"
#include "Simulator/IdentityFeatures.h"
#include "Simulator/PairedDeviceModel.h"
#include "Simulator/ReceiverLayout.h"
#include "Simulator/SimulatedReceiver.h"
#include "Simulator/SupportedModels.h"

namespace sim {
namespace {

// Pairs a mouse in slot 0 and a keyboard in slot 1 of a six-slot receiver. Requests go through the
// receiver while control commands are given the model object; both reach the same device state, so
// a write made with ask() shows in the next control answer.
class PairedDeviceModelTest : public ::testing::Test {
 protected:
  // The body may use mouse and keyboard because members are initialised before it runs, in the
  // order they are declared.
  PairedDeviceModelTest() : receiver(6) {
    receiver.pair(0, mouse.paired);
    receiver.pair(1, keyboard.paired);
  }

  // The one answer of the device in `slot` to a long request.
  Bytes ask(unsigned slot, uint8_t featureIndex, uint8_t function, Bytes params = {}) {
    // Zero filled to the size of a long report, so missing parameters read as 0. No more than 16
    // fit after the header.
    Bytes r(20, 0);
    r[0] = 0x11;
    // Device indexes start at 1, so slot 0 is index 0x01; 0xFF is the receiver itself.
    r[1] = static_cast<uint8_t>(slot + 1);
    r[2] = featureIndex;
    r[3] = static_cast<uint8_t>(function << 4 | 0x0A);
    std::copy(params.begin(), params.end(), r.begin() + 4);
    auto answers = receiver.handle(r);
    EXPECT_EQ(answers.size(), 1u);
    // The EXPECT above does not stop the test. An empty result makes a caller's at() throw instead
    // of reading past the end.
    if (answers.empty()) return {};
    EXPECT_EQ(answers[0][1], slot + 1);
    EXPECT_EQ(answers[0][2], featureIndex) << "an error answer";
    // The header is cut off, so at(0) in the tests is the first payload byte, byte 4 of the
    // report.
    return Bytes(answers[0].begin() + 4, answers[0].end());
  }
  uint8_t indexOf(unsigned slot, uint16_t feature) {
    // Asks the root, at index 0, for the feature id, high byte first: 0x1D4B is sent as 1D 4B. A
    // result of 0 means the device lacks the feature.
    return ask(slot, 0, 0, {static_cast<uint8_t>(feature >> 8), static_cast<uint8_t>(feature)}).at(0);
  }
  uint32_t unitId(unsigned slot) {
    const Bytes r = ask(slot, indexOf(slot, kFeatureFirmwareInfo), 0);
    // Byte 0 is the entity count, so the id starts at byte 1, high byte first.
    return uint32_t(r.at(1)) << 24 | uint32_t(r.at(2)) << 16 | uint32_t(r.at(3)) << 8 | r.at(4);
  }
  std::string name(unsigned slot) {
    const uint8_t index = indexOf(slot, kFeatureDeviceNameType);
    // Function 0 gives the length of the name, which decides how many reads of function 1 follow.
    const size_t length = ask(slot, index, 0).at(0);
    std::string text;
    // Read in parts of 16 characters from an offset, as a host reads a long name.
    while (text.size() < length) {
      // The offset is the number of characters read so far. A name of 21 characters takes two
      // reads, at offsets 0 and 16.
      const Bytes r = ask(slot, index, 1, {static_cast<uint8_t>(text.size())});
      // The last part is filled up to the report's size; min() keeps that filling out of the name.
      // Of 21 characters the second read adds 5.
      text.append(r.begin(), r.begin() + static_cast<long>(std::min<size_t>(16, length - text.size())));
    }
    return text;
  }

  // The slot given here goes into the unit id, so it has to be the slot the constructor pairs the
  // device in.
  PairedDeviceModel mouse = pairedDeviceModel(0, 0x4082, "Sim Mouse", PairedDeviceKind::kMouse);
  PairedDeviceModel keyboard = pairedDeviceModel(1, 0x408A, "Sim Keyboard", PairedDeviceKind::kKeyboard);
  SimulatedReceiver receiver;
};

TEST_F(PairedDeviceModelTest, EachDeviceAnswersItsOwnIdentity) {
  for (uint16_t feature : {kFeatureFirmwareInfo, kFeatureDeviceNameType, kFeatureSpecialKeys, uint16_t(0x1D4B)}) {
    EXPECT_NE(indexOf(0, feature), 0) << std::hex << feature;
    EXPECT_NE(indexOf(1, feature), 0) << std::hex << feature;
  }
  EXPECT_NE(unitId(0), 0u);
  EXPECT_NE(unitId(1), 0u);
  // The unit id is made from the slot and the product id, which keeps the two devices apart.
  EXPECT_NE(unitId(0), unitId(1));
  EXPECT_EQ(unitId(0), pairedDeviceUnitId(0, 0x4082));
  // The serial the receiver holds for the slot is the id the device itself reports, so a host can
  // match the two sources.
  EXPECT_EQ(mouse.paired.serial, unitId(0));
  EXPECT_EQ(name(0), "Sim Mouse");
  EXPECT_EQ(name(1), "Sim Keyboard");
  // Types: mouse 3, keyboard 0; the product id is the firmware's first.
  EXPECT_EQ(ask(0, indexOf(0, kFeatureDeviceNameType), 2).at(0), 3);
  EXPECT_EQ(ask(1, indexOf(1, kFeatureDeviceNameType), 2).at(0), 0);
  const Bytes firmware = ask(0, indexOf(0, kFeatureFirmwareInfo), 0);
  // The product id is in bytes 7 and 8 of the answer, high byte first: 40 82.
  EXPECT_EQ(firmware.at(7) << 8 | firmware.at(8), 0x4082);
  // Serial numbers differ too.
  EXPECT_NE(ask(0, indexOf(0, kFeatureFirmwareInfo), 2), ask(1, indexOf(1, kFeatureFirmwareInfo), 2));
}

TEST_F(PairedDeviceModelTest, ATouchpadIsOneByItsTypesAndTouchSurface) {
  PairedDeviceModel touchpad = pairedDeviceModel(2, 0x40A9, "Sim Touchpad", PairedDeviceKind::kTouchpad);
  receiver.pair(2, touchpad.paired);
  // The receiver and the device number their types differently: a touchpad is 9 in the pairing
  // data and 4 in the device's own answer two lines below.
  EXPECT_EQ(touchpad.paired.deviceType, 9) << "the receiver's touchpad type";
  EXPECT_EQ(name(2), "Sim Touchpad");
  EXPECT_EQ(ask(2, indexOf(2, kFeatureDeviceNameType), 2).at(0), 4);
  const uint8_t gestures = indexOf(2, kFeatureGestures);
  ASSERT_NE(gestures, 0);
  const uint16_t first = touchSurfaceGestures().descriptor.at(0);
  // The two zeros are the offset into the descriptor, so the page begins with its first 16-bit
  // word. The rest of the page is not compared.
  const Bytes page = ask(2, gestures, 0, {0, 0});
  EXPECT_EQ(page.at(0) << 8 | page.at(1), first) << "the touch surface's descriptor";
  EXPECT_EQ(indexOf(0, kFeatureGestures), 0) << "a mouse has none";
}

TEST_F(PairedDeviceModelTest, CommandsPlayPressesOfDivertedControlsUnderTheSlotsIndex) {
  // The command's second value is the slot and the third the control, so this acts on the keyboard
  // in slot 1, device index 0x02.
  const ControlCommand press{ControlCommand::Action::kPress, 1, 0x53};
  const ControlCommand release{ControlCommand::Action::kRelease, 1, 0x53};
  // Not diverted: the device keeps the press to itself.
  EXPECT_TRUE(controlCommandReports(press, keyboard).empty());
  EXPECT_TRUE(controlCommandReports(release, keyboard).empty());

  const ControlCommand query{ControlCommand::Action::kReporting, 1, 0x53};
  // A reporting query ends with the control's reporting byte in hex: 00 before the host wrote
  // anything, 01 once the control is diverted.
  EXPECT_EQ(controlAnswerLine(query, keyboard), "reporting 1 53 00");
  const uint8_t keys = indexOf(1, kFeatureSpecialKeys);
  // Both bits are needed: kDiverted is the new value and kDivertChange says that it is to be
  // applied. Without the second the device would keep its old setting.
  ask(1, keys, 3, {0x00, 0x53, special_keys::kDivertChange | special_keys::kDiverted, 0, 0, 0});
  EXPECT_EQ(controlAnswerLine(query, keyboard), "reporting 1 53 01");
  EXPECT_TRUE(controlCommandReports(query, keyboard).empty());
  auto down = controlCommandReports(press, keyboard);
  ASSERT_EQ(down.size(), 1u);
  // The payload lists the controls held down, two bytes each. A press of 0x53 gives 00 53 and the
  // release an empty list, all zeros.
  EXPECT_EQ(Bytes(down[0].begin(), down[0].begin() + 8), (Bytes{0x11, 0x02, keys, 0x00, 0x00, 0x53, 0x00, 0x00}));
  auto up = controlCommandReports(release, keyboard);
  ASSERT_EQ(up.size(), 1u);
  EXPECT_EQ(Bytes(up[0].begin(), up[0].begin() + 8), (Bytes{0x11, 0x02, keys, 0x00, 0x00, 0x00, 0x00, 0x00}));
}

// The remap query answers the control the host last remapped the control to; a power
// cycle forgets it with the rest of the reporting.
TEST_F(PairedDeviceModelTest, TheRemapQueryAnswersTheControlTheHostRemappedTo) {
  const ControlCommand remap{ControlCommand::Action::kRemap, 0, 0x53};
  EXPECT_EQ(parseControlCommand("remap 0 53"), remap);
  EXPECT_EQ(controlAnswerLine(remap, mouse), "remap 0 53 0000");
  // Payload bytes 3 and 4 name the target 0x0052. The reporting byte is 0, so a remap takes effect
  // without any apply bit.
  ask(0, indexOf(0, kFeatureSpecialKeys), 3, {0x00, 0x53, 0, 0x00, 0x52, 0});
  EXPECT_EQ(controlAnswerLine(remap, mouse), "remap 0 53 0052");
  // The remap belongs to control 0x53 alone; another control of the same mouse still answers 0000.
  EXPECT_EQ(controlAnswerLine(ControlCommand{ControlCommand::Action::kRemap, 0, 0x56}, mouse), "remap 0 56 0000");
  EXPECT_TRUE(playControlCommand(ControlCommand{ControlCommand::Action::kForget, 0, 0}, receiver, mouse).empty());
  EXPECT_EQ(controlAnswerLine(remap, mouse), "remap 0 53 0000");
}

TEST_F(PairedDeviceModelTest, WritesAreCountedPerControlAndForgottenReportingStopsPresses) {
  const ControlCommand writes{ControlCommand::Action::kWrites, 0, 0x53};
  EXPECT_EQ(controlAnswerLine(writes, mouse), "writes 0 53 0");
  const uint8_t keys = indexOf(0, kFeatureSpecialKeys);
  // The second write repeats the first and still counts, so the number is of requests received and
  // not of changes made.
  for (int i = 0; i < 2; ++i) ask(0, keys, 3, {0x00, 0x53, special_keys::kDivertChange | special_keys::kDiverted, 0, 0, 0});
  ask(0, keys, 3, {0x00, 0x56, special_keys::kDivertChange | special_keys::kDiverted, 0, 0, 0});
  EXPECT_EQ(controlAnswerLine(writes, mouse), "writes 0 53 2");
  EXPECT_EQ(controlAnswerLine(ControlCommand{ControlCommand::Action::kWrites, 0, 0x56}, mouse), "writes 0 56 1");

  // A power cycle: the reporting is gone (the count of writes stays), presses stay with the device.
  EXPECT_TRUE(playControlCommand(ControlCommand{ControlCommand::Action::kForget, 0, 0}, receiver, mouse).empty());
  EXPECT_EQ(controlAnswerLine(ControlCommand{ControlCommand::Action::kReporting, 0, 0x53}, mouse), "reporting 0 53 00");
  // Tests that count writes across a power cycle have to reckon from the old value, as forget
  // clears the reporting but not this count.
  EXPECT_EQ(controlAnswerLine(writes, mouse), "writes 0 53 2");
  EXPECT_TRUE(playControlCommand(ControlCommand{ControlCommand::Action::kPress, 0, 0x53}, receiver, mouse).empty());
  // A press is an action and not a query, so it has no answer line.
  EXPECT_FALSE(controlAnswerLine(ControlCommand{ControlCommand::Action::kPress, 0, 0x53}, mouse));
}

TEST_F(PairedDeviceModelTest, ABusyDeviceAnswersBusyToAsManySpecialKeysRequestsAsSetThenAnswersAgain) {
  const uint8_t keys = indexOf(0, kFeatureSpecialKeys);
  const ControlCommand left{ControlCommand::Action::kBusyLeft, 0, 0};
  EXPECT_EQ(controlAnswerLine(left, mouse), "busyleft 0 0");
  // Designated initialisers are used because count comes after fields a busy command has no use
  // for.
  EXPECT_TRUE(playControlCommand(ControlCommand{.action = ControlCommand::Action::kBusy, .slot = 0, .count = 2}, receiver, mouse).empty());
  EXPECT_EQ(controlAnswerLine(left, mouse), "busyleft 0 2");
  // Its other features answer as ever.
  EXPECT_NE(indexOf(0, kFeatureFirmwareInfo), 0);
  // The lookup above went to the root and used up none of the Busy answers, so the count is still
  // 2.
  EXPECT_EQ(controlAnswerLine(left, mouse), "busyleft 0 2");
  Bytes request(20, 0);
  request[0] = 0x11;
  request[1] = 0x01;
  request[2] = keys;
  request[3] = 0x0A;
  // Each special keys request takes one Busy answer, so these two bring the count from 2 to 0 and
  // the third below is answered normally.
  for (int i = 0; i < 2; ++i) {
    const auto answers = receiver.handle(request);
    ASSERT_EQ(answers.size(), 1u);
    // The error report: 0xFF, then the request's feature index and function, then Busy (8).
    EXPECT_EQ(Bytes(answers[0].begin() + 1, answers[0].begin() + 6), (Bytes{0x01, 0xFF, keys, 0x0A, 0x08})) << i;
  }
  EXPECT_EQ(controlAnswerLine(left, mouse), "busyleft 0 0");
  const auto answered = receiver.handle(request);
  ASSERT_EQ(answered.size(), 1u);
  // A normal answer has the feature's index in byte 2, where an error has 0xFF.
  EXPECT_EQ(answered[0][2], keys);
}

// A Pivex wheel answers as told: a held or late request is carried out and answered under
// the slot's index only when its time comes, a refused or unanswered one is never carried
// out; the rest of the device answers as before.
TEST_F(PairedDeviceModelTest, APivexWheelCarriesOutOnlyTheRequestsItAnswers) {
  // The loop runs on this clock and so is declared after it. Late answers move with loop.advance()
  // and not with real time.
  runloop::FakeClock clock;
  runloop::ManualRunLoop loop(clock);
  // The fixture paired the mouse before the wheel was added, yet the lookup through the receiver
  // finds it: the paired device and the model share one device.
  givePivexWheel(mouse, 0, true, false);
  std::vector<Bytes> sent;
  // An answer given after handle() has returned cannot be its result; it arrives through this
  // callback instead. So an empty handle() and a growing sent mean a delayed answer.
  mouse.pivexAnswers->attach(loop, [&](Bytes report) { sent.push_back(std::move(report)); });
  const uint8_t pivex = indexOf(0, kFeaturePivex);
  ASSERT_NE(pivex, 0);
  // A write of free spin (function 1, mode 1).
  Bytes write(20, 0);
  write[0] = 0x11;
  write[1] = 0x01;
  write[2] = pivex;
  // Function 1 in the high nibble and 0xA in the low one; the answer has to bring back the same
  // byte.
  write[3] = 0x1A;
  write[4] = 1;
  // The parsed command is dereferenced unchecked, so a line given here must be valid.
  const auto play = [&](const char* line) { playControlCommand(*parseControlCommand(line), receiver, mouse); };
  const auto mode = [&] { return controlAnswerLine(*parseControlCommand("wheelmode 0"), mouse); };
  EXPECT_EQ(mode(), "wheelmode 0 2");

  // Setting 1 holds requests: handle() returns nothing, the held count becomes 1 and the mode
  // stays 2 although the write asked for 1.
  play("pivex 0 1");
  EXPECT_TRUE(receiver.handle(write).empty());
  EXPECT_EQ(controlAnswerLine(*parseControlCommand("pivexheld 0"), mouse), "pivexheld 0 1");
  EXPECT_EQ(mode(), "wheelmode 0 2") << "carried out before it was answered";
  EXPECT_NE(indexOf(0, kFeatureSpecialKeys), 0) << "the rest of the device does not answer";
  play("pivex 0 2");
  // Changing to setting 2 sends the held answer at once, without a turn of the loop, and carries
  // out its write. Requests that come from now on are refused.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Bytes(sent[0].begin() + 1, sent[0].begin() + 5), (Bytes{0x01, pivex, 0x1A, 1}));
  EXPECT_EQ(mode(), "wheelmode 0 1");

  // Asks for mode 2 while the wheel is in mode 1, so that a write wrongly carried out would show
  // in mode().
  write[4] = 2;
  const auto refused = receiver.handle(write);
  ASSERT_EQ(refused.size(), 1u);
  // The refusal comes straight back from handle(): 0xFF, the feature index, the function byte and
  // Busy (8).
  EXPECT_EQ(Bytes(refused[0].begin() + 1, refused[0].begin() + 6), (Bytes{0x01, 0xFF, pivex, 0x1A, 0x08}));
  // Setting 3 gives no answer at all, neither from handle() nor later through the callback.
  play("pivex 0 3");
  EXPECT_TRUE(receiver.handle(write).empty());
  EXPECT_EQ(mode(), "wheelmode 0 1") << "a refused or unanswered write was carried out";

  // The delay is in hex milliseconds: 1F4 is 500, so nothing may come at 499 and the answer is due
  // one millisecond later.
  play("pivexlate 0 1F4");
  EXPECT_TRUE(receiver.handle(write).empty());
  loop.advance(std::chrono::milliseconds(499));
  EXPECT_EQ(sent.size(), 1u);
  loop.advance(std::chrono::milliseconds(1));
  // The two answers are the held one and the late one. The write left unanswered under setting 3
  // never adds a third.
  EXPECT_EQ(sent.size(), 2u);
  // The late write is carried out together with its answer, moving the mode from 1 to 2.
  EXPECT_EQ(mode(), "wheelmode 0 2");
  // The settings end at 3, so the parser refuses 4 and no device sees it.
  EXPECT_EQ(parseControlCommand("pivex 0 4"), std::nullopt);
}

TEST_F(PairedDeviceModelTest, ADeviceBusyWithEverythingAnswersBusyToAnyFeatureButItsRoot) {
  const uint8_t firmware = indexOf(0, kFeatureFirmwareInfo);
  ASSERT_NE(firmware, 0);
  EXPECT_TRUE(playControlCommand(ControlCommand{.action = ControlCommand::Action::kBusyAll, .slot = 0, .count = 1},
                                 receiver, mouse).empty());
  // The same query reports what is left of busy and of busyall.
  EXPECT_EQ(controlAnswerLine(ControlCommand{ControlCommand::Action::kBusyLeft, 0, 0}, mouse), "busyleft 0 1");
  // Byte 2 stays 0, the root's index. The request for the firmware feature below is a copy with
  // that one byte changed, so the feature index alone decides between the two outcomes.
  Bytes root(20, 0);
  root[0] = 0x11;
  root[1] = 0x01;
  root[3] = 0x0A;
  // The root answers as ever and takes none of the Busy answers.
  const auto rootAnswer = receiver.handle(root);
  ASSERT_EQ(rootAnswer.size(), 1u);
  // Were the root to take the one Busy answer, feature lookups would fail and the firmware request
  // below would be answered normally.
  EXPECT_NE(rootAnswer[0][2], 0xFF);
  Bytes request = root;
  request[2] = firmware;
  const auto busy = receiver.handle(request);
  ASSERT_EQ(busy.size(), 1u);
  EXPECT_EQ(Bytes(busy[0].begin() + 1, busy[0].begin() + 6), (Bytes{0x01, 0xFF, firmware, 0x0A, 0x08}));
  EXPECT_EQ(controlAnswerLine(ControlCommand{ControlCommand::Action::kBusyLeft, 0, 0}, mouse), "busyleft 0 0");
  const auto answered = receiver.handle(request);
  ASSERT_EQ(answered.size(), 1u);
  EXPECT_EQ(answered[0][2], firmware);
}

TEST_F(PairedDeviceModelTest, LinkCommandsChangeTheSlotAndTellTheHost) {
  auto down = playControlCommand(ControlCommand{ControlCommand::Action::kDisconnect, 0, 0}, receiver, mouse);
  ASSERT_EQ(down.size(), 1u);
  // connectionNotification() tells the slot's present link state, so the comparison has to come
  // before the connect command below.
  EXPECT_EQ(down[0], receiver.connectionNotification(0));
  EXPECT_FALSE(receiver.slot(0)->linkUp);
  // A request to a device whose link is down gets the receiver's error (0x8F), not the device's answer.
  Bytes request(20, 0);
  request[0] = 0x11;
  request[1] = 0x01;
  request[3] = 0x0A;
  auto refused = receiver.handle(request);
  ASSERT_EQ(refused.size(), 1u);
  // The reply comes from the receiver: 0x8F in byte 2 instead of the device's 0xFF error, with the
  // code in byte 5.
  EXPECT_EQ(refused[0][2], vxr10::kErrorReply);
  EXPECT_EQ(refused[0][5], static_cast<uint8_t>(vxr10::Error::ConnectFail));

  auto up = playControlCommand(ControlCommand{ControlCommand::Action::kConnect, 0, 0}, receiver, mouse);
  ASSERT_EQ(up.size(), 1u);
  EXPECT_EQ(up[0], receiver.connectionNotification(0));
  // Both notifications are for slot 0 and differ because the link state does.
  EXPECT_NE(up[0], down[0]);
  EXPECT_TRUE(receiver.slot(0)->linkUp);
  EXPECT_TRUE(receiver.slot(1)->linkUp);
}

// The host's read of the receiver's activity counters.
Bytes activityCountersRead() {
  Bytes read(20, 0);
  read[0] = 0x11;
  // 0xFF addresses the receiver itself and not a paired device.
  read[1] = 0xFF;
  read[2] = 0x83;  // read long register
  read[3] = 0xB3;  // activity counters
  return read;
}

TEST_F(PairedDeviceModelTest, TheActivityCommandSetsTheCounterTheHostReads) {
  const Bytes read = activityCountersRead();
  auto before = receiver.handle(read);
  ASSERT_EQ(before.size(), 1u);
  // The counters start at byte 4 with one byte a slot: byte 4 is slot 0 and byte 5 slot 1.
  EXPECT_EQ(before[0][4], 1) << "a slot whose link is up counts 1";
  EXPECT_TRUE(playControlCommand(*parseControlCommand("activity 0 2A"), receiver, mouse).empty());
  auto after = receiver.handle(read);
  ASSERT_EQ(after.size(), 1u);
  // The command's value is hex, so 2A arrives on the wire unchanged as 0x2A.
  EXPECT_EQ(after[0][4], 0x2A);
  EXPECT_EQ(after[0][5], before[0][5]) << "other slots keep their counters";
}

TEST_F(PairedDeviceModelTest, RefusedActivityReadsAreCountedDownAndAnswered) {
  const Bytes read = activityCountersRead();
  // Counters of the receiver are asked with receiverAnswerLine(), which takes no device;
  // controlAnswerLine() serves the queries about a paired one.
  const auto left = [&] { return receiverAnswerLine(*parseControlCommand("activityleft 0"), receiver); };
  EXPECT_EQ(left(), "activityleft 0 0");
  EXPECT_TRUE(playControlCommand(*parseControlCommand("refuseactivity 0 2"), receiver, mouse).empty());
  EXPECT_EQ(left(), "activityleft 0 2");
  auto refused = receiver.handle(read);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0][2], 0x8F) << "an error reply";
  // Each refused read takes one from the count: 2, then 1, then 0, after which the third read is
  // answered.
  EXPECT_EQ(left(), "activityleft 0 1");
  receiver.handle(read);
  EXPECT_EQ(left(), "activityleft 0 0");
  EXPECT_EQ(receiver.handle(read)[0][2], 0x83) << "answered again";
  // busyleft is a question about a device, so the receiver has no line for it.
  EXPECT_EQ(receiverAnswerLine(*parseControlCommand("busyleft 0"), receiver), std::nullopt);
}

// Supported models paired as corv-sim-receiver's --model pairs them.
class PairedSupportedModelTest : public PairedDeviceModelTest {
 protected:
  // The base fixture has already filled slots 0 and 1, so these four take 2 to 5 and the six-slot
  // receiver is full.
  PairedSupportedModelTest() {
    receiver.pair(2, colvetMouse.paired);
    receiver.pair(3, colvetKeyboard.paired);
    receiver.pair(4, trackball.paired);
    receiver.pair(5, dialKeyboard.paired);
  }
  // An empty name gives a made one, such as "Simulated mouse 6B015"; a name passed in, as for the
  // keyboard below, is used as it is. supportedModel() returns a pointer, so the id must be one it
  // knows.
  PairedDeviceModel colvetMouse = pairedSupportedModel(2, *supportedModel(0x6B015), "");
  PairedDeviceModel colvetKeyboard = pairedSupportedModel(3, *supportedModel(0x6B33B), "Colvet Keyboard");
  PairedDeviceModel trackball = pairedSupportedModel(4, *supportedModel(0x6B01D), "");
  PairedDeviceModel dialKeyboard = pairedSupportedModel(5, *supportedModel(0x6B350), "");
};

TEST_F(PairedSupportedModelTest, ModelsAnswerTheirModelIdTypeNameAndControls) {
  struct Row {
    unsigned slot;
    uint32_t modelId;
    uint8_t type;
    const char* name;
    bool fnInversion;
  } rows[] = {{2, 0x6B015, 3, "Simulated mouse 6B015", false},
              {3, 0x6B33B, 0, "Colvet Keyboard", true},
              {4, 0x6B01D, 3, "Simulated mouse 6B01D", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const SupportedModel& model = *supportedModel(row.modelId);
    const Bytes firmware = ask(row.slot, indexOf(row.slot, kFeatureFirmwareInfo), 0);
    // Bytes 5 to 8 together are the 32-bit model id: 0x6B015 is sent as 00 06 B0 15.
    EXPECT_EQ(uint32_t(firmware.at(5) << 8 | firmware.at(6)) << 16 | uint32_t(firmware.at(7) << 8 | firmware.at(8)),
              row.modelId);
    // The unit id takes just the low 16 bits of the model id, here B015, the same part the
    // receiver holds as the product id.
    EXPECT_EQ(unitId(row.slot), pairedDeviceUnitId(row.slot, static_cast<uint16_t>(row.modelId)));
    EXPECT_EQ(name(row.slot), row.name);
    EXPECT_EQ(ask(row.slot, indexOf(row.slot, kFeatureDeviceNameType), 2).at(0), model.deviceType);
    // A mouse reports two controls more than its model's table lists, while a keyboard reports the
    // table's number exactly.
    const size_t pointerButtons = model.deviceType == kDeviceTypeKeyboard ? 0 : 2;
    EXPECT_EQ(ask(row.slot, indexOf(row.slot, kFeatureSpecialKeys), 0).at(0), model.controls.size() + pointerButtons);
    EXPECT_NE(indexOf(row.slot, 0x1D4B), 0) << "wireless status";
    EXPECT_EQ(indexOf(row.slot, kFeatureFnInversionHosts) != 0, row.fnInversion);
    EXPECT_EQ(receiver.slot(row.slot)->productId, row.modelId & 0xFFFF);
  }
  // The two mice are compared because their type and controls alone would not show that serials
  // come from the slot or model.
  EXPECT_NE(ask(2, indexOf(2, kFeatureFirmwareInfo), 2), ask(4, indexOf(4, kFeatureFirmwareInfo), 2)) << "serials";
}

TEST_F(PairedSupportedModelTest, TheFnLockKeyFlipsTheInversionAndTellsTheHost) {
  const ControlCommand fnLock{ControlCommand::Action::kFnLock, 3, 0};
  const uint8_t index = indexOf(3, kFeatureFnInversionHosts);
  // The inversion starts off, so the first press reports 1 and the second 0. Each press flips the
  // state that the press before left.
  for (uint8_t state : {1, 0}) {
    const auto reports = playControlCommand(fnLock, receiver, colvetKeyboard);
    ASSERT_EQ(reports.size(), 1u);
    // The new state is payload byte 1, after a 0 in byte 0, and 0x04 is the index of slot 3.
    EXPECT_EQ(Bytes(reports[0].begin(), reports[0].begin() + 8), (Bytes{0x11, 0x04, index, 0x00, 0x00, state, 0x00, 0x00}));
    EXPECT_EQ(ask(3, index, 0, {0xFF}).at(1), state) << "the host reads the new state";
  }
  EXPECT_TRUE(playControlCommand(ControlCommand{ControlCommand::Action::kFnLock, 2, 0}, receiver, colvetMouse).empty())
      << "a mouse has no Fn lock";
}

// A touch and a press of the dial: one dial report with that state in its own byte (touch
// the fifth of the payload, press the seventh) under the slot's index.
TEST_F(PairedSupportedModelTest, ATouchOrPressOfTheDialIsOneDialReportWithItsStateUnderTheSlotsIndex) {
  const uint8_t index = indexOf(5, kFeatureDial);
  ASSERT_NE(index, 0) << "the dial keyboard has its dial";
  struct Case {
    const char* verb;
    uint16_t state;
    // An offset into the whole report: the payload starts at byte 4, so its fifth byte is 8 and
    // its seventh is 10.
    std::size_t byte;
  };
  for (const Case& c : {Case{"touch", 1, 8}, Case{"touch", 3, 8}, Case{"dialpress", 1, 10}, Case{"dialpress", 3, 10},
                        Case{"dialpress", 5, 10}}) {
    SCOPED_TRACE(std::string(c.verb) + " " + std::to_string(c.state));
    const auto reports = playControlCommand(
        *parseControlCommand(std::string(c.verb) + " 5 " + std::to_string(c.state)), receiver, dialKeyboard);
    ASSERT_EQ(reports.size(), 1u);
    Bytes expected(20, 0);
    expected[0] = 0x11;
    expected[1] = 0x06;
    expected[2] = index;
    expected[c.byte] = static_cast<uint8_t>(c.state);
    // All 20 bytes are compared, so a touch must leave the press byte at 0 and a press the touch
    // byte.
    EXPECT_EQ(reports[0], expected);
  }
  for (const char* line : {"touch 3 1", "dialpress 3 1"})
    EXPECT_TRUE(playControlCommand(*parseControlCommand(line), receiver, colvetKeyboard).empty())
        << "a keyboard without a dial: " << line;
}

TEST(ControlCommandTest, ACommandNamingAControlTheDeviceLacksIsAnsweredWithTheControlsItHas) {
  // The five controls of this model, 50 51 52 D7 108, are the ones named in the lines expected
  // below.
  const PairedDeviceModel mouse = pairedSupportedModel(0, *supportedModel(0x2B030), "");
  const struct {
    const char* line;
    std::optional<std::string> answer;
  } rows[] = {
      {"press 0 53", "slot 0 has no control 53 (its controls: 50 51 52 D7 108): ignored"},
      {"release 0 0x53", "slot 0 has no control 53 (its controls: 50 51 52 D7 108): ignored"},
      {"reporting 0 FFFF", "slot 0 has no control FFFF (its controls: 50 51 52 D7 108): ignored"},
      {"writes 0 56", "slot 0 has no control 56 (its controls: 50 51 52 D7 108): ignored"},
      {"press 0 52", std::nullopt},
      {"release 0 108", std::nullopt},
      {"reporting 0 D7", std::nullopt},
      {"connect 0", std::nullopt},
      {"move 0 5 -5", std::nullopt},
  };
  // No text means that the command may be played: the device has the control, or the command names
  // none, as connect and move do. In the other rows the control is repeated in hex without its 0x.
  for (const auto& row : rows)
    EXPECT_EQ(unknownControlLine(*parseControlCommand(row.line), mouse), row.answer) << row.line;
}

// A turn of the high-resolution wheel reaches the host only while the host diverted the
// wheel (its mode write, as the agent sends it), with the resolution the host chose; the
// answer line says which.
TEST_F(PairedDeviceModelTest, AWheelTurnIsTheWheelsMovementEventOnlyWhileTheHostDivertedIt) {
  PairedDeviceModel wheelMouse = pairedSupportedModel(2, *supportedModel(0x4082), "");
  receiver.pair(2, wheelMouse.paired);
  const uint8_t index = indexOf(2, kFeatureHiResWheel);
  ASSERT_NE(index, 0) << "the wheel mouse has its wheel";
  // The turn of -300 is sent as a signed 16-bit number, high byte first: FE D4.
  const auto turn = *parseControlCommand("wheel 2 -300");
  EXPECT_TRUE(playControlCommand(turn, receiver, wheelMouse).empty()) << "not diverted";
  EXPECT_EQ(controlAnswerLine(turn, wheelMouse), "wheel 2 native");
  const struct {
    uint8_t mode;
    // The event has its own bit for high resolution: mode 0x03 comes back as 0x11, where the
    // mode's bit 0x02 has become 0x10.
    uint8_t flags;
  } modes[] = {{0x01, 0x01}, {0x03, 0x11}};  // diverted; diverted in high resolution
  for (const auto& m : modes) {
    // Function 2 writes the mode. It changes what the same turn command gives, so nothing else has
    // to be set again between the rounds.
    ask(2, index, 2, {m.mode});
    const auto reports = playControlCommand(turn, receiver, wheelMouse);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(Bytes(reports[0].begin(), reports[0].begin() + 9), (Bytes{0x11, 0x03, index, 0x00, m.flags, 0xFE, 0xD4, 0, 0}));
    EXPECT_EQ(controlAnswerLine(turn, wheelMouse), "wheel 2 diverted");
  }
  // The mouse in slot 0 has the same product id 0x4082 but was made by pairedDeviceModel(), which
  // gives it no such wheel.
  EXPECT_EQ(controlAnswerLine(*parseControlCommand("wheel 0 1"), mouse), "wheel 0 none");
}

// A dial turn is the dial's start, its progress by the slots (as many ratchets) and its
// stop, under the slot's index; a device without a dial sends nothing and says so.
TEST_F(PairedSupportedModelTest, ADialTurnIsItsStartProgressAndStopReports) {
  const uint8_t index = indexOf(5, kFeatureDial);
  const auto turn = *parseControlCommand("dial 5 -3");
  const auto reports = playControlCommand(turn, receiver, dialKeyboard);
  ASSERT_EQ(reports.size(), 3u);
  // The turn is one signed byte on the wire, so -3 is 0xFD.
  const uint8_t back = static_cast<uint8_t>(-3);
  // Byte 4 is the phase: 1 start, 2 progress, 3 stop. Start and stop carry no movement, so a host
  // that adds up the reports gets -3 once.
  const Bytes expected[] = {{0x11, 0x06, index, 0x00, 1, 0, 0}, {0x11, 0x06, index, 0x00, 2, back, back},
                            {0x11, 0x06, index, 0x00, 3, 0, 0}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(reports[i].size(), 20u);
    EXPECT_EQ(Bytes(reports[i].begin(), reports[i].begin() + 7), expected[i]) << "report " << i;
  }
  EXPECT_EQ(controlAnswerLine(turn, dialKeyboard), "dial 5 turned");
  const auto none = *parseControlCommand("dial 3 2");
  EXPECT_TRUE(playControlCommand(none, receiver, colvetKeyboard).empty());
  // The empty result above does not say why nothing was sent; this line does: "none" stands for a
  // device without a dial.
  EXPECT_EQ(controlAnswerLine(none, colvetKeyboard), "dial 3 none");
}

// A thumbwheel turn reaches the host only while the host diverted the thumbwheel
// (reporting mode 1): start, one movement with the counts, stop, with rising time stamps.
TEST_F(PairedDeviceModelTest, AThumbwheelTurnReachesTheHostOnlyWhileItDivertedTheThumbwheel) {
  PairedDeviceModel thumbMouse = pairedSupportedModel(2, *supportedModel(0x2B028), "");
  receiver.pair(2, thumbMouse.paired);
  const uint8_t index = indexOf(2, kFeatureThumbwheel);
  ASSERT_NE(index, 0) << "the travel mouse has its thumbwheel";
  const auto turn = *parseControlCommand("thumbwheel 2 -40");
  EXPECT_TRUE(playControlCommand(turn, receiver, thumbMouse).empty()) << "not diverted";
  EXPECT_EQ(controlAnswerLine(turn, thumbMouse), "thumbwheel 2 native");
  // Function 2 sets the reporting, and its first byte, 1, diverts the thumbwheel. Before it the
  // same turn is played without any report.
  ask(2, index, 2, {0x01, 0x01});
  const auto reports = playControlCommand(turn, receiver, thumbMouse);
  ASSERT_EQ(reports.size(), 3u);
  // Bytes 4 and 5 are the movement, -40 as FF D8, bytes 6 and 7 the time stamp, rising by 8, and
  // byte 8 the phase from 1 to 3.
  const Bytes expected[] = {{0x11, 0x03, index, 0x00, 0x00, 0x00, 0x00, 0x08, 1},
                            {0x11, 0x03, index, 0x00, 0xFF, 0xD8, 0x00, 0x10, 2},
                            {0x11, 0x03, index, 0x00, 0x00, 0x00, 0x00, 0x18, 3}};
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_EQ(Bytes(reports[i].begin(), reports[i].begin() + 9), expected[i]) << "report " << i;
  EXPECT_EQ(controlAnswerLine(turn, thumbMouse), "thumbwheel 2 diverted");
  // A turn of 0 only asks: nothing reaches the host, the answer says whether it diverted.
  const auto still = *parseControlCommand("thumbwheel 2 0");
  // The thumbwheel is diverted by now, so it is the 0 that keeps back the start and stop reports
  // as well.
  EXPECT_TRUE(playControlCommand(still, receiver, thumbMouse).empty());
  EXPECT_EQ(controlAnswerLine(still, thumbMouse), "thumbwheel 2 diverted");
  EXPECT_EQ(controlAnswerLine(*parseControlCommand("thumbwheel 0 1"), mouse), "thumbwheel 0 none");
}

// The led query answers the state the host last set on the LED; a device without that LED
// says so.
TEST_F(PairedSupportedModelTest, TheLedQueryAnswersTheStateTheHostSet) {
  const uint8_t index = indexOf(4, kFeatureLedControl);
  ASSERT_NE(index, 0) << "the model 6B01D has LED control";
  const auto led = *parseControlCommand("led 4 0");
  // The query plays as a command without reports; its result is in the answer line alone.
  EXPECT_TRUE(playControlCommand(led, receiver, trackball).empty());
  EXPECT_EQ(controlAnswerLine(led, trackball), "led 4 0 0001");
  // 0x02 comes first because the LED starts at 0001: a write of 0x01 at this point would not show
  // whether it was stored.
  for (const auto& [state, answer] : {std::pair<uint8_t, const char*>{0x02, "led 4 0 0002"}, {0x01, "led 4 0 0001"}}) {
    // Function 5 takes the LED's number and then the state in two bytes, high byte first, which
    // the answer prints as four hex digits.
    ask(4, index, 5, {0x00, 0x00, state});
    EXPECT_EQ(controlAnswerLine(led, trackball), answer);
  }
  // The LEDs count from 0, so 1 is already beyond this model's single LED.
  EXPECT_EQ(controlAnswerLine(*parseControlCommand("led 4 1"), trackball), "led 4 1 none") << "one LED";
  EXPECT_EQ(controlAnswerLine(*parseControlCommand("led 0 0"), mouse), "led 0 0 none") << "no LED control";
}

TEST(ControlCommandTest, LinesAreParsedOrRefused) {
  using A = ControlCommand::Action;
  struct Row {
    const char* line;
    std::optional<ControlCommand> expected;
  };
  // Controls and counts are read as hex, with or without 0x: "busy 0 C8" is 200, and 10000 is
  // refused as more than 16 bits. Movements are signed decimal from -32768 to 32767, so 40 stays
  // 40 and 0x10 is refused. Extra spaces and a trailing carriage return do no harm, but a missing
  // or additional value refuses the line.
  const Row rows[] = {
      {"press 0 53", ControlCommand{A::kPress, 0, 0x53}},
      {"release 1 0x56", ControlCommand{A::kRelease, 1, 0x56}},
      {"  press   2 c3 \r", ControlCommand{A::kPress, 2, 0xC3}},
      {"press 0 FFFF", ControlCommand{A::kPress, 0, 0xFFFF}},
      {"reporting 0 53", ControlCommand{A::kReporting, 0, 0x53}},
      {"writes 1 56", ControlCommand{A::kWrites, 1, 0x56}},
      {"disconnect 2", ControlCommand{A::kDisconnect, 2, 0}},
      {"connect 0", ControlCommand{A::kConnect, 0, 0}},
      {"forget 3", ControlCommand{A::kForget, 3, 0}},
      {"fnlock 1", ControlCommand{A::kFnLock, 1, 0}},
      {"fnlock 1 2", std::nullopt},
      {"move 0 -60 5", ControlCommand{A::kMove, 0, 0, -60, 5}},
      {"move 1 32767 -32768", ControlCommand{A::kMove, 1, 0, 32767, -32768}},
      {"move 0 32768 0", std::nullopt},
      {"move 0 1", std::nullopt},
      {"move 0 1 x", std::nullopt},
      {"move 0 0x10 0", std::nullopt},
      {"move 0 1 2 3", std::nullopt},
      {"busy 0 C8", ControlCommand{.action = A::kBusy, .slot = 0, .count = 200}},
      {"busyleft 1", ControlCommand{A::kBusyLeft, 1, 0}},
      {"busyall 0 6", ControlCommand{.action = A::kBusyAll, .slot = 0, .count = 6}},
      {"activity 1 2A", ControlCommand{.action = A::kActivity, .slot = 1, .count = 0x2A}},
      {"activity 1", std::nullopt},
      {"hold 0 1", ControlCommand{.action = A::kHold, .slot = 0, .count = 1}},
      {"touch 2 3", ControlCommand{.action = A::kTouch, .slot = 2, .count = 3}},
      {"touch 2", std::nullopt},
      {"dialpress 0 5", ControlCommand{.action = A::kDialPress, .slot = 0, .count = 5}},
      {"dialpress 0", std::nullopt},
      {"refuseactivity 0 6", ControlCommand{.action = A::kRefuseActivity, .slot = 0, .count = 6}},
      {"activityleft 0", ControlCommand{.action = A::kActivityLeft, .slot = 0}},
      {"wheel 0 -8", ControlCommand{.action = A::kWheel, .slot = 0, .dy = -8}},
      {"wheel 0", std::nullopt},
      {"dial 1 -3", ControlCommand{.action = A::kDial, .slot = 1, .dy = -3}},
      {"dial 1", std::nullopt},
      {"thumbwheel 0 40", ControlCommand{.action = A::kThumbwheel, .slot = 0, .dy = 40}},
      {"thumbwheel 0 4 0", std::nullopt},
      {"led 4 0", ControlCommand{.action = A::kLed, .slot = 4, .count = 0}},
      {"led 4", std::nullopt},
      {"wheel 0 8 1", std::nullopt},
      {"wheel 0 40000", std::nullopt},
      {"refuseactivity 0", std::nullopt},
      {"busy 0", std::nullopt},
      {"busy 0 10000", std::nullopt},
      {"busyleft 0 1", std::nullopt},
      {"connect 0 53", std::nullopt},
      {"forget", std::nullopt},
      {"writes 0", std::nullopt},
      {"press 0 10000", std::nullopt},
      {"press 0", std::nullopt},
      {"press 0 53 1", std::nullopt},
      {"push 0 53", std::nullopt},
      {"press F 53", std::nullopt},
      {"press -1 53", std::nullopt},
      {"press 0 5x", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& row : rows) {
    std::string error;
    EXPECT_EQ(parseControlCommand(row.line, &error), row.expected) << row.line;
    // The error text is filled exactly when the line is refused, so a caller can print it without
    // a further check.
    EXPECT_EQ(error.empty(), row.expected.has_value()) << row.line;
  }
}

}  // namespace
}  // namespace sim

namespace sim {
namespace {

TEST(ModelIdentities, TheMoreSettingsModelsCarryTheirFirmwareTextSerialAndBattery) {
  const struct {
    uint32_t modelId;
    const char* serial;  // null: the slot's
    bool battery;
  } cases[] = {
      {0x2B365, nullptr, true}, {0x2B363, "000000000000", true}, {0x6B35B, "6B35BK04211", true},
      {0x6B361, nullptr, false}, {0x6B350, nullptr, true},       {0x6B012, nullptr, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.modelId);
    const SupportedModel* model = supportedModel(c.modelId);
    ASSERT_NE(model, nullptr);
    // No slot is given here, so the device is asked directly and not through a receiver.
    ModelDevice made = modelDevice(*model);
    EXPECT_EQ(made.device->indexOf(kFeatureBatteryLevelStatus) != 0, c.battery);
    const ModelIdentityRow* row = modelIdentity(c.modelId);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(made.firmware->identity().entities[0].bcdVersion, row->bcdVersion);
    EXPECT_EQ(made.firmware->identity().entities[0].prefix, row->prefix);
    // The rows without a serial end here, after the battery, version and prefix have been checked.
    if (!c.serial) continue;
    ASSERT_TRUE(made.firmware->identity().serialNumber);
    const std::array<uint8_t, 12> bytes = *made.firmware->identity().serialNumber;
    const std::string serial(bytes.begin(), bytes.end());
    // The serial has twelve bytes and a shorter one is filled with zeros, so it is cut at the
    // first zero. Where all twelve are used find() returns npos and substr() keeps the whole.
    EXPECT_EQ(serial.substr(0, serial.find('\0')), c.serial);
  }
  // A supported model need not have an identity row: 0x4082 is found by supportedModel() but gives
  // null here, so callers have to test the pointer.
  EXPECT_EQ(modelIdentity(0x4082), nullptr);
}

TEST(ModelVariants, TheToursModelsReportTheirExtendedIdsThroughFirmwareInformation) {
  const struct {
    uint32_t modelId;
    // Without a value the model reports its own default; with one it reports what was asked, as
    // 0x2B365 gives 02 by itself and 07 on request.
    std::optional<uint8_t> asked;
    uint8_t reported;
  } cases[] = {
      {0x2B030, std::nullopt, 0x01}, {0x2B030, 0x05, 0x05}, {0x2B365, std::nullopt, 0x02},
      {0x2B365, 0x07, 0x07},         {0x2B365, 0x83, 0x83}, {0x6B028, std::nullopt, 0x2A},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.modelId);
    const SupportedModel* model = supportedModel(c.modelId);
    ASSERT_NE(model, nullptr);
    ModelDeviceOptions options;
    options.extendedModelId = c.asked;
    ModelDevice made = modelDevice(*model, options);
    Bytes r(20, 0);
    r[0] = 0x11;
    r[1] = 0xFF;
    r[2] = made.device->indexOf(kFeatureFirmwareInfo);
    r[3] = 0x0A;  // function 0
    auto answer = made.device->handle(r);
    ASSERT_TRUE(answer);
    // The extended id is payload byte 13, which after the four header bytes is byte 17 of the
    // report.
    EXPECT_EQ((*answer)[4 + 13], c.reported);
  }
  EXPECT_EQ(modelVariants(0x2B030), (std::vector<uint8_t>{0x01, 0x05}));
  // A model without variants gives an empty list and not an error.
  EXPECT_TRUE(modelVariants(0x4082).empty());
}

}  // namespace
}  // namespace sim
