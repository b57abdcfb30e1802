// Button swap cancel (0x2005) and the self-switching wheel (0x2110, 0x2111) against the
// simulated mouse over the HID layer; payload lengths that no report carries through
// scripted answers.

#include <gtest/gtest.h>

#include <array>

#include "CrossPlatform/vurov/Source/Feature2005ButtonSwapCancel.h"
#include "CrossPlatform/vurov/Source/Feature2110Pivex.h"
#include "CrossPlatform/vurov/Source/Feature2111PivexWithTunableTorque.h"
#include "CrossPlatform/vurov/Source/GetAndCatch.h"
#include "CrossPlatform/vurov/tests/SettingsFeatureRig.h"
#include "Simulator/ButtonSwapFeature.h"
#include "Simulator/PivexFeatures.h"

namespace vurov::testing {
namespace {

using Strings = std::vector<std::string>;

// The tests hold the state behind the simulated features, so they can set it before a read and
// look at it after a write without using the feature being tested.
class ButtonSwapAndWheelModeTest : public SettingsFeatureRig {
 protected:
  std::shared_ptr<sim::Guarded<sim::ButtonSwapState>> swap = std::make_shared<sim::Guarded<sim::ButtonSwapState>>();
  std::shared_ptr<sim::Guarded<sim::PivexState>> pivex = std::make_shared<sim::Guarded<sim::PivexState>>();
};

class SwapChanges : public Recorder<IIFeature2005ButtonSwapCancel::SettingChange> {
 public:
  void onSettingChange(unsigned swid, bool swapCancel) override {
    log.add(std::to_string(swid) + (swapCancel ? " on" : " off"));
  }
};

// ---- 0x2005 ----------------------------------------------------------------------------

TEST_F(ButtonSwapAndWheelModeTest, SwapModeIsReadAndWritten) {
  deviceWith({sim::buttonSwapCancelFeature(swap)});
  auto feature = featureOf<IFeature2005ButtonSwapCancel>(0x2005);
  ASSERT_TRUE(feature);
  // Marked after featureOf, so that requests made while the feature is looked up stay out of the
  // list checked below.
  const size_t from = mark();
  bool read = true;
  ASSERT_TRUE(feature->GetSwapMode(&read)) << errstring();
  EXPECT_FALSE(read);
  ASSERT_TRUE(feature->SetSwapMode(true));
  EXPECT_TRUE(swap->get().swapCancel);
  ASSERT_TRUE(feature->GetSwapMode(&read));
  EXPECT_TRUE(read);
  EXPECT_TRUE(feature->GetSwapMode(nullptr));  // still asks the device
  ASSERT_TRUE(feature->SetSwapMode(false));
  EXPECT_FALSE(swap->get().swapCancel);
  // An entry is the function number, a blank and the payload in hex with trailing zero bytes left
  // off, so writing false shows as "1 " and writing true as "1 01".
  EXPECT_EQ(requests(from), (Strings{"0 ", "1 01", "0 ", "0 ", "1 "}));
}

TEST_F(ButtonSwapAndWheelModeTest, SwapModeAnswersAsTheBytesSay) {
  // A nonzero first byte reads as true, 0x02 and 0xFF alike. The write is judged by the length of
  // its answer and not by its value: 0x00 answered to SetSwapMode(true) still succeeds. With an
  // empty answer, read keeps its preset true.
  struct Case {
    Bytes payload;
    bool getOk;
    bool value;
    bool setOk;
    ErrorCode code;
  } cases[] = {
      {{0x02, 0x00, 0x00}, true, true, true, ErrorCode::Success},
      {{0x00, 0x00, 0x00}, true, false, true, ErrorCode::Success},
      {{0xFF, 0x00, 0x00, 0x00}, true, true, true, ErrorCode::Success},
      // No payload: nothing to read; a write answered so fails too.
      {{}, false, true, false, ErrorCode::CommandResponseTooShort},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(hexText(c.payload));
    ScriptedAnswers<IFeature2005ButtonSwapCancel> s(0x2005);
    // Two answers are queued, the first for the read and the second for the write.
    s.answer(c.payload);
    s.answer(c.payload);
    bool read = true;
    clear_last_error();
    EXPECT_EQ(s.feature->GetSwapMode(&read), c.getOk);
    EXPECT_EQ(read, c.value);
    EXPECT_EQ(errcode, c.code);
    EXPECT_EQ(s.feature->SetSwapMode(true), c.setOk);
    EXPECT_EQ(s.requests(), (Strings{"0 ", "1 01"}));
  }
}

// The refusal has to stop the write before it reaches the wire: no request is seen, the device
// state stays false and errcode tells of the failure.
TEST_F(ButtonSwapAndWheelModeTest, SwapWriteSendsNothingWhenTheDeviceCannotBeConfigured) {
  deviceRefusingConfiguration({sim::buttonSwapCancelFeature(swap)});
  auto feature = featureOf<IFeature2005ButtonSwapCancel>(0x2005);
  ASSERT_TRUE(feature);
  const size_t from = mark();
  EXPECT_FALSE(feature->SetSwapMode(true));
  EXPECT_NE(errcode, ErrorCode::Success);
  EXPECT_TRUE(requests(from).empty());
  EXPECT_FALSE(swap->get().swapCancel);
  // A read needs no configuration.
  bool read = true;
  EXPECT_TRUE(feature->GetSwapMode(&read));
  EXPECT_FALSE(read);
}

// The number in the event is the last argument of notify, which marks the program whose write was
// answered. The reports to be ignored are sent first: had one been published, it would stand at
// the head of the log and the lists would not match.
TEST_F(ButtonSwapAndWheelModeTest, AnotherProgramsSwapWriteIsPublishedToEverySubscriber) {
  deviceWith({sim::buttonSwapCancelFeature(swap)});
  auto feature = featureOf<IFeature2005ButtonSwapCancel>(0x2005);
  ASSERT_TRUE(feature);
  SwapChanges first, second;
  first.listenTo(feature);
  second.listenTo(feature);
  notify(0x2005, 0, {0x01}, 5);  // another program's read: nothing
  notify(0x2005, 1, {0x01});     // a notification: nothing
  notify(0x2005, 1, {0x05}, 5);
  notify(0x2005, 1, {0x00}, 3);
  const Strings expected{"5 on", "3 off"};
  EXPECT_EQ(first.log.waitFor(2), expected);
  EXPECT_EQ(second.log.waitFor(2), expected);
  // An empty answer carries no state.
  auto detached = detachedFeature<Feature2005ButtonSwapCancel>(0x2005);
  SwapChanges third;
  third.listenTo(std::dynamic_pointer_cast<IFeature2005ButtonSwapCancel>(detached));
  // The empty answer goes in ahead of the real one, so a log that starts with "4 on" shows that
  // the empty one published nothing.
  detached->processUnexpectedResponse(1, 4, {});
  detached->processUnexpectedResponse(1, 4, {0x01});
  EXPECT_EQ(third.log.waitFor(1), Strings{"4 on"});
}

// ---- 0x2110 / 0x2111 -------------------------------------------------------------------

TEST_F(ButtonSwapAndWheelModeTest, RatchetModeOfBothFeatures) {
  deviceWith({sim::pivexFeature(pivex), sim::pivexTunableTorqueFeature(pivex)});
  // The wire lists show how the two features differ. 0x2110 reads with function 0 and writes with
  // 1, while 0x2111 uses 1 and 2. 0x2110 also sends no torque: mode 2, threshold 30 and torque 50
  // go out as 021E there and as 021E32 on 0x2111.
  struct Case {
    unsigned id;
    std::vector<uint32_t> read;  // mode, threshold, torque (0x77: untouched)
    Strings wire;
  } cases[] = {
      {0x2110, {2, 30, 0x77}, {"0 ", "1 021E", "1 0114"}},
      {0x2111, {2, 30, 50}, {"1 ", "2 021E32", "2 011464"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // Both features work on the same PivexState, so it is put back for each pass; the pass before
    // leaves mode 1 and threshold 20 behind.
    pivex->change([](sim::PivexState& s) {
      s.wheelMode = 2;
      s.autoDisengage = 30;
      s.tunableTorque = 50;
    });
    auto feature = featureOf<IFeature211XPivexBase>(c.id);
    ASSERT_TRUE(feature);
    const size_t from = mark();
    uint32_t mode = 0x77;
    Byte threshold = 0x77, torque = 0x77;
    ASSERT_TRUE(feature->GetRatchetControlMode(&mode, &threshold, &torque)) << errstring();
    EXPECT_EQ((std::vector<uint32_t>{mode, threshold, torque}), c.read);
    ASSERT_TRUE(feature->SetRatchetControlMode(2, 30, 50, nullptr, nullptr, nullptr));
    // The answer is the mode the device put in force.
    mode = 0x77, threshold = 0x77, torque = 0x77;
    // The mode goes out as one byte, so 0x101 is cut to 0x01. With 20 and 100 the payload is 0114
    // on 0x2110 and 011464 on 0x2111. On 0x2110 the torque output is left as the caller set it.
    ASSERT_TRUE(feature->SetRatchetControlMode(0x101, 20, 100, &mode, &threshold, &torque));
    EXPECT_EQ(mode, 1u);
    EXPECT_EQ(threshold, 20);
    EXPECT_EQ(torque, c.id == 0x2111 ? 100 : 0x77);
    EXPECT_EQ(requests(from), c.wire);

    // The same through the futures: the same bytes, the record as the device answers it.
    const size_t asyncFrom = mark();
    // This reads what the last blocking write left, mode 1 and threshold 20. On 0x2110 the
    // record's torque is 0, whereas the blocking call leaves the caller's variable alone.
    RatchetControlMode read = get_and_catch(feature->GetRatchetControlModeAsync());
    ASSERT_EQ(errcode, ErrorCode::Success) << errstring();
    EXPECT_EQ((std::vector<uint32_t>{read.wheelMode, read.autoDisengage}), (std::vector<uint32_t>{1, 20}));
    EXPECT_EQ(read.tunableTorque, c.id == 0x2111 ? 100 : 0);
    get_and_catch(feature->SetRatchetControlModeAsync(2, 30, 50));
    ASSERT_EQ(errcode, ErrorCode::Success) << errstring();
    const RatchetControlMode set = get_and_catch(feature->SetRatchetControlModeAsync(0x101, 20, 100));
    EXPECT_EQ((std::vector<uint32_t>{set.wheelMode, set.autoDisengage}), (std::vector<uint32_t>{1, 20}));
    EXPECT_EQ(requests(asyncFrom), c.wire);
  }
}

TEST_F(ButtonSwapAndWheelModeTest, CapabilitiesOnlyOnTheTorqueFeature) {
  deviceWith({sim::pivexFeature(pivex), sim::pivexTunableTorqueFeature(pivex)});
  auto plain = featureOf<IFeature211XPivexBase>(0x2110);
  ASSERT_TRUE(plain);
  const size_t from = mark();
  bool supported = true;
  Byte threshold = 7, torque = 7, byte3 = 7;
  // errcode is preset because on 0x2110 this call returns false without setting it, so a caller
  // cannot learn the reason from errcode.
  errcode = ErrorCode::NoMoreItems;
  EXPECT_FALSE(plain->GetCapabilities(&supported, &threshold, &torque, &byte3));
  EXPECT_EQ(errcode, ErrorCode::NoMoreItems);  // untouched
  EXPECT_TRUE(requests(from).empty());
  EXPECT_EQ((std::vector<int>{supported, threshold, torque, byte3}), (std::vector<int>{1, 7, 7, 7}));

  auto tunable = featureOf<IFeature211XPivexBase>(0x2111);
  ASSERT_TRUE(tunable);
  // 0xFE is nonzero and still reads as not supported, so the first byte is not simply tested for
  // being nonzero. The second case would also fail if the capabilities came from a cache.
  struct Case {
    std::array<uint8_t, 4> caps;
    std::vector<int> read;
  } cases[] = {{{0x01, 0x0A, 0x3C, 0x00}, {1, 10, 60, 0}}, {{0xFE, 0x0A, 0x3C, 0x00}, {0, 10, 60, 0}}};
  for (const auto& c : cases) {
    pivex->change([&](sim::PivexState& s) { s.capabilities = c.caps; });
    ASSERT_TRUE(tunable->GetCapabilities(&supported, &threshold, &torque, &byte3));
    EXPECT_EQ((std::vector<int>{supported, threshold, torque, byte3}), c.read);
  }
  EXPECT_TRUE(tunable->GetCapabilities(nullptr, nullptr, nullptr, nullptr));
}

TEST_F(ButtonSwapAndWheelModeTest, ShortRatchetAnswersFailAndWriteNothing) {
  // On 0x2111 the capabilities need four bytes and the mode needs three; the five-byte answer
  // shows that extra bytes do no harm.
  struct Case {
    uint16_t id;
    int operation;  // 0 capabilities, 1 get, 2 set
    Bytes payload;
    bool ok;
  } cases[] = {
      // Answers shorter than a short report fail in the request already.
      {0x2110, 1, {0x02}, false},
      {0x2110, 1, {0x02, 0x1E, 0x00}, true},
      {0x2110, 2, {0x02}, false},
      {0x2111, 0, {0x01, 0x0A, 0x3C}, false},
      {0x2111, 0, {0x01, 0x0A, 0x3C, 0x00}, true},
      {0x2111, 1, {0x02, 0x1E}, false},
      {0x2111, 1, {0x02, 0x1E, 0x32, 0x00, 0x00}, true},
      {0x2111, 1, {0x02, 0x1E, 0x32}, true},
      {0x2111, 2, {0x02, 0x1E}, false},
      {0x2111, 2, {0x02, 0x1E, 0x32}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " op " + std::to_string(c.operation) + " " + hexText(c.payload));
    ScriptedAnswers<IFeature211XPivexBase> s(c.id);
    s.answer(c.payload);
    uint32_t mode = 0x77;
    Byte a = 0x77, b = 0x77, d = 0x77;
    bool flag = false;
    clear_last_error();
    bool ok = false;
    if (c.operation == 0) ok = s.feature->GetCapabilities(&flag, &a, &b, &d);
    if (c.operation == 1) ok = s.feature->GetRatchetControlMode(&mode, &a, &b);
    if (c.operation == 2) ok = s.feature->SetRatchetControlMode(2, 30, 50, &mode, &a, &b);
    EXPECT_EQ(ok, c.ok);
    if (!c.ok) {
      EXPECT_EQ(errcode, ErrorCode::CommandResponseTooShort);
      // A failed call must write none of its outputs, not even those whose bytes did arrive: with
      // {0x02, 0x1E} on 0x2111 the mode stays 0x77.
      EXPECT_EQ((std::vector<int>{flag, static_cast<int>(mode), a, b, d}), (std::vector<int>{0, 0x77, 0x77, 0x77, 0x77}));
    }
    // The capabilities have no future half in this test, so no second answer is queued for them.
    if (c.operation == 0) continue;
    // The futures fail the same way.
    s.answer(c.payload);
    if (c.operation == 1) get_and_catch(s.feature->GetRatchetControlModeAsync());
    if (c.operation == 2) get_and_catch(s.feature->SetRatchetControlModeAsync(2, 30, 50));
    EXPECT_EQ(errcode, c.ok ? ErrorCode::Success : ErrorCode::CommandResponseTooShort) << "future";
  }
}

}  // namespace
}  // namespace vurov::testing
