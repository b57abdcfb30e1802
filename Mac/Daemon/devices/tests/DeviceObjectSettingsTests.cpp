// Effective settings of a device object for an application profile and a settings group,
// and the write-back that keeps profiles and groups their own values.

#include <gtest/gtest.h>

#include <filesystem>

#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/devices/tests/SettingsStoreRig.h"
#include "Mac/Daemon/devices/tests/TestDeviceWiring.h"

namespace agent_testing {
namespace {

// Settings dictionaries are built by hand and reach one device object in two ways: as an argument,
// for methods that work on a given dictionary, or through the rig's store, for methods that read
// and write stored settings. The store tests save under an object's model and unit, make a change
// through that object, then read back what is stored or effective. Comparing those values shows
// where a change was put: at the device level, in a profile or in a group.
constexpr std::uint32_t kModel = 0x24082;
constexpr std::uint32_t kUnit = 0x11;
const std::string kApp = "/usr/bin/corvane-test-app";

// Two results differ in the assignment alone, so comparing whole dictionaries tells which level a
// value came from: "a" or "b" for the device level, "fn" for the group.
plist::Dictionary controls(const char* assignment) {
  return plist::Dictionary{{"0x52", plist::Dictionary{{"currentAssignment", assignment}}}};
}

// Both dictionaries come by value, so the caller's stay as they were, and any "profilesEnabled" or
// "profiles" in deviceLevel is replaced. With empty profileSettings the application still has a
// profile, but one without values of its own.
plist::Dictionary withProfile(plist::Dictionary deviceLevel, plist::Dictionary profileSettings, bool enabled = true) {
  deviceLevel.set("profilesEnabled", enabled);
  deviceLevel.set("profiles",
                  plist::Dictionary{{"profileData", plist::Dictionary{{kApp, plist::Dictionary{{"name", "App"},
                                                                                                {"settings", profileSettings}}}}}});
  return deviceLevel;
}

class DeviceObjectSettings : public SettingsStoreRig {
 protected:
  // The rig is set up first because the wiring takes its store. Most store() calls below use the
  // same model and unit, so what they save is what this object reads.
  void SetUp() override {
    SettingsStoreRig::SetUp();
    device = QBDravikDevice::initWithPidUnitId(kModel, kUnit, agent_testing::testWiring(settingsStore()));
  }

  QBDravikDevice::Pointer device;  // handed the test's store

