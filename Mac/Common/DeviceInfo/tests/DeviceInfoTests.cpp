// Device-information records: connection changes, battery readings and their notices to
// the settings window, the name tables, and the per-device value store.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "Mac/Common/DeviceInfo/QBDeviceInfo.h"
#include "Mac/Common/DeviceInfo/QBDeviceInfoManager.h"

namespace {

// The clock reads the caller's variable through the pointer, so a test moves time by assigning to
// it, and the variable must outlive the record.
QBDeviceInfo makeRecord(double* now) {
  return QBDeviceInfo(0xB023, std::string("C4:0A:1B:2C:3D:4E"), 1, [now] { return *now; });
}

// Each bad row breaks one limit of an otherwise good reading on a maximum of 4. The charging flag
// must be taken over even when the rest is rejected, while the timestamp is dropped and the level
// becomes -2.
TEST(QBBatteryState, ReadingsOutsideTheirLimitsAreUnknown) {
  struct Case {
    const char* what;
    std::optional<double> date;
    std::int64_t level, percent;
    bool valid;
  } cases[] = {
      {"a good reading", 100.0, 3, 60, true},
      {"no date", std::nullopt, 3, 60, false},
      {"level above the maximum", 100.0, 5, 60, false},
      {"negative level", 100.0, -1, 60, false},
      {"percent 0", 100.0, 1, 0, false},
      {"percent above 100", 100.0, 4, 101, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QBBatteryState state(1, 4);
    state.update(c.date, c.level, c.percent, true);
    EXPECT_EQ(state.isValid(), c.valid);
    EXPECT_TRUE(state.isCharging);
    EXPECT_EQ(state.timestamp.has_value(), c.valid);
    if (!c.valid) {
      EXPECT_EQ(state.chargeAsLevel, -2);
    }
  }
  // Without a maximum given, even level 0 at 50 percent must stay unknown.
  QBBatteryState noScale;
  noScale.update(100.0, 0, 50, false);
  EXPECT_FALSE(noScale.isValid());
}

// One record is led through its life step by step, so later checks depend on the state that
// earlier calls left behind.
TEST(QBDeviceInfo, ConnectionStatesTypesAndReadiness) {
  double now = 10;
  QBDeviceInfo record = makeRecord(&now);
  EXPECT_EQ(record.deviceType, 255);
  EXPECT_FALSE(record.isReadyForUI());
  record.setConnState(kQBConnStateConnected);
  EXPECT_EQ(record.actionTime, 10);
  record.batteryState = std::make_shared<QBBatteryState>(1, 4);
  record.batteryState->update(5.0, 3, 70, false);
  // Unpaired after connected: the time is stamped, the battery unknown, the state stays 1.
  now = 20;
  record.setConnState(kQBConnStateUnpaired);
  EXPECT_EQ(record.actionTime, 20);
  EXPECT_FALSE(record.batteryState->isValid());
  EXPECT_EQ(record.connectionState, kQBConnStateConnected);
  // Type 8 must leave the initial 255 in place, while 3 is accepted.
  record.setType(8);
  EXPECT_EQ(record.deviceType, 255);
  record.setType(3);
  EXPECT_EQ(record.deviceType, 3);
  // The missing name comes first to show that it does not keep a later real name from making the
  // record ready.
  record.setName(std::nullopt);
  record.setName(std::string("Travel Mouse"));
  EXPECT_TRUE(record.isReadyForUI());

  // The same address in lower case must still match, so the comparison ignores letter case. An
  // equal product id is not enough when one side has no address.
  QBDeviceInfo same(0xB023, std::string("c4:0a:1b:2c:3d:4e"), 1);
  QBDeviceInfo noAddress(0xB023, std::nullopt, 1);
  EXPECT_TRUE(record.isEqualByUid(&same));
  EXPECT_FALSE(record.isEqualByUid(&noAddress));
  EXPECT_FALSE(record.isEqualByUid(nullptr));
  EXPECT_TRUE(QBDeviceInfo(1, std::nullopt, 4).isConnectedOverTavrin());
  EXPECT_TRUE(QBDeviceInfo(1, std::nullopt, 5).isConnectedOverKestrin());
}

// One reading object is passed again and again, so the flag has to come from comparing values with
// those the record remembers, not from the pointer alone. The calls build on each other and cannot
// be reordered.
TEST(QBDeviceInfo, BatteryNoticeFlags) {
  double now = 10;
  QBDeviceInfo record = makeRecord(&now);
  auto reading = std::make_shared<QBBatteryState>(1, 4);
  reading->update(1.0, 3, 70, false);
  bool notify = false;
  record.setBatteryStateRequiresNotifyUI(reading, &notify);
  EXPECT_TRUE(notify);  // the first reading
  record.setBatteryStateRequiresNotifyUI(reading, &notify);
  EXPECT_TRUE(notify);  // its percent is remembered only now
  record.setBatteryStateRequiresNotifyUI(reading, &notify);
  EXPECT_FALSE(notify);  // same object, same values
  // A charging change, kept pending by setBatteryState for the next caller.
  reading->isCharging = true;
  // The stored object was changed in place, so the record can notice the charging change only
  // against the charging state it remembered earlier.
  record.setBatteryState(reading);
  // The stamp is the clock's 10, not the reading's own date of 1.
  EXPECT_EQ(record.actionTime, 10);
  // The true result is the flag left pending by setBatteryState; the second null call gives false,
  // which shows that the flag is handed out once.
  record.setBatteryStateRequiresNotifyUI(nullptr, &notify);
  EXPECT_TRUE(notify);
  record.setBatteryStateRequiresNotifyUI(nullptr, &notify);
  EXPECT_FALSE(notify);
}

// The two features number their states differently: status 3 means charging for 0x1000 but not for
// 0x1004, where 5 does. The expected list pairs each event with its feature to catch a mix-up of
// the two.
TEST(QBDeviceInfo, BatteryEventsChargeByStatus) {
  double now = 10;
  QBDeviceInfo record = makeRecord(&now);
  std::vector<std::pair<QBDeviceInfo::BatteryFeature, bool>> seen;
  // The sink has to run before the event call returns, because the collected list is compared
  // right after the last event.
  record.setBatterySink([&](QBDeviceInfo::BatteryFeature feature, std::uint32_t pid, const std::optional<std::string>&,
                            const std::shared_ptr<QBBatteryState>& reading) {
    EXPECT_EQ(pid, 0xB023u);
    EXPECT_TRUE(reading->isValid());
    seen.emplace_back(feature, reading->isCharging);
  });
  record.onBatteryLevelStatusBatteryDischargeNextLevelBatteryStatus(50, 25, 3);
  record.onBatteryLevelStatusBatteryDischargeNextLevelBatteryStatus(50, 25, 2);
  record.onBatteryStatusBatteryLevelChargingStatusExternalPowerStatus(50, 2, 5, 0);
  record.onBatteryStatusBatteryLevelChargingStatusExternalPowerStatus(50, 2, 3, 0);
  EXPECT_EQ(seen, (std::vector<std::pair<QBDeviceInfo::BatteryFeature, bool>>{
                      {QBDeviceInfo::BatteryFeature::k1000, true},
                      {QBDeviceInfo::BatteryFeature::k1000, false},
                      {QBDeviceInfo::BatteryFeature::k1004, true},
                      {QBDeviceInfo::BatteryFeature::k1004, false}}));
}

// A 0x1000 report's level comes from the level table, on the record's maximum (4 until a
// reading with a maximum is stored); a percentage without a level makes the reading unknown.
TEST(QBDeviceInfo, BatteryLevelOfAReportFollowsTheLevelTable) {
  // On a maximum of 4 the level steps up after 10, 30 and 80 percent, so 100 percent gives level 3
  // and not 4, whereas on a maximum of 5 it gives 5. The rows sit on both sides of each step to
  // catch an off-by-one in the table.
  struct Case {
    std::int64_t maximum;  // 0: no stored reading
    std::int16_t percent;
    std::optional<std::int64_t> level;  // none: unknown
  } cases[] = {
      {0, 8, 0},  {0, 10, 0}, {0, 11, 1},  {0, 30, 1},  {0, 31, 2},  {0, 80, 2}, {0, 81, 3}, {0, 100, 3},
      {2, 10, 0}, {2, 11, 1}, {3, 30, 1},  {3, 31, 2},  {5, 50, 3},  {5, 100, 5}, {10, 55, 6},
      {0, 0, std::nullopt}, {0, -5, std::nullopt}, {0, 101, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.maximum) + " levels, " + std::to_string(c.percent) + " %");
    double now = 10;
    QBDeviceInfo record = makeRecord(&now);
    // This state is constructed but never updated, so the record can take only the maximum from
    // it.
    if (c.maximum) record.batteryState = std::make_shared<QBBatteryState>(1, c.maximum);
    std::shared_ptr<QBBatteryState> seen;
    record.setBatterySink([&](QBDeviceInfo::BatteryFeature, std::uint32_t, const std::optional<std::string>&,
                              const std::shared_ptr<QBBatteryState>& reading) { seen = reading; });
    // Next level and status are 0 in each row, so the expected level can come from the percentage
    // alone.
    record.onBatteryLevelStatusBatteryDischargeNextLevelBatteryStatus(c.percent, 0, 0);
    // The sink must be called for unknown readings too; the assertion also stops the test before a
    // null pointer is used.
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->maxLevel, c.maximum ? c.maximum : 4);
    if (c.level) {
      EXPECT_TRUE(seen->isValid());
      EXPECT_EQ(seen->chargeAsLevel, *c.level);
      EXPECT_EQ(seen->chargeAsPercent, c.percent);
    } else {
      EXPECT_FALSE(seen->isValid());
    }
  }
}

