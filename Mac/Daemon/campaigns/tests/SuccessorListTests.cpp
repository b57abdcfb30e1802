// The successor's device list as read from its files: the signature, the cross-supported
// map, the successor's version and permissions, a successor that is not installed.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Common/tests/TempDir.h"
#include "Mac/Daemon/campaigns/QBVelmoraCrossSupportedDevicesManager.h"
#include "SuccessorTree.h"

namespace {

using Strings = std::vector<std::string>;

class SuccessorList : public ::testing::Test {
 protected:
  Strings readList() {
    QBVelmoraDeviceManager manager(tree.environment(noLibrary));
    manager.setupCrossSupportDeviceManager(&cross);
    return manager.velmoraDevices().value_or(Strings{"<none>"});
  }
  // A manager of the installed successor whose signed list names B034, read at its start.
  std::unique_ptr<QBVelmoraDeviceManager> managerOfSignedList() {
    tree.install();
    tree.list(R"(["B034"])");
    auto manager = std::make_unique<QBVelmoraDeviceManager>(tree.environment(noLibrary));
    manager->setupCrossSupportDeviceManager(&cross);
    EXPECT_EQ(manager->velmoraDevices(), Strings{"B034"});
    return manager;
  }
  // The list is read from files alone: a facade without a library.
  vurov::CVurov noLibrary{[] { return std::shared_ptr<vurov::IDeviceManager>(); }};
  corv::testing::TempDir folder;
  SuccessorTree tree{folder.path()};
  QBVelmoraCrossSupportedDevicesManager cross{tree.settings()};
};

TEST_F(SuccessorList, SignedListWithCrossSupportedMap) {
  tree.install();
  tree.list(R"(["B034","0xB035","b036", 7])");
  struct Case {
    const char* name;
    const char* map;  // nullptr: no file
    Strings list;
  };
  const Case cases[] = {
      {"no map", nullptr, {"B034", "0xB035", "b036"}},
      {"false leaves it here", R"({"b034":false})", {"0xB035", "b036"}},
      {"0 too; a 0x entry never meets an upper-cased key", R"({"B034":0,"0xB035":"false"})", {"0xB035", "b036"}},
      {"\"false\" too", R"({"b036":"x","B034":"false"})", {"0xB035", "b036"}},
      {"true, 1 and other texts keep it", R"({"B034":true,"0xB035":1,"b036":"maybe"})", {"B034", "0xB035", "b036"}},
      {"2 is no correct value", R"({"B034":2})", {"B034", "0xB035", "b036"}},
      {"a lower-case entry is never removed", R"({"B036":false,"b036":false})", {"B034", "0xB035", "b036"}},
      {"a map that is no object", R"(["B034"])", {"B034", "0xB035", "b036"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(tree.settings() / "CrossSupportedDevices.json");
    if (c.map) SuccessorTree::write(tree.settings() / "CrossSupportedDevices.json", c.map);
    EXPECT_EQ(readList(), c.list);
  }
}

TEST_F(SuccessorList, VersionAndPermissions) {
  tree.install();
  tree.list(R"(["B034"])");
  struct Case {
    const char* name;
    const char* settings;
    const char* permissions;
    Strings list;
  };
  const Case cases[] = {
      {"0.91 handles its list", R"({"analytics_app_version":"0.91.4"})", nullptr, {"B034"}},
      {"0.92 without permissions handles nothing", R"({"analytics_app_version":"0.92"})", nullptr, {}},
      {"0.92 with permissions refused", R"({"analytics_app_version":"0.92"})", R"({"macOSPermissionsGranted":false})",
       {}},
      {"1.0 with permissions", R"({"analytics_app_version":"1.0"})", R"({"macOSPermissionsGranted":true})", {"B034"}},
      {"a version of one part is old", R"({"analytics_app_version":"2"})", nullptr, {"B034"}},
      {"no settings", nullptr, nullptr, {"B034"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* name : {"settings.json", "permissions.json"}) std::filesystem::remove(tree.settings() / name);
    if (c.settings) SuccessorTree::write(tree.settings() / "settings.json", c.settings);
    if (c.permissions) SuccessorTree::write(tree.settings() / "permissions.json", c.permissions);
    EXPECT_EQ(readList(), c.list);
  }
}

TEST_F(SuccessorList, OnlyASignedListCountsAndAChangedOneKeepsThePrevious) {
  const auto held = managerOfSignedList();
  QBVelmoraDeviceManager& manager = *held;
  EXPECT_TRUE(manager.isVelmoraSoftwareInstalled());

  // Altered after signing, then without its signature: the list stays.
  SuccessorTree::write(tree.shared() / "Excluded_Devices.json", R"(["B035"])");
  EXPECT_EQ(manager.readVelmoraDevicesListFile(true), Strings{"B034"});
  std::filesystem::remove(tree.shared() / "Excluded_Devices.sig");
  EXPECT_EQ(manager.readVelmoraDevicesListFile(true), Strings{"B034"});
  // A signature that is no Base64, or a key nobody may trust.
  SuccessorTree::write(tree.shared() / "Excluded_Devices.sig", "%%%");
  EXPECT_EQ(manager.readVelmoraDevicesListFile(true), Strings{"B034"});
  tree.list(R"(["B035"])");
  std::filesystem::permissions(tree.root / "plugins", std::filesystem::perms::others_write,
                               std::filesystem::perm_options::add);
  EXPECT_EQ(manager.readVelmoraDevicesListFile(true), Strings{"B034"});
  std::filesystem::permissions(tree.root / "plugins", std::filesystem::perms::others_write,
                               std::filesystem::perm_options::remove);
  EXPECT_EQ(manager.readVelmoraDevicesListFile(true), Strings{"B035"});
  // The list file gone: empty.
  std::filesystem::remove(tree.shared() / "Excluded_Devices.json");
  EXPECT_EQ(manager.readVelmoraDevicesListFile(true), Strings{});
}

// The list swapped for a forged one right after its signature was checked (the manager's
// line saying so is the moment): what is taken is what the signature covered.
TEST_F(SuccessorList, AListSwappedAfterItsCheckIsNeverTaken) {
  const auto manager = managerOfSignedList();
  const auto list = tree.shared() / "Excluded_Devices.json";
  SuccessorTree::write(tree.shared() / "forged.json", R"(["B035"])");
  int swaps = 0;
  corv::setTraceSink([&](std::string_view, int, std::string_view message) {
    if (message != "signature valid: 1") return;
    std::filesystem::rename(tree.shared() / "forged.json", list);
    ++swaps;
  });
  const Strings read = manager->readVelmoraDevicesListFile(true);
  corv::setTraceSink({});
  ASSERT_EQ(swaps, 1) << "the list was never found signed";
  EXPECT_EQ(read, Strings{"B034"}) << "a list no signature covers was taken";
  // Read again, the forged file on disk is not signed: the list stays.
  EXPECT_EQ(manager->readVelmoraDevicesListFile(true), Strings{"B034"});
}

TEST_F(SuccessorList, NoSuccessorInstalledHandlesNothing) {
  tree.list(R"(["B034"])");  // files without a desktop entry that names their folder
  SuccessorTree::write(tree.root / "user-share-applications.desktop", "");
  EXPECT_EQ(readList(), Strings{});
  QBVelmoraDeviceManager manager(tree.environment(noLibrary));
  EXPECT_FALSE(manager.isVelmoraSoftwareInstalled());

  // An entry in a folder that is not machine-wide is not looked at.
  auto environment = tree.environment(noLibrary);
  environment.bundle.machineDataDirectories = {tree.root / "elsewhere"};
  tree.install();
  QBVelmoraDeviceManager elsewhere(environment);
  elsewhere.setupCrossSupportDeviceManager(&cross);
  EXPECT_EQ(elsewhere.velmoraDevices(), Strings{});
}

// The successor's manager reaches the library through the facade its environment hands
// it, and is not made without one.
class QBVelmoraDeviceManagerWiring : public SuccessorList {};

TEST_F(QBVelmoraDeviceManagerWiring, TheManagerAsksTheFacadeItIsHandedAndIsNotMadeWithoutOne) {
  tree.install();
  tree.list(R"(["B034"])");
  auto without = tree.environment(noLibrary);
  without.facade = nullptr;
  EXPECT_THROW(QBVelmoraDeviceManager{std::move(without)}, std::invalid_argument);

  int asked = 0;
  vurov::CVurov handed([&asked] {
    ++asked;
    return std::shared_ptr<vurov::IDeviceManager>();
  });
  QBVelmoraDeviceManager manager(tree.environment(handed));
  manager.setupCrossSupportDeviceManager(&cross);
  ASSERT_EQ(manager.velmoraDevices(), Strings{"B034"});
  EXPECT_EQ(asked, 0);
  // The library it was handed has no devices: the listed one is not recorded.
  EXPECT_TRUE(manager.devicesInVelmoraList().empty());
  EXPECT_EQ(asked, 1);
}

}  // namespace
