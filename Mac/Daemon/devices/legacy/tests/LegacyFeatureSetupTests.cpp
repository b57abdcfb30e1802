#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "Mac/Common/tests/SettingsStoreFixture.h"
#include "Mac/Daemon/devices/legacy/LegacyFeatureSetup.h"

namespace {

using plist::Value;

// Feature and HID tasks that record what the setup asked of them.
struct RecordingFeatures : QBVxr200Feature0005,
                           QBVxr200FeatureBattery,
                           QBVxr200Feature1981,
                           QBVxr200FeatureFnInversion,
                           QBVxr200Feature6110,
                           QBVxr200Feature1B00,
                           QBVxr200Feature2001 {
  int type = 0;
  std::vector<std::string> calls;
  bool isSupported() const override { return true; }
  int deviceType() const override { return type; }
  void setEnableLowBatteryOsd(bool e) override { calls.push_back("lowBatteryOsd=" + std::to_string(e)); }
  void setPeriod(std::int64_t s) override { calls.push_back("period=" + std::to_string(s)); }
  void enableOsd(bool e) override { calls.push_back("backlightOsd=" + std::to_string(e)); }
  void setFnKeyInversion(bool e) override { calls.push_back("fnInversion=" + std::to_string(e)); }
  void setMode(int m) override { calls.push_back("mode=" + std::to_string(m)); }
  void enableReportingDaemonKeyEnable(const std::string& k, bool e) override {
    calls.push_back("report " + k + "=" + std::to_string(e));
  }
  void setButtonSwap(bool e) override { calls.push_back("swap=" + std::to_string(e)); }
};

struct CapsLockTask : QBHIDTaskOsdCapsLock {
  std::vector<std::string> calls;
  void onDriverEventEnable(YMHIDDevice&, bool e) override { calls.push_back("replay=" + std::to_string(e)); }
  void setEnableCapsLockOsd(bool e) override { calls.push_back("osd=" + std::to_string(e)); }
  void setEnableCapsLockMenuBar(bool e) override { calls.push_back("menu=" + std::to_string(e)); }
};

struct BatteryTask : QBHIDTaskOsdBattery {
  std::int64_t period = -1;
  void setLongPeriod(std::int64_t s) override { period = s; }
};

struct PlainTask : QBHIDTask {};

class FakeLegacyDevice : public YMHIDDevice {
 public:
  std::uint32_t pid = 0xB316;
  std::map<std::uint16_t, QBVxr200Feature*> features;
  std::vector<std::uint16_t> added;
  std::map<std::string, std::unique_ptr<QBHIDTask>> tasks;
  unsigned missed = 0;
  std::vector<int> stateRequests;
  RecordingFeatures recorder;

  std::uint32_t productId() const override { return pid; }
  QBVxr200Feature* vxr200GetFeature(std::uint16_t id) override {
    auto it = features.find(id);
    return it == features.end() ? nullptr : it->second;
  }
  void vxr200AddFeature(std::uint16_t id) override {
    added.push_back(id);
    features[id] = static_cast<QBVxr200Feature0005*>(&recorder);
  }
  QBHIDTask* hidGetTask(const std::string& name) override {
    auto it = tasks.find(name);
    return it == tasks.end() ? nullptr : it->second.get();
  }
  bool hidAddTask(const std::string& name) override {
    if (name == "osd_capslock") tasks[name] = std::make_unique<CapsLockTask>();
    else if (name == "osd_warning") tasks[name] = std::make_unique<BatteryTask>();
    else tasks[name] = std::make_unique<PlainTask>();
    return true;
  }
  unsigned getMissedEventNotification() const override { return missed; }
  void clrMissedEventNotification(unsigned bits) override { missed &= ~bits; }
  void requestStates(int what) override { stateRequests.push_back(what); }
  QBGestureDevice* gestureDevice() override { return gesture; }
  QBGestureDevice* gesture = nullptr;

