// Battery, lighting and host-change implementations against simulated devices: what the
// device reports reaches the notice machine, the listeners and analytics; settings become
// bytes on the wire (and the device's own state wins on connection); host slots and
// cookies.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>

#include "Mac/Daemon/features/1004/QB1004FeatureImplementation.h"
#include "Mac/Daemon/features/QB0005FeatureImplementation.h"
#include "Mac/Daemon/features/QB1000FeatureImplementation.h"
#include "Mac/Daemon/features/QB1300FeatureImplementation.h"
#include "Mac/Daemon/features/QB1814FeatureImplementation.h"
#include "Mac/Daemon/features/QB1982FeatureImplementation.h"
#include "Mac/Daemon/features/QBDeviceInfoBatteryListener.h"
#include "Mac/Daemon/features/tests/FeatureScenarioRig.h"
#include "Simulator/BatteryFeatures.h"
#include "Simulator/HostFeatures.h"
#include "Simulator/IdentityFeatures.h"
#include "Simulator/LightingFeatures.h"
#include "Simulator/TransportScript.h"
#include "testing/Patience.h"

namespace {

using namespace std::chrono_literals;
using State = BatteryStateMachine::State;

// The tests on this fixture mostly share one pattern. The simulated device's state sits in a
// guarded object that the test can change at will, and the implementation learns of a change only
// when a report is sent, a setup runs or a connection reads the device. Simulated time moves only
// through mainLoop.advance, so timer checks such as 49 hours cost no waiting.
class DeviceFeatureScenario : public agent_testing::FeatureScenarioRig {
 protected:
  DeviceFeatureScenario() : FeatureScenarioRig("device-features") {}

