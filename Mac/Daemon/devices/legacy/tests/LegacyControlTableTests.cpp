#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>

#include "Mac/Common/DeviceInfo/QBDeviceInfoManager.h"
#include "Mac/Daemon/devices/legacy/LegacyControlTable.h"
#include "Mac/Common/tests/TempDir.h"

namespace {

class RecordingTask final : public QBHIDCtrlTask {
 public:
  void onUpdate(LegacyHIDDevice&) override { updates.push_back({mStatus, mTimestamp, mEventSource}); }
  struct Update {
    std::uint32_t status;
    std::uint64_t timestamp;
    int source;
  };
  std::vector<Update> updates;
};

class MadeUpLegacyDevice final : public LegacyHIDDevice {
 public:
  std::uint32_t productID() const override { return 0x1234; }
  std::string deviceAddress() const override { return "00-11-22-33-44-55"; }
  QBHIDCtrlTask* hidGetTask(const std::string& name) override {
    auto it = tasks.find(name);
    return it == tasks.end() ? nullptr : it->second;
  }
  std::map<std::string, QBHIDCtrlTask*> tasks;
};

class LegacyControlTable : public ::testing::Test {
 protected:
  LegacyControlTable()
      : folder(::corv::testing::makeTestFolder("corv-legacy-table")),
        store(folder / "devinfo.plist"),
        table(store) {}
  ~LegacyControlTable() override { std::filesystem::remove_all(folder); }
  std::filesystem::path folder;
  QBDeviceInfoManager store;
  QBSpecialKeyMseButtons table;
  MadeUpLegacyDevice device;
};

TEST_F(LegacyControlTable, Keys) {
  EXPECT_EQ(QBSpecialKeyMseButtons::getCtrlIdKey(0x10052), "0052");
  EXPECT_EQ(QBSpecialKeyMseButtons::getTaskIdKey(0x81), "ctrl_task_0081");
  EXPECT_EQ(QBSpecialKeyMseButtons::getDbKey(device), "CTRLID_1234_001122334455");
}

TEST_F(LegacyControlTable, AddingTwiceKeepsTheFirstEntry) {
  EXPECT_TRUE(table.addCtrlIdCtrlIdTaskIdFlags(0, 0x52, 0x81, 0x31));
  EXPECT_FALSE(table.addCtrlIdCtrlIdTaskIdFlags(3, 0x52, 0x99, 0x00));
  EXPECT_EQ(table.getCtrlIdInfo(0x52), (QBControlIdEntry{0, 0x52, 0x81, 0x31, false}));
  EXPECT_TRUE(table.removeCtrlId(0x52));
  EXPECT_FALSE(table.removeCtrlId(0x52));
}

TEST_F(LegacyControlTable, DispatchReachesOnlyARegisteredTask) {
  RecordingTask dictation;
  device.tasks["ctrl_task_0081"] = &dictation;
  table.addCtrlIdCtrlIdTaskIdFlags(0, 0x52, 0x81, 0);
  table.addCtrlIdCtrlIdTaskIdFlags(1, 0x53, 0x82, 0);
  struct Row {
    std::uint32_t control;
    bool taken;
  };
  for (const Row& row : {Row{0x52, true}, Row{0x53, false}, Row{0x54, false}}) {
    EXPECT_EQ(table.dispatchCtrlIdCtrlIdStatusTimestamp(device, row.control, 1, 77), row.taken) << row.control;
  }
  ASSERT_EQ(dictation.updates.size(), 1u);
  EXPECT_EQ(dictation.updates[0].status, 1u);
  EXPECT_EQ(dictation.updates[0].timestamp, 77u);
  EXPECT_EQ(dictation.updates[0].source, 1);
}

TEST_F(LegacyControlTable, StoredTableLoadsBackWithReportingOff) {
  EXPECT_FALSE(table.storeTable(device));  // empty: nothing stored
  EXPECT_FALSE(store.getValueByKeyFromDeviceInfo("CTRLID_1234_001122334455"));
  table.addCtrlIdCtrlIdTaskIdFlags(0, 0x52, 0x81, 0x31);
  table.addCtrlIdCtrlIdTaskIdFlags(-1, 0x56, 0x82, 0x01);
  table.setEnable(0x52, true);
  ASSERT_TRUE(table.storeTable(device));

  QBSpecialKeyMseButtons empty(store);
  EXPECT_FALSE(empty.storeTable(device));  // an empty table leaves the stored one in place
  QBDeviceInfoManager reopened(folder / "devinfo.plist");
  QBSpecialKeyMseButtons loaded(reopened);
  ASSERT_TRUE(loaded.loadTable(device));
  EXPECT_EQ(loaded.getSupportedCtrlIds(), (std::vector<QBControlIdEntry>{{0, 0x52, 0x81, 0x31, false},
                                                                        {-1, 0x56, 0x82, 0x01, false}}));

  QBSpecialKeyMseButtons::removeFromPersistantStorageAid(0x1234, "00-11-22-33-44-55", reopened);
  QBSpecialKeyMseButtons afterRemoval(reopened);
  EXPECT_FALSE(afterRemoval.loadTable(device));
}

TEST_F(LegacyControlTable, ItemsThatDoNotDecodeAreSkipped) {
  QBControlIdEntry good{2, 0x53, 0x81, 0};
  store.setValueByKeyFromDeviceInfo(
      "CTRLID_1234_001122334455",
      plist::Value(plist::Array{plist::Value(plist::Data{1, 2, 3}), plist::Value("text"), plist::Value(good.encode())}));
  ASSERT_TRUE(table.loadTable(device));
  EXPECT_EQ(table.getSupportedCtrlIds(), (std::vector<QBControlIdEntry>{good}));
}

}  // namespace
