// Special keys and controls (0x1B04) against the simulated device over the HID layer: the
// control table, the reporting requests on the wire, the notifications of pressed, moved
// and turned controls reaching every subscriber in order, and the frame's subscription
// rules.

#include <gtest/gtest.h>

#include "CrossPlatform/vurov/Source/Feature1B04DivertedControls.h"
#include "CrossPlatform/vurov/Source/GetAndCatch.h"
#include "CrossPlatform/vurov/tests/FeatureRig.h"
#include "Simulator/ControlScript.h"
#include "Simulator/DivertedControlsFeature.h"

namespace vurov::testing {
namespace {

using Keys = IIFeature1B04SpecialKeys;
constexpr unsigned kId = 0x1B04;

// Every event of the feature as a text, delivered on an executor of its own.
class KeysRecorder : public Subscriber<Keys::KeyReport>,
                     public Subscriber<Keys::RawXYReport>,
                     public Subscriber<Keys::RawWheelReport> {
 public:
  // The recorder's name also names its executor.
  explicit KeysRecorder(std::string name = "keys") : name_(std::move(name)), serial_(name_) {}
  // Deliveries write to log, so the executor is stopped in the destructor's body, before the
  // members and the subscriber bases are torn down.
  ~KeysRecorder() override { serial_.stop(); }

  // The feature produces three report types, so the pointer is converted to one Producer base per
  // subscription. The three share one serial executor: events of different kinds then land in one
  // log in the order they were delivered, which the tests compare as a single sequence. With
  // separate executors a "keys" line and an "xy" line could swap places.
  void subscribeAll(const std::shared_ptr<IFeature1B04SpecialKeys>& f) {
    Subscriber<Keys::KeyReport>::subscribe(std::shared_ptr<Producer<Keys::KeyReport>>(f), serial_.executor());
    Subscriber<Keys::RawXYReport>::subscribe(std::shared_ptr<Producer<Keys::RawXYReport>>(f), serial_.executor());
    Subscriber<Keys::RawWheelReport>::subscribe(std::shared_ptr<Producer<Keys::RawWheelReport>>(f),
                                                serial_.executor());
  }
  void onKeyChange(const std::vector<unsigned>& controls) override { log.add("keys " + hexList(controls)); }
  // The control is written in hex but the remap target in decimal: a remap to 0x56 shows as "remap
  // 86". The two flags print as 0 or 1.
  void OnKeyDiverted(unsigned swid, unsigned control, bool divertChanged, bool diverted, unsigned remap) override {
    log.add("diverted swid " + std::to_string(swid) + " ctrl " + hexList({control}) + " changed " +
            std::to_string(divertChanged) + " on " + std::to_string(diverted) + " remap " + std::to_string(remap));
  }
  // The lists run in parallel, the event at a position belonging to the id at the same position:
  // "50 51 00 00 00 / 01 00 00 00 00" is event 1 for control 0x50 and event 0 for 0x51.
  void onAnalyticsKeyEvents(const std::vector<unsigned>& ids, const std::vector<unsigned>& events) override {
    log.add("analytics " + hexList(ids) + " / " + hexList(events));
  }
  void onRawXY(int dx, int dy) override { log.add("xy " + std::to_string(dx) + " " + std::to_string(dy)); }
  void onRawWheel(bool resolution, unsigned period, int dy) override {
    log.add("wheel " + std::to_string(resolution) + " " + std::to_string(period) + " " + std::to_string(dy));
  }

  EventLog log;

 private:
  // Declared before serial_, which is built from it; members are initialised in the order of
  // declaration, so swapping the two would read an unconstructed string.
  std::string name_;
  SerialExecutor serial_;
};

class SpecialKeysFeatureTest : public FeatureRig {
 protected:
  // Puts a device with the typical mouse controls on the rig and returns its feature. The device's
  // own state stays in the fixture, so a test can compare the feature's results with it or play a
  // script against it. ASSERT_TRUE cannot be used in a function that returns a value, so a null
  // result is reported here and callers still have to stop on it themselves.
  std::shared_ptr<IFeature1B04SpecialKeys> keysOn(uint8_t version = 5) {
    state = std::make_shared<sim::SpecialKeysState>(sim::typicalMouseControls(), version);
    deviceWith({sim::specialKeysFeature(state)});
    auto f = featureOf<IFeature1B04SpecialKeys>(kId);
    EXPECT_TRUE(f);
    return f;
  }
  // A feature whose functions 0, 1 and 2 answer what `answer` holds at the time.
  struct Answers {
    // The test body replaces the bytes while the device's functions read them, so both sides copy
    // or move under the lock.
    std::mutex mutex;
    sim::Bytes bytes;
    void set(sim::Bytes b) {
      std::lock_guard lock(mutex);
      bytes = std::move(b);
    }
    sim::Bytes get() {
      std::lock_guard lock(mutex);
      return bytes;
    }
  };
  // The functions share ownership of `answers` and read it at call time. A test can therefore
  // change the reply between two requests without building the device again, and the holder lives
  // as long as the device can call it.
  std::shared_ptr<IFeature1B04SpecialKeys> keysAnswering(std::shared_ptr<Answers> answers) {
    sim::VextorFeature f{kId, 0, 5, {}};
    for (uint8_t function = 0; function < 3; ++function)
      f.functions[function] = [answers](const sim::FunctionCall&) -> sim::Answer { return answers->get(); };
    deviceWith({f});
    return featureOf<IFeature1B04SpecialKeys>(kId);
  }
  std::shared_ptr<sim::SpecialKeysState> state;
};

TEST_F(SpecialKeysFeatureTest, ControlTableLoadsAndComesFromTheCacheTheSecondTime) {
  auto keys = keysOn();
  ASSERT_TRUE(keys);
  const size_t from = mark();
  unsigned count = 0;
  ASSERT_TRUE(keys->GetCount(&count)) << errstring();
  ASSERT_EQ(count, sim::typicalMouseControls().size());
  for (unsigned i = 0; i < count; ++i) {
    // The details start at 9, a value unlike the usual zero, so a call that left them unwritten
    // would not pass for one that read 0 from the device.
    unsigned ctrl = 0, task = 0, d1 = 9, d2 = 9;
    Byte flags = 0, mask = 0, caps = 0;
    ASSERT_TRUE(keys->GetCtrlIdInfo(i, &ctrl, &task, &flags, &d1, &d2, &mask, &caps)) << errstring();
    const auto& expected = state->controls()[i];
    EXPECT_EQ(ctrl, expected.ctrlId);
    EXPECT_EQ(task, expected.taskId);
    EXPECT_EQ(flags, expected.flags);
    EXPECT_EQ(d1, expected.detail1);
    EXPECT_EQ(d2, expected.detail2);
    EXPECT_EQ(mask, expected.remapMask);
    EXPECT_EQ(caps, expected.capabilities);
  }
  // The expected log is one count request and then one table request per index, in order. Trailing
  // zero parameters do not show in the request text, so index 0 reads "1 " with nothing behind it.
  std::vector<std::string> expected{"0 "};
  for (unsigned i = 0; i < count; ++i) expected.push_back("1 " + (i ? hexText({static_cast<Byte>(i)}) : ""));
  EXPECT_EQ(requests(from), expected);

  // Count and table are cached: asked again, the device hears nothing.
  const size_t again = mark();
  ASSERT_EQ(get_and_catch(keys->GetCount()).count, count);
  ASSERT_EQ(get_and_catch(keys->GetCtrlIdInfo(5)).ctrlId, 0xC3u);
  EXPECT_TRUE(requests(again).empty());
}

TEST_F(SpecialKeysFeatureTest, ReportingRequestsCarryTheExactBytes) {
  manager->set(ConfigItem::ResetPolicy2, true);  // a configured device gets the cookie
  auto keys = keysOn();
  ASSERT_TRUE(keys);
  // Each setting is a pair of bits: the value, and just above it the bit that says to change it.
  // 0xF3 is 1111 0011, so the values in bits 0, 4 and 6 are set and the device then reports 0x51.
  // 0xA2 has the same change bits with the values at 0, which clears them. The second byte works
  // alike: 0x0C leaves 0x04 and 0x08 clears it again. Rows for the same control build on each
  // other, so their order matters.
  struct Case {
    unsigned ctrl;
    Byte reporting;
    unsigned remap;
    Byte reporting2;
    // Parameters are the control id in two bytes, high byte first, the reporting byte, the remap
    // id in two bytes and the second reporting byte. Trailing zeros are not shown: 0xD7 with 0xF3
    // reads "00D7F3", while a second byte of 0x0C keeps the zero remap id before it visible.
    const char* wire;      // report id, function, parameters
    Byte stateReporting;   // what the device then reports
    unsigned stateRemap;
    Byte stateReporting2;
  } cases[] = {
      {0xD7, 0xF3, 0, 0, "11 3 00D7F3", 0x51, 0, 0},          // virtual gesture button on
      {0xD7, 0xA2, 0, 0, "11 3 00D7A2", 0x00, 0, 0},          // and off again
      {0xC3, 0x33, 0, 0x0C, "11 3 00C33300000C", 0x11, 0, 0x04},  // divert with raw XY, raw wheel on
      {0xC3, 0x23, 0, 0x08, "11 3 00C323000008", 0x01, 0, 0},     // raw XY off, raw wheel off
      {0x53, 0x03, 0x56, 0x03, "11 3 005303005603", 0x01, 0x56, 0x01},  // divert, remap, analytics
      {0x53, 0x02, 0, 0x02, "11 3 005302000002", 0x00, 0, 0},         // undivert, analytics off
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wire);
    const size_t from = mark();
    ASSERT_TRUE(keys->SetCtrlIdReporting(c.ctrl, c.reporting, c.remap, c.reporting2)) << errstring();
    EXPECT_EQ(requests(from, true), std::vector<std::string>{c.wire});
    // The start values match none of the expected results, so the comparisons below also prove
    // that each output was written.
    Byte reporting = 0xEE, reporting2 = 0xEE;
    unsigned remap = 0xEEEE;
    const size_t read = mark();
    ASSERT_TRUE(keys->GetCtrlIdReporting(c.ctrl, &reporting, &remap, &reporting2)) << errstring();
    EXPECT_EQ(requests(read, true), std::vector<std::string>{"10 2 00" + hexText({static_cast<Byte>(c.ctrl)})});
    EXPECT_EQ(reporting, c.stateReporting);
    EXPECT_EQ(remap, c.stateRemap);
    EXPECT_EQ(reporting2, c.stateReporting2);
  }
  // The first set of a connection marked the device configured (and wrote its cookie).
  EXPECT_TRUE(served->configured());
  EXPECT_NE(served_model->cookies->cookie(), 0);
}

// On version 4 the second byte is without effect: 0x0C would leave 0x04 on version 5, but here it
// reads back as 0. Starting reporting2 at 0xEE shows that the output is still written, and the
// null remap pointer that one output may be left out.
TEST_F(SpecialKeysFeatureTest, VersionFourKnowsNoSecondReportingByte) {
  auto keys = keysOn(4);
  ASSERT_TRUE(keys);
  ASSERT_TRUE(keys->SetCtrlIdReporting(0xC3, 0x03, 0, 0x0C));
  Byte reporting = 0, reporting2 = 0xEE;
  ASSERT_TRUE(keys->GetCtrlIdReporting(0xC3, &reporting, nullptr, &reporting2));
  EXPECT_EQ(reporting, 0x01);
  EXPECT_EQ(reporting2, 0x00);
}

TEST_F(SpecialKeysFeatureTest, AnswersDecodeAsTheLayoutSaysAndMissingBytesReadAsZero) {
  // Two-byte fields come high byte first. A table entry is control id, task id, then five single
  // bytes; {01 23 45 67} gives 0x123 and 0x4567 and zeros for the rest. A reporting answer starts
  // with the echoed control id, then reporting byte, remap id and second byte, so {12 34 11 AB CD
  // 05} decodes to 11, ABCD and 5.
  struct Case {
    uint8_t function;
    sim::Bytes answer;
    std::string decoded;
  } cases[] = {
      {1, {0x00, 0x50, 0x00, 0x38, 0x31, 0x00, 0x01, 0x03, 0x0D}, "50 38 31 0 1 3 D"},
      {1, {0x01, 0x23, 0x45, 0x67}, "123 4567 0 0 0 0 0"},
      {1, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "FFFF FFFF FF FF FF FF FF"},
      {2, {0x00, 0xC3, 0x33, 0x00, 0x00, 0x00}, "33 0 0"},
      {2, {0x12, 0x34, 0x11, 0xAB, 0xCD, 0x05}, "11 ABCD 5"},  // the echo is not compared
      {0, {}, "0"},
  };
  auto answers = std::make_shared<Answers>();
  auto keys = keysAnswering(answers);
  ASSERT_TRUE(keys);
  unsigned index = 0;  // a new index each time: table entries come from the cache once read
  for (const auto& c : cases) {
    SCOPED_TRACE(c.decoded);
    answers->set(c.answer);
    char text[96] = "";
    if (c.function == 1) {
      auto r = get_and_catch(keys->GetCtrlIdInfo(index++));
      std::snprintf(text, sizeof text, "%X %X %X %X %X %X %X", r.ctrlId, r.taskId, r.flags, r.detail1, r.detail2,
                    r.remapMask, r.capabilities);
    } else if (c.function == 2) {
      auto r = get_and_catch(keys->GetCtrlIdReporting(0xC3));
      std::snprintf(text, sizeof text, "%X %X %X", r.reporting, r.remap, r.reporting2);
    } else {
      std::snprintf(text, sizeof text, "%X", get_and_catch(keys->GetCount()).count);
    }
    // Short answers, even the empty one for the count, are successes and not malformed responses.
    EXPECT_EQ(errcode, ErrorCode::Success);
    EXPECT_EQ(std::string(text), c.decoded);
  }
}

TEST_F(SpecialKeysFeatureTest, IndexIsItsLowByteAndDeviceErrorsReachTheCaller) {
  auto keys = keysOn();
  ASSERT_TRUE(keys);
  const size_t from = mark();
  unsigned ctrl = 0x77;
  // 0x1FF goes out as FF, which lies beyond the table. The device's refusal becomes a false result
  // with an error code, and the output keeps its 0x77.
  EXPECT_FALSE(keys->GetCtrlIdInfo(0x1FF, &ctrl, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(errcode, ErrorCode::Vxr20OutOfRange);
  EXPECT_EQ(ctrl, 0x77u);
  EXPECT_EQ(requests(from, true), std::vector<std::string>{"10 1 FF"});
  // The same unknown control fails in both styles: the future throws, while the blocking form
  // returns false and leaves the reason in errcode.
  EXPECT_THROW(keys->GetCtrlIdReporting(0x9999).get(), VurovException);
  EXPECT_FALSE(keys->SetCtrlIdReporting(0x9999, 3, 0, 0));
  EXPECT_EQ(errcode, ErrorCode::Vxr20InvalidArgument);
  // Null out-arguments: the request still goes out.
  const size_t more = mark();
  EXPECT_TRUE(keys->GetCtrlIdReporting(0xC3, nullptr, nullptr, nullptr));
  EXPECT_EQ(requests(more).size(), 1u);
}

TEST_F(SpecialKeysFeatureTest, GoneDeviceFailsBlockingAndAsynchronousFormsWithoutSending) {
  auto keys = keysOn();
  ASSERT_TRUE(keys);
  // The test still holds the feature after the device is released, so the calls below find a live
  // feature object without a device behind it.
  release(served);
  const size_t from = mark();
  EXPECT_FALSE(keys->SetCtrlIdReporting(0xC3, 3, 0, 0));
  EXPECT_EQ(errcode, ErrorCode::DeviceRemoved);
  // The failure sets a code only: no message text and no system error.
  EXPECT_EQ(errcode_str, nullptr);
  EXPECT_EQ(errcode_sys, 0u);
  EXPECT_THROW(keys->SetCtrlIdReportingAsync(0xC3, 3, 0, 0).get(), VurovExceptionDeviceRemoved);
  EXPECT_FALSE(keys->GetCount(nullptr));
  EXPECT_EQ(errcode, ErrorCode::DeviceRemoved);
  EXPECT_TRUE(requests(from).empty());
}

TEST_F(SpecialKeysFeatureTest, PressesOfDivertedControlsReachEverySubscriberInOrder) {
  auto keys = keysOn();
  ASSERT_TRUE(keys);
  ASSERT_TRUE(keys->SetCtrlIdReporting(0x53, 0x03, 0, 0));
  ASSERT_TRUE(keys->SetCtrlIdReporting(0x56, 0x03, 0, 0));
  // 0x0F in the second byte turns on raw wheel and analytics together, so 0xC3 produces analytics
  // events below while 0x53 and 0x56, set with 0 there, produce none.
  ASSERT_TRUE(keys->SetCtrlIdReporting(0xC3, 0x33, 0, 0x0F));
  KeysRecorder first("first"), second("second");
  first.subscribeAll(keys);
  second.subscribeAll(keys);

  auto playback = sim::ControlScript()
                      .press(0x53)
                      .press(0x56)
                      .press(0x50)  // not diverted: the device keeps it
                      .release(0x53)
                      .release(0x56)
                      .release(0x50)
                      .press(0xC3)
                      .rawXY(-2, 3)
                      .rawWheel(true, 3, -1)
                      .release(0xC3)
                      .rawXY(5, 5)  // nothing holds a raw XY control now
                      .play(simLoop, *sim, state);
  // A key event lists the diverted controls held at that moment, filled with zeros to four, not
  // the one that changed. Pressing 0x53 then 0x56 gives "53" and "53 56"; releasing 0x53 leaves
  // "56". Presses and releases of 0x50 leave no line. For 0xC3 the key list comes before its
  // analytics event.
  const std::vector<std::string> expected{
      "keys 53 00 00 00", "keys 53 56 00 00", "keys 56 00 00 00", "keys 00 00 00 00",
      "keys C3 00 00 00", "analytics C3 00 00 00 00 / 01 00 00 00 00",
      "xy -2 3",          "wheel 1 3 -1",
      "keys 00 00 00 00", "analytics C3 00 00 00 00 / 00 00 00 00 00",
  };
  EXPECT_EQ(first.log.waitFor(expected.size()), expected);
  EXPECT_EQ(second.log.waitFor(expected.size()), expected);
}

TEST_F(SpecialKeysFeatureTest, NotificationsDecodeAsTheLayoutSays) {
  auto keys = keysOn();
  ASSERT_TRUE(keys);
  KeysRecorder recorder;
  recorder.subscribeAll(keys);
  // Function 0 carries four ids of two bytes, so the ninth and tenth bytes are ignored. Function 1
  // carries two signed 16-bit numbers: FFFE is -2 and 8000 is -32768. Function 2 carries an id and
  // an event byte, repeated. In function 4 the first byte holds the resolution flag in bit 4 and
  // the period in the low four bits, so 0x13 is 1 and 3, and 0x0078 is a movement of 120.
  struct Case {
    unsigned function;
    std::vector<Byte> payload;
    const char* event;  // nullptr: nothing is published
  } cases[] = {
      {0, {0x00, 0x50}, "keys 50 00 00 00"},
      {0, {0x00, 0x53, 0x00, 0x56}, "keys 53 56 00 00"},
      {0, {}, "keys 00 00 00 00"},
      {0, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A}, "keys 102 304 506 708"},
      {1, {0xFF, 0xFE, 0x00, 0x03}, "xy -2 3"},
      {1, {0x80, 0x00, 0x7F, 0xFF}, "xy -32768 32767"},
      {2, {0x00, 0x50, 0x01, 0x00, 0x51, 0x00}, "analytics 50 51 00 00 00 / 01 00 00 00 00"},
      {3, {0x00, 0x50}, nullptr},
      {4, {0x13, 0xFF, 0xFF}, "wheel 1 3 -1"},
      {4, {0x05, 0x00, 0x78}, "wheel 0 5 120"},
      {5, {0x00, 0x50}, nullptr},
      {7, {0x00, 0x50}, nullptr},
      {15, {0x00, 0x50}, nullptr},
  };
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    notify(kId, c.function, c.payload);
    if (c.event) expected.push_back(c.event);
  }
  // A last event behind all of them: nothing unexpected came in between.
  notify(kId, 0, {0x00, 0x01});
  expected.push_back("keys 01 00 00 00");
  EXPECT_EQ(recorder.log.waitFor(expected.size()), expected);
}

TEST_F(SpecialKeysFeatureTest, AnotherProgramsReportingChangeBecomesOnKeyDiverted) {
  auto keys = keysOn();
  ASSERT_TRUE(keys);
  KeysRecorder recorder;
  recorder.subscribeAll(keys);
  // The last argument is the software id of the other program. Of the reporting byte, bit 1
  // becomes "changed" and bit 0 "on": 0x03 gives 1 and 1, 0x02 gives 1 and 0.
  notify(kId, 3, {0x00, 0xC3, 0x03, 0x00, 0x00}, 2);
  notify(kId, 3, {0x00, 0xC3, 0x02, 0x00, 0x56}, 5);
  notify(kId, 2, {0x00, 0xC3, 0x03}, 2);  // another program's read: no event
  // An event known to be published closes the sequence; had the read before it produced one, that
  // would stand in this place.
  notify(kId, 0, {0x00, 0x01});
  const std::vector<std::string> expected{"diverted swid 2 ctrl C3 changed 1 on 1 remap 0",
                                          "diverted swid 5 ctrl C3 changed 1 on 0 remap 86", "keys 01 00 00 00"};
  EXPECT_EQ(recorder.log.waitFor(expected.size()), expected);
}

// ---- the frame's publication rules, on the feature object itself ------------------------

class Thrower : public Subscriber<Keys::KeyReport> {
 public:
  void onKeyChange(const std::vector<unsigned>&) override {
    // Counted before the throw, so a call that fails is still seen.
    ++calls;
    throw VurovExceptionFailure("callback failed", 0);
  }
  int calls = 0;
};

// Keeps its events without a lock because these tests deliver on the immediate executor, in the
// thread that hands in the report.
class Counter : public Subscriber<Keys::KeyReport> {
 public:
  void onKeyChange(const std::vector<unsigned>& controls) override { seen.push_back(hexList(controls)); }
  std::vector<std::string> seen;
};

// A feature with no device behind it, for tests that hand reports straight to
// processFeatureReport. The cast yields null if the factory returned another type, so callers
// check the result first.
std::shared_ptr<Feature1B04SpecialKeys> detachedKeys() {
  return std::dynamic_pointer_cast<Feature1B04SpecialKeys>(
      Feature::create_feature(0x1B04, 4, std::shared_ptr<IDevice>{}, FeatureProtocol::Vxr20));
}

TEST(SpecialKeysPublication, DuplicateSubscriptionKeepsTheFirstExecutorAndOneUnsubscribeEndsIt) {
  auto keys = detachedKeys();
  ASSERT_TRUE(keys);
  Counter counter;
  std::shared_ptr<Producer<Keys::KeyReport>> producer = keys;
  SerialExecutor never("never used");
  never.stop();  // a delivery handed to it would be refused
  producer->manual_subscribe(&counter, safe_executor(immediate().get_executor_impl()));
  // If this second subscription replaced the first, the report below would go to the stopped
  // executor and `seen` would stay empty.
  producer->manual_subscribe(&counter, never.executor());
  EXPECT_EQ(producer->subscriptions_total(), 1u);
  keys->processFeatureReport(0, std::vector<Byte>(16, 0));
  EXPECT_EQ(counter.seen, std::vector<std::string>{"00 00 00 00"});
  producer->manual_unsubscribe(&counter);
  producer->manual_unsubscribe(&counter);  // not present: ignored
  keys->processFeatureReport(0, std::vector<Byte>(16, 0));
  EXPECT_EQ(counter.seen.size(), 1u);
}

TEST(SpecialKeysPublication, ThrowingCallbackDoesNotStopTheOthers) {
  auto keys = detachedKeys();
  ASSERT_TRUE(keys);
  Thrower thrower;
  Counter before, after;
  std::shared_ptr<Producer<Keys::KeyReport>> producer = keys;
  const safe_executor now(immediate().get_executor_impl());
  // The map orders subscribers by address: put the thrower between the two counters' turns
  // whatever their order, by checking both.
  before.subscribe(producer, now);
  thrower.subscribe(producer, now);
  after.subscribe(producer, now);
  keys->processFeatureReport(0, {0, 0x50, 0, 0, 0, 0, 0, 0});
  keys->processFeatureReport(0, {0, 0x51, 0, 0, 0, 0, 0, 0});
  // Two calls for two reports: a subscriber that throws stays subscribed.
  EXPECT_EQ(thrower.calls, 2);
  EXPECT_EQ(before.seen, (std::vector<std::string>{"50 00 00 00", "51 00 00 00"}));
  EXPECT_EQ(after.seen, before.seen);
}

TEST(SpecialKeysPublication, ShortOrMalformedReportsPublishNothingAndAreNeverReadPast) {
  auto keys = detachedKeys();
  ASSERT_TRUE(keys);
  Counter counter;
  counter.subscribe(std::shared_ptr<Producer<Keys::KeyReport>>(keys), safe_executor(immediate().get_executor_impl()));
  // Four ids of two bytes need 8 bytes, and five pairs of a two-byte id and an event byte need 15.
  // The sizes tried include 7 and 14, each one byte short of its limit.
  struct Case {
    unsigned function;
    size_t size;
    ErrorCode status;  // the delivering thread's status afterwards
  } cases[] = {
      {0, 7, ErrorCode::Success},                  // under 8 bytes: dropped silently
      {2, 8, ErrorCode::CommandResponseInvalid},   // five pairs need 15 bytes
      {2, 14, ErrorCode::CommandResponseInvalid},
  };
  for (const auto& c : cases) {
    // The status belongs to the thread and outlives a call, so it is cleared first; otherwise an
    // earlier row's error could be taken for this one's.
    clear_last_error();
    keys->processFeatureReport(static_cast<int>(c.function), std::vector<Byte>(c.size, 0x11));
    EXPECT_EQ(errcode, c.status) << c.function << "/" << c.size;
  }
  clear_last_error();
  // The remap id takes the fourth and fifth bytes, so four bytes end in the middle of it.
  keys->processUnexpectedResponse(3, 2, {0x00, 0xC3, 0x03, 0x00});
  EXPECT_EQ(errcode, ErrorCode::CommandResponseInvalid);
  EXPECT_TRUE(counter.seen.empty());
}

}  // namespace
}  // namespace vurov::testing