// 4 and 9 are the first indexes past the ends of the state and type tables, and 255 checks the
// special case that lies far beyond them.
TEST(QBDeviceModel, NameTables) {
  EXPECT_EQ(QBDeviceModel::stringForBusType(2), "Tavrin");
  EXPECT_EQ(QBDeviceModel::stringForBusType(5), "");
  EXPECT_EQ(QBDeviceModel::fourCCForBusType(1), "BLUE");
  EXPECT_EQ(QBDeviceModel::fourCCForBusType(3), "USB!");
  EXPECT_EQ(QBDeviceModel::fourCCForBusType(7), "????");
  EXPECT_NE(QBDeviceModel::fourCCForBusType(2), "????");
  EXPECT_EQ(QBDeviceModel::connectionStateString(3), "QBConnStateUnpaired");
  EXPECT_EQ(QBDeviceModel::connectionStateString(4), std::nullopt);
  EXPECT_EQ(QBDeviceModel::deviceTypeString(8), "QBDeviceTypeUnknown");
  EXPECT_EQ(QBDeviceModel::deviceTypeString(255), "QBDeviceTypeUnknown");
  EXPECT_EQ(QBDeviceModel::deviceTypeString(7), "QBDeviceTypeReceiver");
  EXPECT_EQ(QBDeviceModel::deviceTypeString(9), std::nullopt);
}

