// Fn inversion (0x40A0, 0x40A2, 0x40A3), lock keys (0x4220) and platforms (0x4530,
// 0x4531) against the simulated keyboard over the HID layer: states per host, the
// keyboard's notifications and other programs' writes as events.

#include <gtest/gtest.h>

#include "CrossPlatform/vurov/Source/Feature40A0FnInversion.h"
#include "CrossPlatform/vurov/Source/Feature40A2FnInversion.h"
#include "CrossPlatform/vurov/Source/Feature40A3FnInversion.h"
#include "CrossPlatform/vurov/Source/Feature4220LockKeyState.h"
#include "CrossPlatform/vurov/Source/Feature4530DualPlatform.h"
#include "CrossPlatform/vurov/Source/Feature4531MultiPlatform.h"
#include "CrossPlatform/vurov/tests/SettingsFeatureRig.h"
#include "Simulator/DualPlatformFeature.h"
#include "Simulator/FnInversionFeatures.h"
#include "Simulator/LockKeyFeature.h"
#include "Simulator/MultiPlatformFeature.h"

namespace vurov::testing {
namespace {

using Strings = std::vector<std::string>;

class KeyboardSettingFeaturesTest : public SettingsFeatureRig {
 protected:
  std::shared_ptr<sim::Guarded<sim::FnInversionState>> fn = std::make_shared<sim::Guarded<sim::FnInversionState>>();
  std::shared_ptr<sim::Guarded<uint8_t>> locks = std::make_shared<sim::Guarded<uint8_t>>(0);
  std::shared_ptr<sim::Guarded<uint8_t>> platform = std::make_shared<sim::Guarded<uint8_t>>(0);
  std::shared_ptr<sim::Guarded<sim::MultiPlatformState>> platforms =
      std::make_shared<sim::Guarded<sim::MultiPlatformState>>();

