// Backup paths and the machine name in them, read from a made-up root (os-release, the DMI
// table) and a mocked systemd-hostnamed on a private bus.

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <sdbus-c++/sdbus-c++.h>
#include <string>
#include <vector>

#include "CrossPlatform/ssoutil/src/MachineIdentity.h"
#include "CrossPlatform/ssoutil/src/ssoBackup.h"
#include "CrossPlatform/ssoutil/tests/ScratchFolder.h"
#include "Platform/ipc/tests/DbusMockTemplate.h"
#include "Platform/ipc/tests/PrivateBus.h"

namespace corv::ssoUtil {
namespace {

using testing::ScratchFolder;

// 3 October 2022 08:15:30 UTC.
const auto kBackupTime = std::chrono::system_clock::from_time_t(1664784930);

void writeFakeRoot(const ScratchFolder& root, const std::string& osRelease, const std::string& maker,
                   const std::string& model) {
  root.write("etc/os-release", osRelease);
  root.write("sys/class/dmi/id/sys_vendor", maker);
  root.write("sys/class/dmi/id/product_name", model);
}

std::string hostName() {
  char name[HOST_NAME_MAX + 1] = {};
  gethostname(name, HOST_NAME_MAX);
  return name;
}

TEST(BackupPaths, MachineNameFromHostnamedAndTheFirmwareWithPathSeparatorsReplaced) {
  if (auto why = ipc::testing::DbusMockTemplate::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  ipc::testing::PrivateBus bus;
  ipc::testing::DbusMockTemplate hostnamed(bus.address(), HOSTNAMED_TEMPLATE);
  ASSERT_TRUE(hostnamed.waitForName("org.freedesktop.hostname1"));
  ScratchFolder root;
  writeFakeRoot(root, "NAME=\"Quillmere OS\"\nVERSION_ID=\"12\"\nID=quillmere\n", "Made-up Systems Ltd.\n",
                "Desk Tower 7/2:B\n");
  auto hostname1 = sdbus::createProxy(hostnamed.connection(), "org.freedesktop.hostname1", "/org/freedesktop/hostname1");

  struct Case {
    std::string prettyName;
    std::string machineName;
  };
  const std::vector<Case> cases{
      {"Ana's Desk/Lab::2", "Ana's Desk-Lab--2::Made-up Systems Ltd.::Desk Tower 7-2-B::?"},
      {"", pathComponentOf(hostName()) + "::Made-up Systems Ltd.::Desk Tower 7-2-B::?"},
  };
  for (const Case& c : cases) {
    hostname1->callMethod("Set")
        .onInterface("org.freedesktop.DBus.Properties")
        .withArguments(std::string("org.freedesktop.hostname1"), std::string("PrettyHostname"),
                       sdbus::Variant(c.prettyName));
    ssoBackup::Environment environment;
    environment.identitySources = {root.path(), bus.address(), {}};
    environment.now = [] { return kBackupTime; };
    ssoBackup backup(environment);
    const MachineIdentity identity = backup.identity();
    EXPECT_EQ(identity.osName, "Linux");
    EXPECT_EQ(identity.osVersion, "12");
    EXPECT_EQ(identity.machineName, c.machineName) << c.prettyName;
    const std::string path = backup.generateBackupPath("C1", 0xABC, 7);
    EXPECT_EQ(path, "Linux/12/C1/abc/0/20221003T081530Z/" + c.machineName);
    // The machine name adds no component: the time is still component 5, the name 6.
    EXPECT_EQ(ssoBackup::getElementFromPath(path, 5), "20221003T081530Z");
    EXPECT_EQ(ssoBackup::getElementFromPath(path, 6), c.machineName);
    EXPECT_EQ(ssoBackup::getElementFromPath(path, 7), "");
  }
}

TEST(BackupPaths, IdentityOfTheRootsFiles) {
  struct Case {
    const char* what;
    std::string osRelease;
    std::string maker;
    std::string model;
    std::string osVersion;
    std::string machineTail;  // what follows the computer name
  };
  const std::vector<Case> cases{
      {"quoted version", "VERSION_ID=\"12\"\n", "Made-up Systems", "Tower", "12", "::Made-up Systems::Tower::?"},
      {"plain version", "ID=x\nVERSION_ID=24.04\n", "M", "N", "24.04", "::M::N::?"},
      {"no version", "ID=rolling\n", "M", "N", "", "::M::N::?"},
      {"no model", "VERSION_ID=1", "M", "", "1", ""},
      {"a version with a slash", "VERSION_ID='1/2'\n", "M", "N", "1-2", "::M::N::?"},
  };
  for (const Case& c : cases) {
    ScratchFolder root;
    writeFakeRoot(root, c.osRelease, c.maker, c.model);
    const MachineIdentity identity = readMachineIdentity({root.path(), {}, [] { return std::string("Quill Desk"); }});
    EXPECT_EQ(identity.osVersion, c.osVersion) << c.what;
    if (c.machineTail.empty()) {
      EXPECT_EQ(identity.machineName, "") << c.what;
    } else {
      EXPECT_EQ(identity.machineName, "Quill Desk" + c.machineTail) << c.what;
    }
  }
  // os-release may live only under usr/lib.
  ScratchFolder root;
  root.write("usr/lib/os-release", "VERSION_ID=\"3.1\"\n");
  EXPECT_EQ(readMachineIdentity({root.path(), {}, [] { return std::string("Quill Desk"); }}).osVersion, "3.1");
}

TEST(BackupPaths, PatternsAndComponents) {
  ScratchFolder root;
  writeFakeRoot(root, "VERSION_ID=12\n", "M", "N");
  ssoBackup::Environment environment;
  environment.identitySources = {root.path(), {}, [] { return std::string("Quill Desk"); }};
  ssoBackup backup(environment);
  EXPECT_EQ(backup.generateDeletePath("C1", 0xABC, 9), "Linux/*/C1/abc/*/*");
  EXPECT_EQ(backup.generateRestorePath("C1", 0xABC), "Linux/*/C1/abc/*/*");
  EXPECT_EQ(ssoBackup::generateMostRecentPath("C1", 0x4082, 0x1A), "*/*/C1/4082/1a/*/*");
  EXPECT_EQ(ssoBackup::generatePreferencesPath(), "preferences");

  struct Component {
    std::string path;
    int index;
    std::string component;
  };
  for (const Component& c : std::vector<Component>{
           {"Linux/12/C1/abc/0/20221003T081530Z/N", 2, "C1"},
           {"/Linux/12/C1", 0, ""},
           {"/Linux/12/C1", 1, "Linux"},
           {"a//b", 1, ""},
           {"a//b", 2, "b"},
           {"a/b/", 2, ""},
           {"a/b", 5, ""},
           {"a/b", -1, ""},
       }) {
    EXPECT_EQ(ssoBackup::getElementFromPath(c.path, c.index), c.component) << c.path << " " << c.index;
  }
}

std::string pathAt(const std::string& version, const std::string& time) {
  return "/Linux/" + version + "/C1/abc/0/" + time + "/N::M::T::?";
}

TEST(BackupPaths, OldPathsAreTheOldestByTimeBeyondTheKeptOnes) {
  struct Case {
    const char* what;
    std::vector<std::string> paths;
    std::string current;
    std::vector<std::string> deleted;
  };
  const std::vector<Case> cases{
      {"five or fewer",
       {pathAt("12", "20221003T081530Z"), pathAt("12", "20221004T081530Z")},
       "",
       {}},
      {"seven: the two oldest",
       {pathAt("12", "20220107T000000Z"), pathAt("12", "20220101T000000Z"), pathAt("12", "20220105T000000Z"),
        pathAt("12", "20220102T000000Z"), pathAt("12", "20220106T000000Z"), pathAt("12", "20220104T000000Z"),
        pathAt("12", "20220103T000000Z")},
       "",
       {pathAt("12", "20220101T000000Z"), pathAt("12", "20220102T000000Z")}},
      {"nine across versions 9 and 10: by time, not by text",
       {pathAt("9", "20220101T000000Z"), pathAt("9", "20220102T000000Z"), pathAt("9", "20220103T000000Z"),
        pathAt("9", "20220104T000000Z"), pathAt("9", "20220105T000000Z"), pathAt("10", "20230101T000000Z"),
        pathAt("10", "20230102T000000Z"), pathAt("10", "20230103T000000Z"), pathAt("10", "20230104T000000Z")},
       "Linux/10/C1/abc/0/20230104T000000Z/N::M::T::?",
       {pathAt("9", "20220101T000000Z"), pathAt("9", "20220102T000000Z"), pathAt("9", "20220103T000000Z"),
        pathAt("9", "20220104T000000Z")}},
      {"the path just stored stays even when the clock went back",
       {pathAt("12", "20220101T000000Z"), pathAt("12", "20240102T000000Z"), pathAt("12", "20240103T000000Z"),
        pathAt("12", "20240104T000000Z"), pathAt("12", "20240105T000000Z"), pathAt("12", "20240106T000000Z")},
       pathAt("12", "20220101T000000Z"),
       {pathAt("12", "20240102T000000Z")}},
      {"equal times: whole path",
       {pathAt("12", "20220101T000000Z") + "b", pathAt("12", "20220101T000000Z") + "a", pathAt("12", "20230101T000000Z"),
        pathAt("12", "20230102T000000Z"), pathAt("12", "20230103T000000Z"), pathAt("12", "20230104T000000Z")},
       "",
       {pathAt("12", "20220101T000000Z") + "a"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ssoBackup::oldPaths(c.paths, 5, c.current), c.deleted) << c.what;
}

}  // namespace
}  // namespace corv::ssoUtil
