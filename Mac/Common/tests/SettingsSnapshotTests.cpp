// Settings snapshots: readers share one immutable copy of a device's settings until a
// write replaces it.

#include <thread>
#include <vector>

#include "Mac/Common/tests/SettingsStoreFixture.h"
#include "Platform/runloop/StackFiber.h"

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

// A device class that waits on its device while it gives the defaults: on a device's setup
// pass the wait suspends the pass's fiber, and the loop serves the settings window's calls
// on the same thread meanwhile. The window's write is kept, and the pass reads it.
class SettingsReadOnASetupPassTest : public SettingsSnapshotTest {
 protected:
  void SetUp() override {
    SettingsSnapshotTest::SetUp();
    classes_->whileGivingDefaults = [this] {
      runloop::StackFiber* pass = runloop::StackFiber::current();
      if (pass && !waited_) {
        waited_ = true;
        pass->suspend();
      }
    };
  }

  // The pass's snapshot, with the window's write of pointerSpeed 9 made while the pass waited.
  std::shared_ptr<const plist::Dictionary> snapshotWithAWriteWhileThePassWaits() {
    std::shared_ptr<const plist::Dictionary> read;
    runloop::StackFiber pass([&] { read = store().settingsSnapshotByDevicePidUnitId(0x4082, 0); });
    const bool endedAtOnce = pass.resume();
    EXPECT_FALSE(endedAtOnce) << "the device class was not asked for its defaults";
    EXPECT_TRUE(store().updateSettingsByDevicePidUnitIdPreferences(0x4082, 0, *Value::dict({{"pointerSpeed", 9}}).asDict()));
    for (int resumes = 0; !pass.resume() && resumes < 10; ++resumes) {
    }
    EXPECT_TRUE(pass.finished());
    return read;
  }
  bool waited_ = false;
};

TEST_F(SettingsReadOnASetupPassTest, ANewDevicesDefaultsKeepTheWriteMadeWhileTheyWereGiven) {
  auto read = snapshotWithAWriteWhileThePassWaits();
  ASSERT_TRUE(read);
  EXPECT_EQ(read->getInteger("pointerSpeed"), 9);
  EXPECT_TRUE(read->getBool("smartShift"));
  EXPECT_EQ(store().accessSettingsByDevicePidUnitId(0x4082, 0)->getInteger("pointerSpeed"), 9);
  EXPECT_EQ(readFile(0x4082).getInteger("pointerSpeed"), 9);
}

TEST_F(SettingsReadOnASetupPassTest, AMergeAfterAnUpdateKeepsTheWriteMadeWhileTheDefaultsWereGiven) {
  ASSERT_TRUE(store("1.0").accessSettingsByDevicePidUnitId(0x4082, 0));
  restart("2.0");
  classes_->defaults[0x4082].set("hiResScroll", true);  // new in this version
  auto read = snapshotWithAWriteWhileThePassWaits();
  ASSERT_TRUE(read);
  EXPECT_EQ(read->getInteger("pointerSpeed"), 9);
  EXPECT_TRUE(read->getBool("hiResScroll"));
  const plist::Dictionary file = readFile(0x4082);
  EXPECT_EQ(file.getInteger("pointerSpeed"), 9);
  EXPECT_TRUE(file.getBool("hiResScroll"));
  // Merged once: a later read has nothing to merge and asks the device class no more.
  classes_->whileGivingDefaults = [] { ADD_FAILURE() << "merged again"; };
  EXPECT_EQ(store().accessSettingsByDevicePidUnitId(0x4082, 0)->getInteger("pointerSpeed"), 9);
}

}  // namespace
