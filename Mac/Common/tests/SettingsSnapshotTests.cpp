// Settings snapshots: readers share one immutable copy of a device's settings until a
// write replaces it.

#include <thread>
#include <vector>

#include "Mac/Common/tests/SettingsStoreFixture.h"

namespace {

using corv::testing::SettingsStoreTest;
using plist::Value;

class SettingsSnapshotTest : public SettingsStoreTest {
 protected:
  void SetUp() override {
    SettingsStoreTest::SetUp();
    classes_->defaults[0x4082] = *Value::dict({{"pointerSpeed", 5}, {"smartShift", true}}).asDict();
  }
};

TEST_F(SettingsSnapshotTest, ReadersShareOneSnapshotEqualToTheCopy) {
  auto first = store().settingsSnapshotByDevicePidUnitId(0x4082, 0);
  auto second = store().settingsSnapshotByDevicePidUnitId(0x4082, 0);
  ASSERT_TRUE(first);
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(Value(*first), Value(*store().accessSettingsByDevicePidUnitId(0x4082, 0)));
  EXPECT_EQ(first->getInteger("pointerSpeed"), 5);
  EXPECT_EQ(writesTo(0x4082), 1);  // the defaults, created once
}

TEST_F(SettingsSnapshotTest, AWriteReplacesTheSnapshotAndLeavesTheOldOneAsItWas) {
  auto before = store().settingsSnapshotByDevicePidUnitId(0x4082, 0);
  ASSERT_TRUE(before);
  ASSERT_TRUE(store().updateSettingsByDevicePidUnitIdPreferences(0x4082, 0, *Value::dict({{"pointerSpeed", 9}}).asDict()));
  auto after = store().settingsSnapshotByDevicePidUnitId(0x4082, 0);
  ASSERT_TRUE(after);
  EXPECT_NE(before.get(), after.get());
  EXPECT_EQ(before->getInteger("pointerSpeed"), 5);  // a reader's snapshot never changes
  EXPECT_EQ(after->getInteger("pointerSpeed"), 9);
  EXPECT_EQ(readFile(0x4082).getInteger("pointerSpeed"), 9);
}

TEST_F(SettingsSnapshotTest, UnsupportedProductIdHasNoSnapshot) {
  EXPECT_EQ(store().settingsSnapshotByDevicePidUnitId(classes_->unsupportedPid, 0), nullptr);
  EXPECT_FALSE(std::filesystem::exists(fileOf(classes_->unsupportedPid)));
}

// Each unit sees its own keys unfolded; a write for one unit replaces the snapshots of
// every unit of the product, since they share one file.
TEST_F(SettingsSnapshotTest, UnitsHaveSnapshotsOfTheirOwn) {
  classes_->unitKeys[0x4082] = {"hostsInfo"};
  classes_->defaults[0x4082].set("hostsInfo", "default hosts");
  auto first = store().settingsSnapshotByDevicePidUnitId(0x4082, 0x1);
  auto second = store().settingsSnapshotByDevicePidUnitId(0x4082, 0x2);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.get(), second.get());
  ASSERT_TRUE(store().updateSettingsByDevicePidUnitIdPreferences(0x4082, 0x1, *Value::dict({{"hostsInfo", "mine"}}).asDict()));
  EXPECT_EQ(store().settingsSnapshotByDevicePidUnitId(0x4082, 0x1)->getString("hostsInfo"), "mine");
  EXPECT_EQ(store().settingsSnapshotByDevicePidUnitId(0x4082, 0x2)->getString("hostsInfo"), "default hosts");
  EXPECT_FALSE(store().settingsSnapshotByDevicePidUnitId(0x4082, 0x2)->contains("unitIdSettings"));
}

// Readers on several threads while the settings window writes: every reader sees one
// whole state, never one between two writes, and the last write is what remains.
TEST_F(SettingsSnapshotTest, ReadersDuringWritesSeeWholeStates) {
  store().settingsSnapshotByDevicePidUnitId(0x4082, 0);
  std::atomic<bool> writing{true};
  std::atomic<int> torn{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 3; ++r) {
    readers.emplace_back([&] {
      while (writing) {
        auto snapshot = store().settingsSnapshotByDevicePidUnitId(0x4082, 0);
        // Each write sets both keys to one value.
        if (!snapshot || snapshot->getInteger("pointerSpeed") != snapshot->getInteger("scrollSpeed", 5)) ++torn;
      }
    });
  }
  for (int speed = 6; speed <= 200; ++speed) {
    store().updateSettingsByDevicePidUnitIdPreferences(0x4082, 0,
                                                      *Value::dict({{"pointerSpeed", speed}, {"scrollSpeed", speed}}).asDict());
  }
  writing = false;
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(store().settingsSnapshotByDevicePidUnitId(0x4082, 0)->getInteger("pointerSpeed"), 200);
}

}  // namespace