  // An empty path asks for the device level and an empty group for no group. The result is a
  // temporary, so a value looked up in it has to be used in the same statement.
  plist::Dictionary effective(const std::string& path, const std::string& group = "") {
    return device->getDeviceSettingsForAppPathForSettingsGroup(path, group).value_or(plist::Dictionary());
  }
  plist::Dictionary stored() { return device->storedSettings().value_or(plist::Dictionary()); }
};

// The rows pass their settings as an argument, so nothing is put in the store. With device speed 3
// and profile speed 9, the 9 wins only while profiles are on, the path is the profile's own and
// the key is not locked; otherwise the answer is 3.
TEST_F(DeviceObjectSettings, EffectiveSettingsByProfileAndGroup) {
  struct Row {
    const char* what;
    plist::Dictionary stored;
    std::string path;
    std::string group;
    const char* key;
    plist::Value expected;
  } rows[] = {
      {"profiles off: the application reads the device level",
       withProfile({{"speed", 3}}, {{"speed", 9}}, false), kApp, "", "speed", 3},
      {"profiles on: the application's value", withProfile({{"speed", 3}}, {{"speed", 9}}), kApp, "", "speed", 9},
      {"the device level fills what the profile lacks", withProfile({{"speed", 3}, {"wheel", 2}}, {{"speed", 9}}),
       kApp, "", "wheel", 2},
      {"another application reads the device level", withProfile({{"speed", 3}}, {{"speed", 9}}), "/usr/bin/other",
       "", "speed", 3},
      {"a profile never carries a device-only key", withProfile({{"hostsInfo", 1}}, {{"hostsInfo", 7}}), kApp, "",
       "hostsInfo", 1},
      {"a locked key is shared by all applications",
       withProfile({{"speed", 3}, {"lockedSettings", plist::Dictionary{{"speed", true}}}},
                   {{"speed", 9}, {"lockedSettings", plist::Dictionary{{"speed", true}}}}),
       kApp, "", "speed", 3},
      {"the Fn group's value", {{"controlIDPreferences", controls("a")},
                                 {"settingsGroups", plist::Dictionary{{"Fn", plist::Dictionary{{"settings",
                                                                                               plist::Dictionary{{"controlIDPreferences", controls("fn")}}}}}}}},
       "", "Fn", "controlIDPreferences", controls("fn")},
      {"@actual follows the stored current group",
       {{"currentSettingsGroup", "Fn"}, {"controlIDPreferences", controls("a")},
        {"settingsGroups", plist::Dictionary{{"Fn", plist::Dictionary{{"settings", plist::Dictionary{{"controlIDPreferences", controls("fn")}}}}}}}},
       "", "@actual", "controlIDPreferences", controls("fn")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const auto result = device->getDeviceSettingsForAppPathForSettingsGroupWithExistingSettings(row.path, row.group,
                                                                                              row.stored);
    ASSERT_TRUE(result.get(row.key));
    EXPECT_EQ(*result.get(row.key), row.expected);
    EXPECT_FALSE(result.contains("profiles"));
  }
}

TEST_F(DeviceObjectSettings, AProfileChangeStoresOnlyWhatDiffersAndSharesLockedKeys) {
  // The profile starts empty and only "wheel" is locked, so one update shows both routes: speed 8
  // goes into the profile, wheel 5 to the device level.
  store(kModel, kUnit, withProfile({{"speed", 3}, {"wheel", 2}, {"lockedSettings", plist::Dictionary{{"wheel", true}}}}, {}));
  device->updateDeviceSettingsForAppPathForSettingsGroup({{"speed", 8}, {"wheel", 5}}, kApp, "");
  const plist::Dictionary settings = stored();
  EXPECT_EQ(settings.getInteger("speed"), 3);  // the device level is untouched ...
  EXPECT_EQ(settings.getInteger("wheel"), 5);  // ... except for the locked key
  const plist::Dictionary* profile = settings.getDict("profiles")->getDict("profileData")->getDict(kApp)->getDict("settings");
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->getInteger("speed"), 8);
  EXPECT_FALSE(profile->contains("wheel"));
  EXPECT_EQ(effective(kApp).getInteger("speed"), 8);
  EXPECT_EQ(effective("").getInteger("speed"), 3);
}

TEST_F(DeviceObjectSettings, ReadersShareOneSnapshotUntilAWriteReplacesIt) {
  store(kModel, kUnit, {{"speed", 3}});
  const auto first = device->storedSettingsSnapshot();
  ASSERT_TRUE(first);
  // Compares the snapshots themselves, not their contents: the second read must give the very same
  // one.
  EXPECT_EQ(device->storedSettingsSnapshot(), first) << "a second read copies nothing";
  device->updateDeviceSettings({{"speed", 7}});
  const auto second = device->storedSettingsSnapshot();
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->getInteger("speed"), 7);
  EXPECT_EQ(first->getInteger("speed"), 3) << "a reader's snapshot never changes under it";
  EXPECT_EQ(effective("").getInteger("speed"), 7);
}

// The profile starts without a speed, so the application reads the device level's 3. Once the
// device level is 6, a 3 can come only from the profile, so the update has to write the old value
// there as it changes the device level.
TEST_F(DeviceObjectSettings, ADeviceLevelChangeKeepsEveryProfilesValue) {
  store(kModel, kUnit, withProfile({{"speed", 3}}, {}));
  device->updateDeviceSettings({{"speed", 6}});
  EXPECT_EQ(effective("").getInteger("speed"), 6);
  EXPECT_EQ(effective(kApp).getInteger("speed"), 3);
  // No change, no write: the stored settings stay equal.
  const plist::Dictionary before = stored();
  // The device level is 6 already, so there is nothing to apply, and the 3 kept in the profile
  // must not be touched either.
  device->updateDeviceSettings({{"speed", 6}});
  EXPECT_EQ(stored(), before);
}

TEST_F(DeviceObjectSettings, GroupAndDeviceLevelKeepTheirOwnControlAssignments) {
  // The group exists but has no values of its own, so the first update below is what gives it an
  // assignment.
  const plist::Dictionary groups{{"Fn", plist::Dictionary{{"settings", plist::Dictionary{}}}}};
  store(kModel, kUnit, {{"controlIDPreferences", controls("a")}, {"settingsGroups", groups}});
  // A change in the group leaves the device level as it was.
  device->updateDeviceSettingsForAppPathForSettingsGroup({{"controlIDPreferences", controls("fn")}}, "", "Fn");
  EXPECT_EQ(*effective("", "Fn").get("controlIDPreferences"), controls("fn"));
  EXPECT_EQ(*effective("").get("controlIDPreferences"), controls("a"));
  // A change at the device level leaves the group's effective value as it was.
  device->updateDeviceSettingsForAppPathForSettingsGroup({{"controlIDPreferences", controls("b")}}, "", "");
  EXPECT_EQ(*effective("").get("controlIDPreferences"), controls("b"));
  EXPECT_EQ(*effective("", "Fn").get("controlIDPreferences"), controls("fn"));
}

// A write to "@actual" goes where the stored "currentSettingsGroup" points, so the result must
// equal that of a write that names "Fn" outright: "fn" in the group, "a" still at the device
// level.
TEST_F(DeviceObjectSettings, ActualWritesTheStoredCurrentGroup) {
  const plist::Dictionary groups{{"Fn", plist::Dictionary{{"settings", plist::Dictionary{}}}}};
  store(kModel, kUnit, {{"controlIDPreferences", controls("a")}, {"settingsGroups", groups}, {"currentSettingsGroup", "Fn"}});
  device->updateDeviceSettingsForAppPathForSettingsGroup({{"controlIDPreferences", controls("fn")}}, "", "@actual");
  EXPECT_EQ(*effective("", "Fn").get("controlIDPreferences"), controls("fn"));
  EXPECT_EQ(*effective("").get("controlIDPreferences"), controls("a"));
  EXPECT_EQ(*device->currentDeviceSettings()->get("controlIDPreferences"), controls("fn"));
}

// The settings go in as an argument and the changes come back as a list. The profile is filed
// under the link's path, and the one change expected files it, unaltered, under the target's path.
TEST_F(DeviceObjectSettings, ProfileUnderASymbolicLinkMovesToItsTarget) {
  const auto target = folder / "real-app";
  const auto link = folder / "linked-app";
  std::filesystem::create_directories(folder);
  { std::FILE* f = std::fopen(target.c_str(), "w"); std::fclose(f); }
  std::filesystem::create_symlink(target, link);
  const plist::Dictionary profile{{"name", "App"}, {"settings", plist::Dictionary{{"speed", 4}}}};
  const plist::Dictionary existing{{"profiles", plist::Dictionary{{"profileData", plist::Dictionary{{link.string(), profile}}}}}};
  const plist::Array changes = device->changedDeviceSettings(existing);
  ASSERT_EQ(changes.size(), 1u);
  // A change is an array of the keys that lead to a place, followed by the value for it:
  // "profiles", "profileData", then the dictionary to put there.
  EXPECT_EQ(changes[0], plist::Value(plist::Array{"profiles", "profileData", plist::Dictionary{{target.string(), profile}}}));
}

TEST_F(DeviceObjectSettings, CleaningNeverLeavesADeviceOnlyKey) {
  plist::Dictionary dirty;
  // The keys come from the object's own list, so a key added to that list is covered without a
  // change here.
  for (const auto& key : device->nonApplicationSpecificSettings()) dirty.set(*key.asString(), 1);
  dirty.set("speed", 4);
  const plist::Dictionary clean = device->purifyProfileSettings(dirty);
  EXPECT_EQ(clean, (plist::Dictionary{{"speed", 4}}));
}

TEST_F(DeviceObjectSettings, ReplicationCopiesTheFirstListedControlsAssignment) {
  // Control "0x52" starts with 56 and lists control 0x53, whose 91 and assignment data must both
  // reach it. The list holds a number while the dictionary's key is the text "0x53", so the method
  // has to match one to the other.
  plist::Dictionary preferences{
      {"0x52", plist::Dictionary{{"currentAssignment", 56}, {"replicateAssignmentToControlIds", plist::Array{0x53}}}},
      {"0x53", plist::Dictionary{{"currentAssignment", 91}, {"assignmentData", plist::Dictionary{{"k", 1}}}}}};
  // In a dictionary the caller holds.
  plist::Dictionary direct{{"controlIDPreferences", preferences}};
  device->replicateControlIDSettingsInDictionary(&direct);
  const plist::Dictionary* replicated = direct.getDict("controlIDPreferences")->getDict("0x52");
  EXPECT_EQ(replicated->getInteger("currentAssignment"), 91);
  EXPECT_EQ(*replicated->get("assignmentData"), plist::Value(plist::Dictionary{{"k", 1}}));
  // In the stored settings.
  store(kModel, kUnit, {{"controlIDPreferences", preferences}});
  device->replicateControlIDSettings();
  const plist::Dictionary after = stored();
  EXPECT_EQ(after.getDict("controlIDPreferences")->getDict("0x52")->getInteger("currentAssignment"), 91);
}

TEST_F(DeviceObjectSettings, DialKeyboardTakesBrowsersOutsideTheApplicationFoldersAsHavingAProfile) {
  auto dial = QBDravikDevice::initWithPidUnitId(0x6B350, 2, agent_testing::testWiring(settingsStore()));
  // Stored under this object's own model and unit. The one profile is that of kApp, so no path
  // below has a stored profile, and a true flag can come only from recognising the browser.
  store(0x6B350, 2, withProfile({}, {}));
  struct Case {
    const char* path;
    const char* bundleId;
    bool found;
  } cases[] = {
      {"/home/user/.local/bin/firefox", "firefox", true},
      {"/home/user/Chrome", "com.google.Chrome", true},
      {"/home/user/Safari", "com.apple.Safari", true},
      {"/home/user/Safari", "org.apple.Safari", false},
      {"/home/user/editor", "corvane-editor", false},
  };
  for (const auto& c : cases) {
    bool found = false;
    EXPECT_FALSE(dial->silentProfileCopyUpgradeIfNeededForProfileWithApplicationPathWithBundleId(c.path, c.bundleId,
                                                                                                &found));
    EXPECT_EQ(found, c.found) << c.path << " " << c.bundleId;
  }
  // Another model takes no browser for a profile.
  store(kModel, kUnit, withProfile({}, {}));
  // Starts as true, so the check passes only if the method itself sets the flag to false.
  bool found = true;
  device->silentProfileCopyUpgradeIfNeededForProfileWithApplicationPathWithBundleId("/home/user/.local/bin/firefox",
                                                                                   "firefox", &found);
  EXPECT_FALSE(found);
}

}  // namespace
}  // namespace agent_testing
