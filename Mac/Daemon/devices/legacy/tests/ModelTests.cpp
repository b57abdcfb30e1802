#include <gtest/gtest.h>

#include "Mac/Daemon/devices/legacy/LegacyFeatureTasks.h"
#include "Mac/Daemon/devices/legacy/LegacyHIDTasks.h"
#include "Mac/Daemon/devices/legacy/LegacyModels.h"
#include "Mac/Daemon/devices/legacy/tests/LegacyRig.h"
#include "Simulator/LegacyDivertedControlsFeature.h"

using namespace legacytest;
using namespace std::chrono_literals;
using driverclient::kSelectorMouseWheel;

namespace {

struct ModelRig : LegacyRig {
  plist::Dictionary settings = *legacyDefaultSettings(0xB010);
  bool naturalScrolling = false;

  ModelRig() {
    context.deviceSettings = [this](uint32_t) { return std::optional<plist::Dictionary>(settings); };
    context.scrollingDirectionNatural = [this](const YMLegacyHIDDevice&) { return naturalScrolling; };
  }
  void buttons(uint32_t bits) {
    driver->deliver(driverclient::makeRecord(driverclient::kRecordMouseButtons, 0,
                                             std::vector<uint8_t>{static_cast<uint8_t>(bits), 0, 0, 0}));
    loop.runUntilIdle();
  }
  void click(uint32_t button) {
    buttons(1u << (button - 1));
    buttons(0);
  }
  std::vector<int64_t> horizontalSteps() const {
    std::vector<int64_t> out;
    for (const auto& call : driver->callsOf(kSelectorMouseWheel)) out.push_back(static_cast<int64_t>(call.scalars[1]));
    return out;
  }
};

struct Models : ::testing::Test, ModelRig {};

TEST_F(Models, LegacyMouseAButtonsRunTheirActions) {
  struct Case {
    bool natural;
    uint32_t button;
    std::vector<std::string> done;
  } cases[] = {
      {false, 3, {"smartZoom"}},     {false, 4, {"task 59"}}, {false, 5, {"task 61"}},
      {false, 6, {"missionControl"}}, {true, 4, {"task 61"}}, {true, 5, {"task 59"}},
      {false, 7, {}},  // no entry
  };
  for (const auto& c : cases) {
    ModelRig rig;
    rig.settings.set("scrollDirectionNatural", plist::Value(c.natural));
    rig.connect(0xB010);
    rig.device->setupDevice({}, rig.settings);
    rig.click(c.button);
    EXPECT_EQ(rig.injections.done, c.done) << c.button << " natural " << c.natural;
  }
}

TEST_F(Models, LegacyMouseAActionTable) {
  struct Case {
    int64_t action;
    std::vector<std::string> done;
  } cases[] = {
      {1, {"smartZoom"}}, {2, {"missionControl"}}, {8, {"missionControl"}}, {3, {"appExpose"}}, {4, {"task -100"}},
      {5, {"launchpad"}}, {6, {}},                 {7, {"dictionaryLookup"}}, {102, {"moveToLeftSpace"}},
      {103, {"moveToRightSpace"}}, {999, {}},
  };
  for (const auto& c : cases) {
    ModelRig rig;
    plist::Dictionary actions;
    actions.set("3", plist::Value(c.action));
    rig.settings.set("buttonActionValues", plist::Value(actions));
    rig.connect(0xB010);
    rig.click(3);
    EXPECT_EQ(rig.injections.done, c.done) << c.action;
  }
}

TEST_F(Models, HorizontalScrollingRepeatsWhileTheButtonIsHeld) {
  for (auto [natural, step] : {std::pair{false, int64_t{2}}, std::pair{true, int64_t{-2}}}) {
    ModelRig rig;
    rig.naturalScrolling = natural;
    plist::Dictionary actions;
    actions.set("3", plist::Value(int64_t{104}));
    rig.settings.set("buttonActionValues", plist::Value(actions));
    rig.connect(0xB010);
    rig.buttons(4);
    EXPECT_EQ(rig.horizontalSteps(), std::vector<int64_t>{step});
    rig.loop.advance(300ms);
    EXPECT_EQ(rig.horizontalSteps(), std::vector<int64_t>(4, step));
    rig.buttons(0);
    rig.loop.advance(1s);
    EXPECT_EQ(rig.horizontalSteps().size(), 4u);
  }
}

TEST_F(Models, LegacyMouseASetupSwapsOnlyForValueFourAndNeedsATrackingSpeed) {
  struct Case {
    int64_t secondary;
    bool speed;
    uint64_t swap;
    bool wheelOff;
  } cases[] = {{5, true, 0, true}, {4, true, 1, true}, {4, false, 1, false}};
  for (const auto& c : cases) {
    ModelRig rig;
    rig.settings.set("secondaryClickValue", plist::Value(c.secondary));
    if (!c.speed) rig.settings.remove("trackingSpeed");
    rig.connect(0xB010);
    rig.driver->clearCalls();
    rig.device->setupDevice({}, rig.settings);
    const auto swaps = rig.driver->callsOf(driverclient::kSelectorSwapPrimaryMouseButton);
    ASSERT_EQ(swaps.size(), 1u);
    EXPECT_EQ(swaps[0].scalars, std::vector<uint64_t>{c.swap});
    EXPECT_EQ(!rig.driver->callsOf(driverclient::kSelectorDisableMouseWheel).empty(), c.wheelOff);
    EXPECT_EQ(!rig.driver->callsOf(driverclient::kSelectorPointerSpeedMultiplier).empty(), c.speed);
  }
}

TEST_F(Models, DriverRecordsOfButtonsWheelAndFnKeys) {
  connect(0xB317);  // a keyboard: button records do nothing
  buttons(1);
  EXPECT_TRUE(injections.done.empty());
  for (uint8_t function : {1, 2, 3, 4})
    driver->deliver(driverclient::makeRecord(driverclient::kRecordFnFunction, 0, std::vector<uint8_t>{function, 0}));
  driver->deliver(driverclient::makeRecord(driverclient::kRecordMouseWheel, 0, std::vector<uint8_t>{3, 0, 0, 0}));
  loop.runUntilIdle();
  naturalScrolling = true;
  driver->deliver(driverclient::makeRecord(driverclient::kRecordMouseWheel, 0, std::vector<uint8_t>{3, 0, 0, 0}));
  driver->deliver(driverclient::makeRecord(driverclient::kRecordMouseWheel, 0, std::vector<uint8_t>{0, 0, 0, 0}));
  loop.runUntilIdle();
  EXPECT_EQ(injections.done, (std::vector<std::string>{"dashboard", "missionControl", "launchpad"}));
  const auto wheel = driver->callsOf(kSelectorMouseWheel);
  ASSERT_EQ(wheel.size(), 2u);
  EXPECT_EQ(wheel[0].scalars, (std::vector<uint64_t>{3, 0, 1, 0}));
  EXPECT_EQ(static_cast<int64_t>(wheel[1].scalars[0]), -3);
}

TEST_F(Models, DefaultsOfTheModels) {
  EXPECT_EQ(legacyDefaultSettings(0xB00C)->get("lookupValue")->readInteger(), 0) << "the later of the two values";
  EXPECT_EQ(legacyDefaultSettings(0xB00D)->get("lookupValue")->readInteger(), 4);
  EXPECT_EQ(legacyDefaultSettings(0xB318)->get("enableCapsLockOsd")->readBool(), true);
  EXPECT_EQ(legacyDefaultSettings(0xB317)->get("backlightTimeout")->readInteger(), 2);
  EXPECT_FALSE(legacyDefaultSettings(0xB555));
  struct Row {
    uint32_t pid;
    std::vector<uint16_t> features;
  } rows[] = {{0xB010, {0x0005, 0x1000}},         {0xB316, {0x40A0, 0x0005}},
              {0xB317, {0x0005, 0x1000, 0x1B00, 0x40A2, 0x1981}}, {0xB00C, {0x0005, 0x1000}},
              {0xB00D, {0x0005, 0x1000, 0x2001}}, {0xB555, {0x0005}}};
  for (const auto& row : rows) EXPECT_EQ(createLegacyDevice(row.pid, context)->vextorFeatures(), row.features);
}

TEST_F(Models, TheSolarKeyboardAlwaysGetsABatteryNoticeWithTheLongRepeat) {
  connect(0xB316);
  plist::Dictionary global;
  global.set("lowBatteryOsd", plist::Value(false));
  device->setupDevice(global, *legacyDefaultSettings(0xB316));
  EXPECT_TRUE(device->hidGetTask(kHidTaskOsdBatteryWarning));
  EXPECT_TRUE(device->hidGetTask(kHidTaskBatteryLegacyKeyboardA));
}

TEST_F(Models, SpecialKeyPressesAndReleasesReachTheDictationTask) {
  auto controls = std::make_shared<sim::Guarded<sim::LegacyControls>>(
      sim::LegacyControls{{{0x00AD, 0x0081, 0x21, true}, {0x00C2, 0x0040, 0x00, false}}});
  sim->addFeature(sim::legacySpecialKeysFeature(controls));
  connect(0xB317);
  auto& task = dynamic_cast<Vxr200Task1B00&>(add(0x1B00));
  EXPECT_EQ(requests(), (std::vector<Request>{{0x1B00, 0, {}}, {0x1B00, 1, {0}}, {0x1B00, 1, {1}}, {0x1B00, 2, {0}}}));
  EXPECT_EQ(task.PState(), Vxr200Task1B00::kMain);
  EXPECT_TRUE(device->getCtrlIdInfo(0x00AD)->enable);
  ASSERT_TRUE(device->hidAddTask(kHidTaskLaunchDictation));
  uint64_t ms = 1000;
  for (const std::vector<uint16_t>& held :
       std::vector<std::vector<uint16_t>>{{0x00AD}, {}, {0x00AD, 0x00C2}, {0x00C2}, {}}) {
    driver->deviceNotification(sim::legacyControlsHeldEvent(*sim, held), ms * 1'000'000);
    ms += 100;
  }
  loop.runUntilIdle();
  loop.advance(600ms);
  EXPECT_EQ(injections.done, std::vector<std::string>{"dictation"});
  // Reporting of the dictation key switched off through the settings key.
  driver->clearCalls();
  task.enableReportingDaemonKeyEnable("launchDictation", false);
  loop.runUntilIdle();
  EXPECT_EQ(requests(), (std::vector<Request>{{0x1B00, 3, {0, 0}}}));
  EXPECT_FALSE(controls->get().controls[0].reporting);
  task.enableReportingDaemonKeyEnable("somethingElse", true);
  EXPECT_EQ(requests().size(), 1u);
}

}  // namespace