  // Goes in as the first dictionary of setupDevicePidDictContext. The backlight settings further
  // down travel in the second one, so swapping the two arguments would leave either group of
  // settings unseen.
  const plist::Dictionary noticesOn{{"lowBatteryOsd", true}};
};

// A battery listener as the device information records are.
struct BatteryJournal : QB1000EventsProtocol, QB1004EventsProtocol {
  // One row per report heard, in order of arrival. Rows from the level-status feature have three
  // values and rows from the unified battery four, but the first is the charge in both, which is
  // what lets expectTheReportStands read front() for either kind.
  std::vector<std::vector<int>> reports;
  void onBatteryLevelStatusBatteryDischargeNextLevelBatteryStatus(short level, short next, short status) override {
    reports.push_back({level, next, status});
  }
  void onBatteryStatusBatteryLevelChargingStatusExternalPowerStatus(unsigned soc, int level, int charging,
                                                                   int power) override {
    reports.push_back({static_cast<int>(soc), level, charging, power});
  }
};

TEST_F(DeviceFeatureScenario, LevelStatusFeedsListenersAndTheNoticeMachine) {
  // The test and the simulated feature share this object. Changing it alters what the device will
  // answer to a read but tells the implementation nothing, so a change is followed by a sent event
  // where a report is wanted.
  auto battery = std::make_shared<sim::Guarded<sim::Battery>>();
  Model model = makeModel(0x4082, {sim::batteryLevelStatusFeature(battery),
                                   sim::deviceNameTypeFeature("Corvane Sim  Mouse", 3)});
  // Besides returning the implementation, this call leaves the connected device in the fixture's
  // `connected` member, which the reference below relies on.
  auto* impl = connectedImplementation<QB1000FeatureImplementation>(model);
  ASSERT_TRUE(impl);
  const auto& object = connected;
  auto journal = std::make_shared<BatteryJournal>();
  impl->addFeature1000EventsListener(journal);

  object->onConnected(false);
  ASSERT_TRUE(runMainUntil([] { return true; }));  // the setups it asks for, the device's passes
  EXPECT_EQ(impl->getLastReadBatteryLevel(), 50);
  EXPECT_EQ(impl->getLastReadNumberLevels(), 4);
  EXPECT_EQ(impl->getLastCriticalLevel(), 10u);  // four levels: the built-in critical level
  // The battery was read at 50 before this, well above the critical level, so the machine enters
  // the table below in BatteryOK.
  impl->setupDevicePidDictContext(noticesOn, {}, 0);

  // Reports from the device: (level, status) -> machine state, charging.
  struct Case {
    // The machine carries its state from row to row, so the order counts. Level 11 is above the
    // critical 10 and stays OK, while 10 itself is already low. Statuses 3 and 1 count as charging
    // and bring the machine back to BatteryOK, so the row with status 2 reaches LowBattery through
    // its own report and not as a leftover.
    uint8_t level, status;
    State state;
    bool charging;
  } cases[] = {
      {11, 0, State::BatteryOK, false}, {10, 0, State::LowBattery, false}, {10, 3, State::BatteryOK, true},
      {10, 2, State::LowBattery, false}, {10, 1, State::BatteryOK, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + " status " + std::to_string(c.status));
    // The journal still holds the earlier rows' reports, so the wait below is for growth beyond
    // this count. Waiting for a non-empty journal would end at once and check the previous row's
    // values.
    const std::size_t before = journal->reports.size();
    battery->change([&](sim::Battery& b) {
      b.level = c.level;
      b.status = c.status;
    });
    // The event is built from the state just changed, so a read made at any later moment agrees
    // with the report.
    send(sim::batteryLevelStatusEvent(*model.device, battery->get()));
    ASSERT_TRUE(runMainUntil([&] { return journal->reports.size() > before; }));
    // The 20 is the next discharge level of the simulated battery, which no row changes.
    EXPECT_EQ(journal->reports.back(), (std::vector<int>{c.level, 20, c.status}));
    EXPECT_EQ(impl->stateMachine().state(), c.state);
    EXPECT_EQ(impl->getLastReadChargingStatus(), c.charging);
  }

  // Low now: the first tick with the user present shows the plain notice with the name.
  battery->change([](sim::Battery& b) { b.level = 5, b.status = 0; });
  send(sim::batteryLevelStatusEvent(*model.device, battery->get()));
  // The last row of the table left the machine in BatteryOK, so reaching LowBattery proves that
  // this report was handled.
  ASSERT_TRUE(runMainUntil([&] { return impl->stateMachine().state() == State::LowBattery; }));
  // Three seconds of idle time count as an absent user: the ticks within the next two seconds must
  // pass without a notice and without ending the low state.
  services->idle = 3;
  mainLoop.advance(2s);
  EXPECT_TRUE(services->notices.empty());
  services->idle = 0;
  mainLoop.advance(1s);
  ASSERT_EQ(services->notices.size(), 1u);
  EXPECT_EQ(services->notices[0].kind, QBFeatureNotice::Kind::BatteryWarning);
  EXPECT_EQ(services->notices[0].value, 5);
  // The name as the name feature read it, shown without the brand (and its double blank).
  EXPECT_EQ(services->notices[0].information, "SimMouse");
  EXPECT_EQ(impl->stateMachine().state(), State::NoOSDPeriod);

  // Removal stops the machine's timers.
  object->onDeviceRemoved();
  // 49 hours is past the 48-hour quiet period and the user is still present with a low battery, so
  // a timer that survived the removal would show a second notice here.
  mainLoop.advance(49h);
  EXPECT_EQ(services->notices.size(), 1u);
}

// (Four levels without the flag give the built-in level: see the test above. The library
// keeps a device's capability once read, so each device answers one case.)
TEST_F(DeviceFeatureScenario, DeviceCriticalLevelCountsWithItsFlagAndMoreThanNineLevels) {
  auto battery = std::make_shared<sim::Guarded<sim::Battery>>();
  // Level 6 is chosen to lie between the two possible critical levels. Against the built-in 10 it
  // would be low, against the device's own 5 it is not, so the state checked at the end tells
  // which one was used.
  battery->change([](sim::Battery& b) {
    b.flags = 2;
    b.numberOfLevels = 10;
    b.criticalLevel = 5;
    b.level = 6;
  });
  Model model = makeModel(0x4082, {sim::batteryLevelStatusFeature(battery)});
  auto* impl = connectedImplementation<QB1000FeatureImplementation>(model);
  ASSERT_TRUE(impl);
  impl->onConnected(true);
  EXPECT_EQ(impl->getLastCriticalLevel(), 5u);
  EXPECT_EQ(impl->getLastReadNumberLevels(), 10);
  EXPECT_EQ(impl->stateMachine().state(), State::BatteryOK);  // 6 is above the device's 5
}

TEST_F(DeviceFeatureScenario, UnifiedBatteryReportsReachListenersAnalyticsAndTheMachine) {
  auto battery = std::make_shared<sim::Guarded<sim::Battery>>();
  Model model = makeModel(0x4082, {sim::unifiedBatteryFeature(battery)});
  auto* impl = connectedImplementation<QB1004FeatureImplementation>(model);
  ASSERT_TRUE(impl);
  auto journal = std::make_shared<BatteryJournal>();
  impl->addFeature1004EventsListener(journal);
  // This single setup call must produce exactly one listener report, which also becomes the first
  // analytics entry. The loop below compares the two counts and therefore includes this read.
  impl->setupDevicePidDictContext(noticesOn, {}, 0);  // the first setup reads the battery
  ASSERT_EQ(journal->reports.size(), 1u);
  EXPECT_EQ(impl->getLastReadBatteryLevel(), 80);
  // The reported level is the position of the set bit: 0x01 gives 0, 0x02 gives 1, 0x04 gives 2
  // and 0x08 gives 3.
  EXPECT_EQ(impl->getLastReadBatteryState(), 2);  // level bits 0x04: good
  // The value is the set of level bits, 0x0F for all four, unlike the level-status feature, where
  // the same getter gives the plain count 4.
  EXPECT_EQ(impl->getLastReadNumberLevels(), 0x0F);

  // Here too the state carries over between rows. The third row leaves LowBattery because level 1
  // counts as good, and the last does so because level 3 does. Charging value 3 is not charging
  // for this feature, although status 3 was for the level-status one, so the two must not share a
  // rule.
  struct Case {
    uint8_t levelBits, charging;
    int level;
    State state;
    bool charging_;
  } cases[] = {
      {0x01, 5, 0, State::BatteryOK, true},   // wireless charging counts as charging
      {0x01, 0, 0, State::LowBattery, false},  // critical, discharging: low
      {0x02, 2, 1, State::BatteryOK, false},  // low counts as good; slow charging is not charging
      {0x01, 3, 0, State::LowBattery, false},
      {0x08, 0, 3, State::BatteryOK, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("level bits " + std::to_string(c.levelBits) + " charging " + std::to_string(c.charging));
    const std::size_t before = journal->reports.size();
    battery->change([&](sim::Battery& b) {
      b.levelBits = c.levelBits;
      b.charging = c.charging;
      // The percentage stays at 15 in every row while the state changes: with bits 0x01 the
      // battery is low, with 0x08 it is fine. The machine is thus driven by the level bits and the
      // charging value, not by the state of charge.
      b.stateOfCharge = 15;
    });
    send(sim::unifiedBatteryEvent(*model.device, battery->get()));
    ASSERT_TRUE(runMainUntil([&] { return journal->reports.size() > before; }));
    EXPECT_EQ(journal->reports.back(), (std::vector<int>{15, c.level, c.charging, 0}));
    EXPECT_EQ(impl->stateMachine().state(), c.state);
    EXPECT_EQ(impl->getLastReadChargingStatus(), c.charging_);
    // Every report a listener hears has its analytics entry, including the read made by the first
    // setup.
    ASSERT_EQ(services->batteryAnalytics.size(), journal->reports.size());
  }
  EXPECT_EQ(services->batteryAnalytics.back().getString("battery_level"), "Full");
}

// The connection pass (as the agent runs it: it gives the main loop back while it waits)
// reads the status, then the capabilities; the device's battery drops while the
// capabilities are asked for, and its report comes ahead of their answer: the report
// stands, the status read before it is not applied over it.
class BatteryReadScenario : public DeviceFeatureScenario {
 protected:
  // Runs the same race for either battery feature. `featureId` selects which one the device has,
  // and `capabilitiesFunction` is the index of that feature's capabilities request, the point at
  // which the drop happens. The indexes differ between the features, so the callers pass matching
  // pairs.
  void expectTheReportStands(std::uint16_t featureId, std::uint8_t capabilitiesFunction) {
    // Sets the fields of both features at once, so one lambda serves either. The value 30 differs
    // from both starting charges, 50 and 80, which makes an old reading recognisable later.
    const auto drop = [](sim::Battery& b) { b.level = 30, b.stateOfCharge = 30, b.levelBits = 0x02; };
    auto battery = std::make_shared<sim::Guarded<sim::Battery>>();  // 50 resp. 80 %, discharging
    std::atomic<bool> dropAtCapabilities{false};
    const bool unifiedBattery = featureId == sim::kFeatureUnifiedBattery;
    sim::VextorFeature feature =
        unifiedBattery ? sim::unifiedBatteryFeature(battery) : sim::batteryLevelStatusFeature(battery);
    // The feature's capabilities function is replaced by one that first drops the battery and then
    // calls the original, which the lambda keeps as a copy. Without that copy the wrapper would
    // have no real answer to give.
    feature.functions[capabilitiesFunction] = [battery, &dropAtCapabilities, drop,
                                               capabilities = feature.functions[capabilitiesFunction]](
                                                  const sim::FunctionCall& call) {
      // exchange both tests and clears the flag, so the battery drops once however often the
      // capabilities are asked for, and the cleared flag later shows that the request was made.
      if (dropAtCapabilities.exchange(false)) battery->change(drop);
      return capabilities(call);
    };
    Model model = makeModel(0x4082, {feature});
    // The report is made from a private copy with the drop applied, since the device itself must
    // still hold the old charge when its status is read.
    sim::Battery dropped = battery->get();
    drop(dropped);
    const sim::Bytes report = unifiedBattery ? sim::unifiedBatteryEvent(*model.device, dropped)
                                             : sim::batteryLevelStatusEvent(*model.device, dropped);
    connected = connect(model);
    ASSERT_TRUE(connected);
    // Both types are looked up, and the later branches go by which pointer is set. The assertion
    // after them only demands the one that matches `featureId`.
    auto* unified = implementation<QB1004FeatureImplementation>(connected);
    auto* levels = implementation<QB1000FeatureImplementation>(connected);
    ASSERT_TRUE(unifiedBattery ? unified != nullptr : levels != nullptr);
    auto journal = std::make_shared<BatteryJournal>();
    if (unified) unified->addFeature1004EventsListener(journal);
    if (levels) levels->addFeature1000EventsListener(journal);
    auto script = std::make_shared<sim::TransportScript>(1);
    simulated.back()->setAnswerShaper(script->shaper());
    // The report is placed directly ahead of the answer to the capabilities request. That fixes
    // the order of the two messages, so the outcome does not depend on thread timing.
    script->notifyBeforeAnswerTo(model.device->indexOf(featureId), capabilitiesFunction, report);
    // Armed only after connecting and attaching the listener, so a capabilities request made
    // before this point cannot use up the one drop.
    dropAtCapabilities = true;
    const auto object = connected;
    // The pass is requested rather than calling onConnected directly, because the race needs a
    // pass that gives the loop back while it waits: only then can the report be handled in the
    // middle of it.
    object->setupPasses().requestConnectionPass(
        false, [object](bool retained) { object->onConnected(retained); }, facade.retry_delay_percent());
    ASSERT_TRUE(runMainUntil([] { return true; }));
    // Guards the meaning of the test: if the flag were still set, the drop would never have
    // happened and the checks below would say nothing about the race.
    ASSERT_FALSE(dropAtCapabilities) << "the connection never asked for the capabilities";

    // State of charge resp. level, as the listeners heard them: after the report only what
    // later reads give (the same), never the older reading.
    std::vector<int> told;
    for (const auto& heard : journal->reports) told.push_back(heard.front());
    // Everything before the first 30 may be an older reading; from there on only 30 is allowed.
    // For the unified battery, 80, 30, 30 passes and 80, 30, 80 fails.
    const auto heardReport = std::find(told.begin(), told.end(), 30);
    ASSERT_NE(heardReport, told.end()) << "the device's report was not heard";
    EXPECT_TRUE(std::all_of(heardReport, told.end(), [](int value) { return value == 30; }))
        << "an older reading came after the report: " << ::testing::PrintToString(told);
    if (unified) {
      EXPECT_EQ(unified->getLastReadBatteryLevel(), 30);
      EXPECT_EQ(unified->getLastReadBatteryState(), 1);  // level bits 0x02: low
      // The capabilities answer must still be applied. Only the status read before the report is
      // set aside, so the number of levels has to be filled in even though the charge comes from
      // the report.
      EXPECT_EQ(unified->getLastReadNumberLevels(), 0x0F);
    } else {
      EXPECT_EQ(levels->getLastReadBatteryLevel(), 30);
      EXPECT_EQ(levels->getLastReadNumberLevels(), 4);
    }
  }
};

TEST_F(BatteryReadScenario, UnifiedBatteryReportWhileTheCapabilitiesAreAskedForStandsOverTheStatusReadBefore) {
  expectTheReportStands(sim::kFeatureUnifiedBattery, 0);
}

TEST_F(BatteryReadScenario, LevelStatusReportWhileTheCapabilityIsAskedForStandsOverTheStatusReadBefore) {
  expectTheReportStands(sim::kFeatureBatteryLevelStatus, 1);
}

TEST_F(DeviceFeatureScenario, UnifiedBatteryReadWithoutALevelCountsAsUnknown) {
  auto battery = std::make_shared<sim::Guarded<sim::Battery>>();
  battery->change([](sim::Battery& b) { b.levelBits = 0, b.stateOfCharge = 33; });
  Model model = makeModel(0x4082, {sim::unifiedBatteryFeature(battery)});
  auto* impl = connectedImplementation<QB1004FeatureImplementation>(model);
  ASSERT_TRUE(impl);
  // The machine is put into LowBattery by hand because a good or charging event would visibly move
  // it to BatteryOK. Starting from BatteryOK, a good event would leave no trace.
  impl->stateMachine().changeState(State::LowBattery);
  impl->onConnected(false);
  EXPECT_EQ(impl->getLastReadBatteryLevel(), 33);
  // The percentage is kept even though no level bit is set; only the level falls back to the unset
  // value. Analytics still hears of the read and names the level Unknown.
  EXPECT_EQ(impl->getLastReadBatteryState(), QB1004FeatureImplementation::kUnsetBatteryLevel);
  EXPECT_EQ(impl->stateMachine().state(), State::LowBattery);  // no event for the machine
  ASSERT_FALSE(services->batteryAnalytics.empty());
  EXPECT_EQ(services->batteryAnalytics.back().getString("battery_level"), "Unknown");
}

TEST_F(DeviceFeatureScenario, BatteryReportsReachTheDeviceRecord) {
  auto battery = std::make_shared<sim::Guarded<sim::Battery>>();
  // Both features read the same battery object but different fields of it: the unified one uses
  // stateOfCharge and levelBits, the level-status one uses level. That is why the two reports
  // below can carry 42 and 30.
  Model model = makeModel(0x4082, {sim::batteryLevelStatusFeature(battery), sim::unifiedBatteryFeature(battery)});
  auto* impl = connectedImplementation<QB1004FeatureImplementation>(model);
  ASSERT_TRUE(impl);
  auto record = std::make_shared<QBDeviceInfo>(0x4082, std::nullopt, 3, [] { return 1.7e9; });
  connected->onConnected(false);
  // The connection's settings setup reads both batteries in a pass of its own, which gives
  // the loop back while it waits for the device: it ends before the record listens, or its
  // reading (taken before the change below) could reach the record after the report.
  ASSERT_TRUE(runMainUntil([] { return true; }));
  std::vector<QBDeviceInfo::BatteryFeature> told;
  std::shared_ptr<QBBatteryState> reading;
  record->setBatterySink([&](QBDeviceInfo::BatteryFeature feature, std::uint32_t, const std::optional<std::string>&,
                             const std::shared_ptr<QBBatteryState>& state) {
    told.push_back(feature);
    reading = state;
  });
  auto listener = QBDeviceInfoBatteryListener::attach(*connected, record);

  battery->change([](sim::Battery& b) { b.stateOfCharge = 42, b.levelBits = 0x04; });
  send(sim::unifiedBatteryEvent(*model.device, battery->get()));
  ASSERT_TRUE(runMainUntil([&] { return !told.empty(); }));
  EXPECT_EQ(told.back(), QBDeviceInfo::BatteryFeature::k1004);
  ASSERT_TRUE(reading);
  EXPECT_EQ(reading->chargeAsPercent, 42);

  battery->change([](sim::Battery& b) { b.level = 30; });
  send(sim::batteryLevelStatusEvent(*model.device, battery->get()));
  // back() is valid here because the wait above has already seen at least one entry. Looking at
  // the last entry rather than the count also skips any further unified reading.
  ASSERT_TRUE(runMainUntil([&] { return told.back() == QBDeviceInfo::BatteryFeature::k1000; }));
  // The level-status feature's level is passed on as the percentage without conversion.
  EXPECT_EQ(reading->chargeAsPercent, 30);

  // Detached: the next report reaches the implementation, not the record.
  QBDeviceInfoBatteryListener::detach(*connected, listener);
  const std::size_t before = told.size();
  battery->change([](sim::Battery& b) { b.stateOfCharge = 20; });
  send(sim::unifiedBatteryEvent(*model.device, battery->get()));
  // Waits on the implementation's own reading, which shows that the report was handled. Comparing
  // the counts without this wait would succeed simply because nothing had arrived yet.
  ASSERT_TRUE(runMainUntil([&] { return impl->getLastReadBatteryLevel() == 20; }));
  EXPECT_EQ(told.size(), before);
}

TEST(UnifiedBatteryAnalytics, DictionaryNamesEveryValue) {
  // The level text follows the level number and never the percentage. The fourth row uses numbers
  // without a name of their own, level 4, charging 9 and power 7, and gets the fallback texts. The
  // comparison is exact, so the leading blank in its status text counts.
  struct Case {
    unsigned soc;
    int level, charging, power;
    const char *levelText, *statusText, *powerText;
  } cases[] = {
      {15, 1, 0, 0, "Low", "discharging", "no power"},
      {100, 3, 3, 1, "Full", "charge complete", "wired"},
      {5, 0, 5, 2, "Critical", "wireless charging", "wireless"},
      {50, 4, 9, 7, "Unknown", " discharging", "no power"},
      {60, 2, 2, 1, "Good", "charging at slow rate", "wired"},
      {60, 2, 4, 1, "Good", "charge error", "wired"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.levelText);
    const plist::Dictionary d = QB1004FeatureImplementation::batteryChangeAnalytics(c.soc, c.level, c.charging, c.power);
    EXPECT_EQ(d.getString("battery_level"), c.levelText);
    EXPECT_EQ(d.getInteger("discharge_level"), c.soc);
    EXPECT_EQ(d.getString("battery_status"), c.statusText);
    EXPECT_EQ(d.getString("power_source"), c.powerText);
    // Together with the four lookups above, the size rules out any additional key in what is sent
    // to analytics.
    EXPECT_EQ(d.size(), 4u);
  }
}

// The notice needs a name: a device without the name feature shows none.
TEST_F(DeviceFeatureScenario, LowBatteryNoticeNeedsTheNameFeature) {
  auto battery = std::make_shared<sim::Guarded<sim::Battery>>();
  // Set before the device connects, so the very first reading is already low and no report has to
  // be sent.
  battery->change([](sim::Battery& b) { b.level = 5; });
  Model model = makeModel(0x4082, {sim::batteryLevelStatusFeature(battery)});
  auto* impl = connectedImplementation<QB1000FeatureImplementation>(model);
  ASSERT_TRUE(impl);
  impl->setupDevicePidDictContext(noticesOn, {}, 0);
  ASSERT_EQ(impl->stateMachine().state(), State::LowBattery);
  services->idle = 0;
  mainLoop.advance(1s);
  // The tick still ends the low state and starts the quiet period although nothing could be shown,
  // so a missing name does not lead to a new attempt every second.
  EXPECT_EQ(impl->stateMachine().state(), State::NoOSDPeriod);
  EXPECT_TRUE(services->notices.empty());
}

// Both spellings of the word are removed, at the start or in the middle of a name. Where the word
// is found, a double blank in the rest disappears entirely, which joins the neighbours into
// "WirelessMouse". A name without the word is returned untouched, double blank included.
TEST(DeviceNameFilter, RemovesTheMakersWordOnce) {
  EXPECT_EQ(QB0005FeatureImplementation::createFilteredName("Corvane MX Keys"), "MX Keys");
  EXPECT_EQ(QB0005FeatureImplementation::createFilteredName("Corvanu Pebble"), "Pebble");
  EXPECT_EQ(QB0005FeatureImplementation::createFilteredName("Wireless Corvane  Mouse"), "WirelessMouse");
  EXPECT_EQ(QB0005FeatureImplementation::createFilteredName("Plain  Mouse"), "Plain  Mouse");
}

TEST_F(DeviceFeatureScenario, BacklightSettingsBecomeTheConfigurationWritten) {
  auto backlight = std::make_shared<sim::Guarded<sim::Backlight>>();
  Model model = makeModel(0x4082, {sim::backlightFeature(backlight)});
  auto* impl = connectedImplementation<QB1982FeatureImplementation>(model);
  ASSERT_TRUE(impl);
  impl->onConnected(true);

  // Device state (enable, options bits: option0 bit 0, option1 bit 1, power save bit 2)
  // and settings -> what the device holds after setup.
  struct Case {
    // The two options are touched only when enable changes. A device that is already enabled with
    // 0x02 keeps 0x02, while one going from off to on gets both options, and with power save that
    // is 1 + 2 + 4 = 0x07. In the last row enable stays as it is, so only the power save bit is
    // added: 0x03 becomes 0x07.
    const char* what;
    uint8_t enable, options;
    bool wantEnable, wantPowerSave;
    uint8_t enableAfter, optionsAfter;
  } cases[] = {
      {"enabled with option0 off keeps option0 off", 1, 0x02, true, false, 1, 0x02},
      {"enabling sets enable and both options", 0, 0x00, true, true, 1, 0x07},
      {"disabling clears enable and both options", 1, 0x03, false, false, 0, 0x00},
      {"power save alone", 1, 0x03, true, true, 1, 0x07},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The device state is replaced behind the implementation's back, so the cache is cleared to
    // make each row's settings count as new and be compared with what the device now holds.
    impl->resetCachedProperties();
    backlight->change([&](sim::Backlight& b) {
      b.enable = c.enable;
      b.options = c.options;
    });
    impl->setupDevicePidDictContext({}, plist::Dictionary{{"enableBacklight", c.wantEnable},
                                                          {"enableBacklightOsd", true},
                                                          {"allowedBatterySavingMode", c.wantPowerSave}},
                                    0);
    EXPECT_EQ(backlight->get().enable, c.enableAfter);
    EXPECT_EQ(backlight->get().options, c.optionsAfter);
  }

  // The same settings again write nothing (the device's change stays).
  backlight->change([](sim::Backlight& b) { b.enable = 0; });
  impl->setupDevicePidDictContext({}, plist::Dictionary{{"enableBacklight", true},
                                                        {"enableBacklightOsd", true},
                                                        {"allowedBatterySavingMode", true}},
                                  0);
  EXPECT_EQ(backlight->get().enable, 0);
  // A key missing: nothing written, and the cache is reset so the next whole setup writes.
  impl->setupDevicePidDictContext({}, plist::Dictionary{{"enableBacklight", true}}, 0);
  EXPECT_EQ(backlight->get().enable, 0);
  impl->setupDevicePidDictContext({}, plist::Dictionary{{"enableBacklight", true},
                                                        {"enableBacklightOsd", true},
                                                        {"allowedBatterySavingMode", true}},
                                  0);
  // These are the same three settings that wrote nothing a moment ago. That they are written now
  // shows that the incomplete setup in between cleared the cache.
  EXPECT_EQ(backlight->get().enable, 1);
}

TEST_F(DeviceFeatureScenario, FailedBacklightWriteIsRedoneAtTheNextSetup) {
  auto backlight = std::make_shared<sim::Guarded<sim::Backlight>>();
  Model model = makeModel(0x4082, {sim::backlightFeature(backlight)});
  // Configuration writes (function 1 of the backlight) fail while `failWrites` holds.
  auto failWrites = std::make_shared<std::atomic<bool>>(true);
  sim::VextorDevice* device = model.device.get();
  model.device->setRequestHook([device, failWrites](std::span<const uint8_t> request) -> std::optional<sim::Bytes> {
    // The length is checked before bytes 2 and 3 are read. Returning nullopt leaves the request to
    // the device's normal handling, so reads and other features keep working while the writes
    // fail.
    if (request.size() < 4 || !*failWrites) return std::nullopt;
    // Byte 2 is the feature's index on this device, and the upper four bits of byte 3 are the
    // function, so 0x1A >> 4 gives 1 whatever the lower four bits hold.
    if (request[2] != device->indexOf(sim::kFeatureBacklight) || (request[3] >> 4) != 1) return std::nullopt;
    return device->makeError(request, sim::vextor::Error::HwError);
  });
  auto* impl = connectedImplementation<QB1982FeatureImplementation>(model);
  ASSERT_TRUE(impl);
  impl->onConnected(true);
  backlight->change([](sim::Backlight& b) { b.enable = 0, b.options = 0; });
  const plist::Dictionary settings{{"enableBacklight", true}, {"enableBacklightOsd", true},
                                   {"allowedBatterySavingMode", false}};
  impl->setupDevicePidDictContext({}, settings, 0);
  EXPECT_EQ(backlight->get().enable, 0);  // the write failed
  *failWrites = false;
  // Settings may be remembered as applied only after a successful write. If the failed attempt had
  // been cached, this identical setup would be skipped and the backlight would stay off.
  impl->setupDevicePidDictContext({}, settings, 0);  // the same settings: written again
  EXPECT_EQ(backlight->get().enable, 1);
  EXPECT_EQ(backlight->get().options, 0x03);
}

TEST_F(DeviceFeatureScenario, KeyboardConnectingWithBacklightOffTurnsTheSettingOff) {
  auto backlight = std::make_shared<sim::Guarded<sim::Backlight>>();
  backlight->change([](sim::Backlight& b) {
    b.enable = 0;
    b.options = 0x04;  // power save allowed
  });
  Model model = makeModel(0x4082, {sim::backlightFeature(backlight)});
  auto object = connect(model);
  ASSERT_TRUE(object);
  // The stored settings disagree with the device about the backlight but agree on power save, so
  // only the first may change. They are stored before onConnected, which does the comparison.
  store(object->modelId(), object->unitId(),
        plist::Dictionary{{"enableBacklight", true}, {"allowedBatterySavingMode", true}});
  // Connecting may already have produced calls, so the records are emptied to let the counts below
  // cover only this onConnected.
  agent->calls.clear();
  agent->notificationData.clear();
  implementation<QB1982FeatureImplementation>(object)->onConnected(false);

  const auto stored = settingsStore().accessSettingsByDevicePidUnitId(object->modelId(), object->unitId());
  ASSERT_TRUE(stored);
  // The default given to each getBool is the opposite of the expected value, so a key missing from
  // the store fails the check instead of passing by its default.
  EXPECT_FALSE(stored->getBool("enableBacklight", true));
  EXPECT_TRUE(stored->getBool("allowedBatterySavingMode", false));
  ASSERT_EQ(agent->callsStartingWith("notification 7").size(), 1u);
  EXPECT_EQ(agent->notificationData.back(),
            (plist::Dictionary{{"enableBacklight", false}, {"allowedBatterySavingMode", true}}));

  // Settings that agree: nothing stored, nobody told.
  implementation<QB1982FeatureImplementation>(object)->onConnected(true);
  EXPECT_EQ(agent->callsStartingWith("notification 7").size(), 1u);
}

TEST_F(DeviceFeatureScenario, BacklightNoticeOnlyForTheFamilyWithAStatus) {
  auto backlight = std::make_shared<sim::Guarded<sim::Backlight>>();
  Model model = makeModel(0x4082, {sim::backlightFeature(backlight)});
  auto* impl = connectedImplementation<QB1982FeatureImplementation>(model);
  ASSERT_TRUE(impl);
  impl->onConnected(true);
  impl->setupDevicePidDictContext({}, plist::Dictionary{{"enableBacklight", true},
                                                        {"enableBacklightOsd", true},
                                                        {"allowedBatterySavingMode", true}},
                                  0);
  // Confirms that the notice is switched on in the settings, so the silence checked below can only
  // come from the model and not from a disabled notice.
  ASSERT_TRUE(impl->backlightNoticeEnabled());
  // Model 0x24082 is outside the family: the device's report shows nothing.
  send(sim::backlightInfoEvent(*model.device, backlight->get()));
  mainLoop.advance(1s);
  // The condition never holds and the time limit is zero, so the call handles what is ready and
  // gives up. Its result is ignored on purpose, as there is no event to wait for when nothing
  // should happen.
  runMainUntil([] { return false; }, std::chrono::seconds(0));
  EXPECT_TRUE(services->notices.empty());
}

TEST_F(DeviceFeatureScenario, LedGoesDarkAfterItsTimeoutAndWhenTheComputerSleeps) {
  auto leds = std::make_shared<sim::Guarded<sim::Leds>>();
  leds->change([](sim::Leds& l) { l.leds.resize(1); });
  Model model = makeModel(0x4082, {sim::ledControlFeature(leds)});
  auto* impl = connectedImplementation<QB1300FeatureImplementation>(model);
  ASSERT_TRUE(impl);
  impl->onConnected(true);

  impl->enableLEDWithTimeout(60);
  EXPECT_TRUE(leds->get().swControl);
  // In this test state 2 is lit and 1 is dark. The switch-off comes at exactly 60 seconds: after
  // 59 the LED is still lit, one second later it is dark.
  EXPECT_EQ(leds->get().leds[0].state, 2);
  mainLoop.advance(59s);
  EXPECT_EQ(leds->get().leds[0].state, 2);
  mainLoop.advance(1s);
  EXPECT_EQ(leds->get().leds[0].state, 1);

  // Lit for good with 0; a later enable cancels a pending switch-off.
  impl->enableLEDWithTimeout(0);
  EXPECT_FALSE(impl->hasPendingSwitchOff());
  impl->enableLEDWithTimeout(60);
  impl->enableLED();
  // 61 seconds is past the timeout set before enableLED, so a switch-off that had not been
  // cancelled would have fired by now.
  mainLoop.advance(61s);
  EXPECT_EQ(leds->get().leds[0].state, 2);

  // The computer going to sleep darkens it with nothing pending.
  featureServices->postWillSleep();
  EXPECT_EQ(leds->get().leds[0].state, 1);
}

TEST_F(DeviceFeatureScenario, PairedHostIndexIsFoundKeptAndForgotten) {
  auto hosts = std::make_shared<sim::Guarded<sim::HostSlots>>();
  hosts->change([](sim::HostSlots& h) {
    h.slots.resize(3);
    h.current = 1;
  });
  Model model = makeModel(0x4082, {sim::changeHostFeature(hosts)});
  auto* impl = connectedImplementation<QB1814FeatureImplementation>(model);
  ASSERT_TRUE(impl);
  const auto& object = connected;
  store(object->modelId(), object->unitId(), plist::Dictionary{{"pairedHostIndex", -1}});
  // The disconnect comes first so that the onConnected below is a new connection that meets the
  // stored -1, the value for no known host.
  impl->onDisconnected();
  impl->onConnected(false);
  EXPECT_EQ(impl->pairedHost(), 1);
  EXPECT_EQ(impl->currentHost(), 1);
  EXPECT_EQ(impl->nbHosts(), 3);

  // Switching sends the request and tells analytics.
  EXPECT_TRUE(impl->switchToHost(2));
  // The request reaches the device some time after switchToHost has returned, so it is waited for.
  // Analytics has been told by the time the wait ends.
  EXPECT_TRUE(vurov::manager_testing::eventually([&] { return !hosts->get().switches.empty(); },
                                                 corv::testing::patience()));
  EXPECT_EQ(hosts->get().switches, std::vector<uint8_t>{2});
  EXPECT_EQ(services->travexedOut, std::vector<std::uint32_t>{object->unitId()});

  // A stored index beyond the device's cookies is not looked up.
  store(object->modelId(), object->unitId(), plist::Dictionary{{"pairedHostIndex", 7}});
  impl->onDisconnected();
  impl->onConnected(true);
  // The device has only three slots, yet the stored 7 is kept as it is: an index out of range is
  // neither corrected nor replaced by the current host.
  EXPECT_EQ(impl->pairedHost(), 7);

  // Removed with no wireless twin: forgotten.
  impl->onDeviceRemoved();
  EXPECT_EQ(impl->pairedHost(), -1);

  // Without the feature: no switch, nothing told.
  impl->onDisconnected();
  EXPECT_FALSE(impl->switchToHost(0));
  EXPECT_EQ(impl->currentHost(), -1);
  // The number of hosts survives the disconnect while the current host goes back to -1, so a valid
  // count does not mean that the feature is available.
  EXPECT_EQ(impl->nbHosts(), 3);
  EXPECT_EQ(services->travexedOut.size(), 1u);
}

TEST(HostCookie, ByPackedSystemVersion) {
  // The version is packed with its digits readable in hex: 0x100900 is 10.9 and 0x101100 is 10.11.
  // Minor version ten is therefore 0x10, and 0x100A00 matches nothing. Versions outside 10.8 to
  // 10.11 give cookie 0.
  struct Case {
    unsigned version;
    int cookie;
  } cases[] = {{0x100800, 8}, {0x100900, 9}, {0x101000, 10}, {0x101100, 11}, {0x100A00, 0},
               {0x101200, 0}, {0x110000, 0}, {0, 0},         {0x100700, 0}};
  for (const auto& c : cases) EXPECT_EQ(QB1814FeatureImplementation::cookieForPackedVersion(c.version), c.cookie);
  // Unlike the table, this asks about the system the test runs on, so it holds only on a macOS
  // outside the range 10.8 to 10.11.
  EXPECT_EQ(QB1814FeatureImplementation::getCookie(), 0);
}

}  // namespace