  CapsLockTask* capsLock() { return static_cast<CapsLockTask*>(hidGetTask("osd_capslock")); }
};

plist::Dictionary dict(std::initializer_list<plist::Entry> entries) { return *Value::dict(entries).asDict(); }

TEST(LegacyFeatures, MissedCapsLockIsReplayedOnceAndTaskCreatedOnce) {
  FakeLegacyDevice device;
  device.missed = 0b11;
  auto settings = dict({{"enableCapsLockOsd", true}});
  EXPECT_TRUE(LegacyFeatureSetup::_add_CapsLockOSDPidDict(device, settings));
  EXPECT_EQ(device.missed, 0b10u);
  EXPECT_FALSE(LegacyFeatureSetup::_add_CapsLockOSDPidDict(device, settings));
  EXPECT_EQ(device.capsLock()->calls,
            (std::vector<std::string>{"replay=0", "osd=1", "menu=0", "osd=1", "menu=0"}));
}

TEST(LegacyFeatures, KeyboardNameFeatureAddsCapsLockAndAsksForStates) {
  FakeLegacyDevice keyboard;
  LegacyFeatureSetup::_add_F0005PidDict(keyboard, dict({}));
  EXPECT_EQ(keyboard.added, std::vector<std::uint16_t>{0x0005});
  EXPECT_NE(keyboard.capsLock(), nullptr);
  EXPECT_EQ(keyboard.stateRequests, std::vector<int>{1});
  LegacyFeatureSetup::_add_F0005PidDict(keyboard, dict({}));
  EXPECT_EQ(keyboard.stateRequests, std::vector<int>{1});  // existed: no new request

  FakeLegacyDevice mouse;
  mouse.recorder.type = 3;
  LegacyFeatureSetup::_add_F0005PidDict(mouse, dict({}));
  EXPECT_EQ(mouse.capsLock(), nullptr);
}

TEST(LegacyFeatures, BatteryWarningKeepsItsFirstPeriod) {
  FakeLegacyDevice device;
  LegacyFeatureSetup::_add_F1000GblDict(device, dict({{"lowBatteryOsd", true}}));
  auto* warning = static_cast<BatteryTask*>(device.hidGetTask("osd_warning"));
  ASSERT_NE(warning, nullptr);
  EXPECT_EQ(warning->period, 172800);
  EXPECT_FALSE(LegacyFeatureSetup::_add_BatteryWarningOSDPeriod(device, 60));
  EXPECT_EQ(warning->period, 172800);
  EXPECT_EQ(device.recorder.calls, std::vector<std::string>{"lowBatteryOsd=1"});
}

TEST(LegacyFeatures, SettingsTable) {
  struct Row {
    const char* name;
    void (*apply)(YMHIDDevice&, const plist::Dictionary&);
    plist::Dictionary settings;
    std::vector<std::string> calls;
  };
  const Row rows[] = {
      {"backlight off zeroes the period", &LegacyFeatureSetup::_add_F1981PidDict,
       dict({{"backlightTimeout", 30}, {"enableBacklight", false}, {"enableBacklightOsd", true}}),
       {"period=0", "backlightOsd=1"}},
      {"backlight on takes the timeout", &LegacyFeatureSetup::_add_F1981PidDict,
       dict({{"backlightTimeout", 30}, {"enableBacklight", true}}), {"period=30", "backlightOsd=0"}},
      {"backlight on without a timeout", &LegacyFeatureSetup::_add_F1981PidDict, dict({{"enableBacklight", true}}),
       {"period=0", "backlightOsd=0"}},
      {"secondary click value 4 without the switch does not swap", &LegacyFeatureSetup::_add_F2001PidDict,
       dict({{"secondaryClickValue", 4}, {"secondaryClick", false}}), {"swap=0"}},
      {"secondary click value 4 with the switch swaps", &LegacyFeatureSetup::_add_F2001PidDict,
       dict({{"secondaryClickValue", 4}, {"secondaryClick", true}}), {"swap=1"}},
      {"Fn inversion", &LegacyFeatureSetup::_add_F40A2PidDict, dict({{"useFKeysAsStandard", true}}), {"fnInversion=1"}},
      {"missing boolean reads as false", &LegacyFeatureSetup::_add_F40A0PidDict, dict({}), {"fnInversion=0"}},
      {"dictation key", &LegacyFeatureSetup::_add_F1B00GblDict, dict({{"launchDictation", true}}),
       {"report launchDictation=1"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FakeLegacyDevice device;
    row.apply(device, row.settings);
    EXPECT_EQ(device.recorder.calls, row.calls);
  }
  FakeLegacyDevice device;
  LegacyFeatureSetup::_add_F1B00GblDict(device, dict({}));
  EXPECT_NE(device.hidGetTask("ctrl_task_0081"), nullptr);
}

TEST(LegacyFeatures, TouchWithoutGestureDeviceSetsNoMode) {
  FakeLegacyDevice device;
  LegacyFeatureSetup::_add_F6110PidDictGblDict(device, dict({}), dict({}));
  EXPECT_EQ(device.added, std::vector<std::uint16_t>{0x6110});
  EXPECT_TRUE(device.recorder.calls.empty());
}

struct FakeGestureDevice : QBGestureDevice {
  bool configured = false;
  int setups = 0;
  void setupDeviceGblSettings(const plist::Dictionary&, const plist::Dictionary&) override { ++setups; }
  bool engineConfigured() const override { return configured; }
};

TEST(LegacyFeatures, TouchModeFollowsTheGestureEngine) {
  for (bool configured : {true, false}) {
    FakeLegacyDevice device;
    FakeGestureDevice gesture;
    gesture.configured = configured;
    device.gesture = &gesture;
    LegacyFeatureSetup::_add_F6110PidDictGblDict(device, dict({}), dict({}));
    EXPECT_EQ(gesture.setups, 1);
    EXPECT_EQ(device.recorder.calls, std::vector<std::string>{configured ? "mode=3" : "mode=0"});
  }
}

using LegacyKeyboardStore = corv::testing::SettingsStoreTest;

TEST_F(LegacyKeyboardStore, ConfigureCapsLockUsesTheStoredSettingsOnce) {
  classes_->defaults[0xB316] = dict({{"enableCapsLockOsd", true}, {"enableCapsLockMenuBarIcon", true}});
  FakeLegacyDevice device;
  LegacyFeatureSetup::configureCapsLock(store(), device);
  ASSERT_NE(device.capsLock(), nullptr);
  EXPECT_EQ(device.capsLock()->calls, (std::vector<std::string>{"osd=1", "menu=1"}));
  EXPECT_EQ(device.stateRequests, std::vector<int>{1});
  LegacyFeatureSetup::configureCapsLock(store(), device);
  EXPECT_EQ(device.stateRequests, std::vector<int>{1});
}

TEST(LegacyFeatures, LegacyKeyboardAProductIds) {
  FakeLegacyDevice device;
  for (std::uint32_t pid : {0xB316u, 0xB318u}) {
    device.pid = pid;
    EXPECT_TRUE(LegacyFeatureSetup::IsLegacyKeyboardA(device));
  }
  device.pid = 0xB317;
  EXPECT_FALSE(LegacyFeatureSetup::IsLegacyKeyboardA(device));
}

}  // namespace