  // Three host slots, the second one current: not inverted (default on, mask 0xC0),
  // inverted (default off, mask 0x01), inverted (default on, mask 0x80).
  void serveFnInversion(uint8_t reportId = 0x11) {
    fn->change([](sim::FnInversionState& s) {
      s.hosts = {{false, true, 0xC0}, {true, false, 0x01}, {true, true, 0x80}};
      s.current = 1;
    });
    deviceWith({sim::fnInversionFeature(fn), sim::fnInversionDefaultFeature(fn), sim::fnInversionHostsFeature(fn)},
               reportId);
  }
};

class FnSettingChanges : public Recorder<IIFeature40A2FnInversion::SettingChange> {
 public:
  void onSettingChange(unsigned swid, bool state) override { log.add(std::to_string(swid) + (state ? " on" : " off")); }
};
class FLockChanges : public Recorder<IIFeature40A3FnInversion::Report> {
 public:
  void onFLockChange(short host, bool state, bool defaultState, int mask) override {
    log.add(std::to_string(host) + " " + std::to_string(state) + " " + std::to_string(defaultState) + " " +
            std::to_string(mask));
  }
};
class LockChanges : public Recorder<IIFeature4220LockKeyState::Report> {
 public:
  void onLockKeyChange(short states) override { log.add(std::to_string(states)); }
};
class PlatformChanges : public Recorder<IIFeature4530DualPlatform::Report> {
 public:
  void onPlatformChangeEvent(short p) override { log.add(std::to_string(p)); }
};
class HostPlatformChanges : public Recorder<IIFeature4531MultiPlatform::Report> {
 public:
  void onPlatformChangeEvent(short host, short p, short source) override {
    log.add(std::to_string(host) + " " + std::to_string(p) + " " + std::to_string(source));
  }
};

// ---- Fn inversion ----------------------------------------------------------------------

TEST_F(KeyboardSettingFeaturesTest, FnInversionOfEachFeature) {
  serveFnInversion();
  auto global = featureOf<IFeature40A0FnInversion>(0x40A0);
  ASSERT_TRUE(global);
  size_t from = mark();
  bool inverted = false;
  ASSERT_TRUE(global->GetGlobalFnInversion(inverted)) << errstring();
  EXPECT_TRUE(inverted);
  ASSERT_TRUE(global->SetGlobalFnInversion(false));
  EXPECT_FALSE(fn->get().hosts[1].state);
  EXPECT_EQ(requests(from), (Strings{"0 ", "1 "}));

  auto withDefault = featureOf<IFeature40A2FnInversion>(0x40A2);
  ASSERT_TRUE(withDefault);
  from = mark();
  ASSERT_TRUE(withDefault->SetGlobalFnInversion(true));
  bool state = false, defaultState = true;
  ASSERT_TRUE(withDefault->GetGlobalFnInversion(state, defaultState));
  EXPECT_TRUE(state);
  EXPECT_FALSE(defaultState);
  EXPECT_EQ(requests(from), (Strings{"1 01", "0 "}));

  auto perHost = featureOf<IFeature40A3FnInversion>(0x40A3);
  ASSERT_TRUE(perHost);
  struct Case {
    Byte host;
    Byte answeredHost;
    bool state, defaultState;
    int mask;
    std::string wire;  // trailing zeros left out
  } cases[] = {{0xFF, 1, true, false, 0x01, "0 FF"}, {0, 0, false, true, 0xC0, "0 "}, {2, 2, true, true, 0x80, "0 02"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    from = mark();
    Byte host = c.host;
    int mask = -1;
    ASSERT_TRUE(perHost->GetGlobalFnInversion(host, state, defaultState, &mask));
    EXPECT_EQ((std::vector<int>{host, state, defaultState, mask}),
              (std::vector<int>{c.answeredHost, c.state, c.defaultState, c.mask}));
    // Without the mask pointer.
    host = c.host;
    ASSERT_TRUE(perHost->GetGlobalFnInversion(host, state, defaultState, nullptr));
    EXPECT_EQ(host, c.answeredHost);
    EXPECT_EQ(requests(from), (Strings{c.wire, c.wire}));
  }
  from = mark();
  ASSERT_TRUE(perHost->SetGlobalFnInversion(0xFF, false));
  ASSERT_TRUE(perHost->SetGlobalFnInversion(0, true));
  EXPECT_FALSE(fn->get().hosts[1].state);
  EXPECT_TRUE(fn->get().hosts[0].state);
  EXPECT_EQ(requests(from), (Strings{"1 FF", "1 0001"}));
  // A host the keyboard does not have: its error, the caller's host kept.
  Byte host = 7;
  EXPECT_FALSE(perHost->GetGlobalFnInversion(host, state, defaultState, nullptr));
  EXPECT_EQ(errcode, ErrorCode::Vxr20InvalidArgument);
  EXPECT_EQ(host, 7);
}

TEST_F(KeyboardSettingFeaturesTest, GlobalInversionReadsTheLowFourBits) {
  struct Case {
    Bytes payload;
    bool inverted;
  } cases[] = {{{0x11, 0, 0}, true}, {{0x10, 0, 0}, false}, {{0x02, 0, 0}, false}, {{0x01, 0, 0}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(hexText(c.payload));
    ScriptedAnswers<IFeature40A0FnInversion> s(0x40A0);
    s.answer(c.payload);
    bool inverted = !c.inverted;
    ASSERT_TRUE(s.feature->GetGlobalFnInversion(inverted));
    EXPECT_EQ(inverted, c.inverted);
  }
}

TEST_F(KeyboardSettingFeaturesTest, FnInversionAnswerLengths) {
  // Writes succeed whatever the bytes say, when there are enough of them.
  struct Case {
    uint16_t id;
    int operation;  // 0 read, 1 write
    Bytes payload;
    bool ok;
  } cases[] = {
      {0x40A2, 0, {0x01, 0x01, 0x00}, true},
      {0x40A2, 1, {0xEE, 0xEE, 0xEE}, true},
      {0x40A3, 0, {0x01, 0x01, 0x01}, false},
      {0x40A3, 0, {0x01, 0x01, 0x01, 0x01}, true},
      {0x40A3, 1, {0x01, 0x01, 0x01}, false},
      {0x40A3, 1, {0xEE, 0xEE, 0xEE, 0xEE}, true},
      {0x40A0, 1, {0xEE, 0xEE, 0xEE}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " " + std::to_string(c.operation) + " " + hexText(c.payload));
    clear_last_error();
    bool ok = false;
    bool state = false, defaultState = false;
    Byte host = 0x33;
    int mask = 0x44;
    if (c.id == 0x40A2) {
      ScriptedAnswers<IFeature40A2FnInversion> s(c.id);
      s.answer(c.payload);
      ok = c.operation == 0 ? s.feature->GetGlobalFnInversion(state, defaultState) : s.feature->SetGlobalFnInversion(true);
      EXPECT_EQ(s.requests(), Strings{c.operation == 0 ? "0 " : "1 01"});
    } else if (c.id == 0x40A3) {
      ScriptedAnswers<IFeature40A3FnInversion> s(c.id);
      s.answer(c.payload);
      ok = c.operation == 0 ? s.feature->GetGlobalFnInversion(host, state, defaultState, &mask)
                            : s.feature->SetGlobalFnInversion(0x05, true);
      EXPECT_EQ(s.requests(), Strings{c.operation == 0 ? "0 33" : "1 0501"});
    } else {
      ScriptedAnswers<IFeature40A0FnInversion> s(c.id);
      s.answer(c.payload);
      ok = s.feature->SetGlobalFnInversion(true);
    }
    EXPECT_EQ(ok, c.ok);
    if (!c.ok) {
      EXPECT_EQ(errcode, ErrorCode::CommandResponseTooShort);
      EXPECT_EQ((std::vector<int>{state, defaultState, host, mask}), (std::vector<int>{0, 0, 0x33, 0x44}));
    }
  }
}

TEST_F(KeyboardSettingFeaturesTest, FnInversionWriteWithDefaultNeedsTheDeviceConfigured) {
  fn->change([](sim::FnInversionState& s) { s.hosts = {{false, false, 0}}; });
  deviceRefusingConfiguration({sim::fnInversionDefaultFeature(fn), sim::fnInversionHostsFeature(fn)});
  auto withDefault = featureOf<IFeature40A2FnInversion>(0x40A2);
  ASSERT_TRUE(withDefault);
  size_t from = mark();
  EXPECT_FALSE(withDefault->SetGlobalFnInversion(true));
  EXPECT_TRUE(requests(from).empty());
  // The per-host write asks for no configuration.
  auto perHost = featureOf<IFeature40A3FnInversion>(0x40A3);
  ASSERT_TRUE(perHost);
  from = mark();
  EXPECT_TRUE(perHost->SetGlobalFnInversion(0, true));
  EXPECT_EQ(requests(from), Strings{"1 0001"});
}

TEST_F(KeyboardSettingFeaturesTest, FnInversionEvents) {
  serveFnInversion();
  auto withDefault = featureOf<IFeature40A2FnInversion>(0x40A2);
  auto perHost = featureOf<IFeature40A3FnInversion>(0x40A3);
  ASSERT_TRUE(withDefault && perHost);
  FnSettingChanges settings, settings2;
  settings.listenTo(withDefault);
  settings2.listenTo(withDefault);
  FLockChanges flock, flock2;
  flock.listenTo(perHost);
  flock2.listenTo(perHost);
  notify(0x40A2, 0, {0x01, 0x01}, 3);  // another program's read: nothing
  notify(0x40A2, 1, {0x01});           // a notification: nothing
  notify(0x40A2, 1, {0x05}, 3);
  notify(0x40A2, 1, {0x00}, 6);
  notify(0x40A3, 1, {0x01, 0x01, 0x00, 0x01}, 3);  // another program's write: no F-lock event
  notify(0x40A3, 0, {0x80, 0x01, 0x00, 0xC0});
  notify(0x40A3, 5, {0x00, 0x00, 0x01, 0x02});
  const Strings fnExpected{"3 on", "6 off"};
  const Strings flockExpected{"128 1 0 192", "0 0 1 2"};
  EXPECT_EQ(settings.log.waitFor(2), fnExpected);
  EXPECT_EQ(settings2.log.waitFor(2), fnExpected);
  EXPECT_EQ(flock.log.waitFor(2), flockExpected);
  EXPECT_EQ(flock2.log.waitFor(2), flockExpected);
}

TEST_F(KeyboardSettingFeaturesTest, ShortKeyboardNotificationsPublishNothingAndSetTheStatus) {
  struct Case {
    std::shared_ptr<Feature> feature;
    size_t shortSize;
    size_t fullSize;
  };
  auto dual = detachedFeature<Feature4530DualPlatform>(0x4530);
  auto multi = detachedFeature<Feature4531MultiPlatform>(0x4531);
  auto perHost = detachedFeature<Feature40A3FnInversion>(0x40A3);
  auto lockKeys = detachedFeature<Feature4220LockKeyState>(0x4220);
  expectStatusAfterNotifications({
      {perHost, 2, 3, ErrorCode::CommandResponseTooShort},
      {perHost, 0, 4, ErrorCode::Success},
      {lockKeys, 1, 0, ErrorCode::CommandResponseTooShort},
      {lockKeys, 3, 1, ErrorCode::Success},
      {dual, 1, 0, ErrorCode::CommandResponseTooShort},
      {dual, 1, 1, ErrorCode::Success},
      {multi, 0, 2, ErrorCode::CommandResponseTooShort},
      {multi, 0, 3, ErrorCode::Success},
  });
  FLockChanges flock;
  flock.listenTo(std::dynamic_pointer_cast<IFeature40A3FnInversion>(perHost));
  LockChanges lock;
  lock.listenTo(std::dynamic_pointer_cast<IFeature4220LockKeyState>(lockKeys));
  PlatformChanges platformEvents;
  platformEvents.listenTo(std::dynamic_pointer_cast<IFeature4530DualPlatform>(dual));
  HostPlatformChanges hostEvents;
  hostEvents.listenTo(std::dynamic_pointer_cast<IFeature4531MultiPlatform>(multi));
  perHost->processFeatureReport(0, Bytes(3, 1));
  perHost->processFeatureReport(0, Bytes(4, 1));
  lockKeys->processFeatureReport(0, {});
  lockKeys->processFeatureReport(0, {0x02});
  dual->processFeatureReport(1, {});
  dual->processFeatureReport(1, {0x01});
  multi->processFeatureReport(0, {0x01, 0x02});
  multi->processFeatureReport(0, {0x01, 0x02, 0x00});
  EXPECT_EQ(flock.log.waitFor(1), Strings{"1 1 1 1"});
  EXPECT_EQ(lock.log.waitFor(1), Strings{"2"});
  EXPECT_EQ(platformEvents.log.waitFor(1), Strings{"1"});
  EXPECT_EQ(hostEvents.log.waitFor(1), Strings{"1 2 0"});
}

// ---- lock keys -------------------------------------------------------------------------

TEST_F(KeyboardSettingFeaturesTest, LockStatesReadAndNotified) {
  deviceWith({sim::lockKeyStateFeature(locks)});
  auto feature = featureOf<IFeature4220LockKeyState>(0x4220);
  ASSERT_TRUE(feature);
  LockChanges first, second;
  first.listenTo(feature);
  second.listenTo(feature);
  struct Case {
    uint8_t onDevice;
    short read;
  } cases[] = {{0x02, 2}, {0xFF, 255}, {0x00, 0}};
  for (const auto& c : cases) {
    locks->set(c.onDevice);
    short read = -7;
    ASSERT_TRUE(feature->GetLockState(&read)) << errstring();
    EXPECT_EQ(read, c.read);
  }
  EXPECT_TRUE(feature->GetLockState(nullptr));
  notify(0x4220, 3, {0x00, 0x00}, 5);  // another program's read: nothing
  notify(0x4220, 0, {0x02, 0x00, 0x00});
  notify(0x4220, 3, {0x02});
  notify(0x4220, 0, {0xFF});
  const Strings expected{"2", "2", "255"};
  EXPECT_EQ(first.log.waitFor(3), expected);
  EXPECT_EQ(second.log.waitFor(3), expected);
}

// ---- platforms -------------------------------------------------------------------------

TEST_F(KeyboardSettingFeaturesTest, DualPlatformReadWrittenAndNotified) {
  platform->set(1);
  deviceWith({sim::dualPlatformFeature(platform)});
  auto feature = featureOf<IFeature4530DualPlatform>(0x4530);
  ASSERT_TRUE(feature);
  PlatformChanges first, second;
  first.listenTo(feature);
  second.listenTo(feature);
  const size_t from = mark();
  short read = -1;
  ASSERT_TRUE(feature->GetPlatform(&read)) << errstring();
  EXPECT_EQ(read, 1);
  EXPECT_TRUE(feature->GetPlatform(nullptr));
  ASSERT_TRUE(feature->SetPlatform(0x0102));
  EXPECT_EQ(platform->get(), 2);
  EXPECT_EQ(requests(from), (Strings{"0 ", "0 ", "1 02"}));
  notify(0x4530, 1, {0x02}, 4);  // another program's write: nothing
  notify(0x4530, 1, {0x01});
  notify(0x4530, 0, {0x80});
  const Strings expected{"1", "128"};
  EXPECT_EQ(first.log.waitFor(2), expected);
  EXPECT_EQ(second.log.waitFor(2), expected);
}

TEST_F(KeyboardSettingFeaturesTest, MultiPlatformOverShortAndLongReports) {
  platforms->change([](sim::MultiPlatformState& s) {
    s.capabilityMask = 0x8001;
    s.platforms = 3;
    s.descriptors.assign(2, {});
    s.descriptors[1] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    s.hosts = {{1, 0, 1}, {1, 2, 0}};
    s.current = 1;
  });
  struct Case {
    uint8_t reportId;
    bool infosOk;
    size_t descriptorBytes;  // 0: the read fails
  } cases[] = {{0x11, true, 16}, {0x10, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reportId);
    deviceWith({sim::multiPlatformFeature(platforms)}, c.reportId);
    auto feature = featureOf<IFeature4531MultiPlatform>(0x4531);
    ASSERT_TRUE(feature);
    const size_t from = mark();
    int mask = 0;
    short n[5] = {-1, -1, -1, -1, -1};
    EXPECT_EQ(feature->GetFeatureInfos(&mask, &n[0], &n[1], &n[2], &n[3], &n[4]), c.infosOk);
    if (c.infosOk) {
      EXPECT_EQ(mask, -32767);
      EXPECT_EQ((std::vector<short>(n, n + 5)), (std::vector<short>{3, 2, 2, 1, 2}));
    } else {
      EXPECT_EQ(errcode, ErrorCode::CommandResponseTooShort);
      EXPECT_EQ(mask, 0);
    }
    std::vector<Byte> descriptor{9};
    EXPECT_EQ(feature->GetPlatformDescriptor(1, descriptor), c.descriptorBytes != 0);
    EXPECT_EQ(descriptor.size(), c.descriptorBytes ? c.descriptorBytes : 1);
    ASSERT_TRUE(feature->setHostPlatform(0xFF, 3));
    EXPECT_EQ(platforms->get().hosts[1].platform, 3);
    EXPECT_EQ(requests(from), (Strings{"0 ", "1 01", "3 FF03"}));
    release(served);
    platforms->change([](sim::MultiPlatformState& s) { s.hosts[1].platform = 2; });
  }
}

TEST_F(KeyboardSettingFeaturesTest, MultiPlatformNotificationsAreHostPlatformChanges) {
  deviceWith({sim::multiPlatformFeature(platforms)});
  auto feature = featureOf<IFeature4531MultiPlatform>(0x4531);
  ASSERT_TRUE(feature);
  HostPlatformChanges first, second;
  first.listenTo(feature);
  second.listenTo(feature);
  notify(0x4531, 3, {0x01, 0x02, 0x00}, 4);  // another program's write: nothing
  notify(0x4531, 0, {0x01, 0x02, 0x00});
  notify(0x4531, 2, {0xFF, 0x80, 0x01});
  const Strings expected{"1 2 0", "255 128 1"};
  EXPECT_EQ(first.log.waitFor(2), expected);
  EXPECT_EQ(second.log.waitFor(2), expected);
}

}  // namespace
}  // namespace vurov::testing