// The inner scope ends the first store before the second one opens, so what the second finds can
// only have come from the file.
TEST(QBDeviceInfoManager, ChangesAreWrittenAndAMissingKeyIsNot) {
  // mkdtemp replaces the X characters in place, so the pattern has to be a writable array.
  char pattern[] = "/tmp/corvane-devinfo-XXXXXX";
  const std::filesystem::path folder = mkdtemp(pattern);
  const auto file = folder / "com.corvane.manager.devinfo.plist";
  {
    QBDeviceInfoManager store(file);
    EXPECT_FALSE(store.setValueByKeyFromDeviceInfo("absent", std::nullopt));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(store.setValueByKeyFromDeviceInfo("name.b023", plist::Value("Travel Mouse")));
    EXPECT_TRUE(std::filesystem::exists(file));
  }
  QBDeviceInfoManager reread(file);
  EXPECT_EQ(reread.getAllKeys(), std::vector<std::string>{"name.b023"});
  EXPECT_EQ(reread.getValueByKeyFromDeviceInfo("name.b023"), plist::Value("Travel Mouse"));
  EXPECT_TRUE(reread.setValueByKeyFromDeviceInfo("name.b023", std::nullopt));
  // A fresh store is opened because reread would show the removal from memory even if it had not
  // reached the disk.
  EXPECT_EQ(QBDeviceInfoManager(file).getAllKeys().size(), 0u);
  // An unreadable file starts an empty store.
  std::filesystem::remove(file);
  // A folder at the file's path makes the read fail whatever permissions the test runs with.
  std::filesystem::create_directory(file);
  EXPECT_TRUE(QBDeviceInfoManager(file).getAllKeys().empty());
  std::filesystem::remove_all(folder);
}

}  // namespace
