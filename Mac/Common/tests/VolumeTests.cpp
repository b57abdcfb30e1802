#include <gtest/gtest.h>

#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "Mac/Common/FoundationAdditions/NSFileManager+Volumes.h"
#include "Mac/Common/Utils/UnlinkableKeyboards.h"
#include "Mac/Common/tests/TempDir.h"

namespace {

using corv::mountPointForDevice;
using corv::volumeNameForMount;

const char kMountInfo[] =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "23 22 0:21 / /proc rw - proc proc rw\n"
    "30 22 8:2 / /home rw,relatime shared:2 - ext4 /dev/sda2 rw\n"
    "31 22 8:1 /srv /mnt/srv rw shared:1 - ext4 /dev/sda1 rw\n"
    "40 30 8:17 / /home/ann/My\\040Disk rw - vfat /dev/sdb1 rw\n"
    "malformed line\n";

TEST(VolumeForPath, MountPointOfTheDeviceHoldingThePath) {
  struct Row {
    dev_t device;
    const char* path;
    std::optional<std::string> mountPoint;
  };
  const Row rows[] = {
      {makedev(8, 1), "/usr/bin/ls", "/"},
      {makedev(8, 1), "/", "/"},
      {makedev(8, 1), "/mnt/srv/www/index.html", "/mnt/srv"},  // the bind mount is the longer prefix
      {makedev(8, 1), "/mnt/srvx/file", "/"},                  // a prefix must end at a component
      {makedev(8, 2), "/home/ann/notes", "/home"},
      {makedev(8, 17), "/home/ann/My Disk/photo.png", "/home/ann/My Disk"},
      {makedev(8, 3), "/usr/bin/ls", std::nullopt},  // device not mounted
      {makedev(8, 2), "/usr/bin/ls", std::nullopt},  // device mounted elsewhere only
  };
  for (const auto& row : rows) EXPECT_EQ(mountPointForDevice(kMountInfo, row.device, row.path), row.mountPoint) << row.path;
}

TEST(VolumeForPath, LabelFirstThenTheMountsOwnName) {
  auto labels = [](dev_t device) -> std::optional<std::string> {
    if (device == makedev(8, 17)) return "HOLIDAYS";
    return std::nullopt;
  };
  EXPECT_EQ(volumeNameForMount("/home/ann/My Disk", makedev(8, 17), labels), "HOLIDAYS");
  EXPECT_EQ(volumeNameForMount("/home", makedev(8, 2), labels), "home");
  EXPECT_EQ(volumeNameForMount("/", makedev(8, 1), labels), "Filesystem root");
  EXPECT_EQ(volumeNameForMount("/media/usb", makedev(8, 33), nullptr), "usb");
}

TEST(VolumeForPath, FilesOnOneFileSystemShareTheirVolume) {
  corv::testing::TempDir dir;
  std::ofstream(dir.path() / "a") << "x";
  std::filesystem::create_directory(dir.path() / "sub");
  std::filesystem::create_symlink(dir.path() / "a", dir.path() / "sub" / "link");

  auto volume = Volumes::volumeForPath((dir.path() / "a").string());
  ASSERT_TRUE(volume.has_value());
  EXPECT_FALSE(volume->empty());
  EXPECT_EQ(Volumes::volumeForPath((dir.path() / "sub" / "link").string()), volume);
  EXPECT_EQ(Volumes::volumeForPath(dir.path().string()), volume);
  EXPECT_EQ(Volumes::volumeForPath((dir.path() / "a").string(), [](dev_t) { return std::optional<std::string>("LABEL"); }),
            "LABEL");

  EXPECT_EQ(Volumes::volumeForPath(std::nullopt), std::nullopt);
  EXPECT_EQ(Volumes::volumeForPath(""), std::nullopt);
  EXPECT_EQ(Volumes::volumeForPath((dir.path() / "missing").string()), std::nullopt);
  EXPECT_TRUE(Volumes::volumeForPath("/").has_value());
}

TEST(UnlinkableKeyboards, OneKeyboardByModelId) {
  const auto& keyboards = corv::unlinkable_keyboards();
  EXPECT_EQ(keyboards, (std::map<std::uint32_t, bool>{{0x6B353, true}}));
  EXPECT_EQ(&keyboards, &corv::unlinkable_keyboards());
}

}  // namespace
