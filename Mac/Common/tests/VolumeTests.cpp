#include <gtest/gtest.h>

#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "Mac/Common/FoundationAdditions/NSFileManager+Volumes.h"
#include "Mac/Common/FoundationAdditions/NSURL+ResourceValues.h"
#include "Mac/Common/Utils/NSArray+VoZAdditions.h"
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

TEST(ResourceValues, WhatTheFileSystemRecords) {
  using corv::URLResourceKey;
  using corv::URLResourceValue;
  corv::testing::TempDir dir;
  std::ofstream(dir.path() / "file.txt") << "12345";
  std::filesystem::create_directory(dir.path() / "folder");
  std::filesystem::create_symlink(dir.path() / "file.txt", dir.path() / "link");
  std::filesystem::create_symlink(dir.path() / "gone", dir.path() / "dangling");
  const auto file = (dir.path() / "file.txt").string(), folder = (dir.path() / "folder").string(),
             link = (dir.path() / "link").string(), dangling = (dir.path() / "dangling").string();
  auto value = [](const std::string& path, URLResourceKey key) { return CorvaneAdditions::resourceValueForKey(path, key); };

  struct Row {
    std::string path;
    URLResourceKey key;
    std::optional<URLResourceValue> expected;
  };
  const Row rows[] = {
      {file, URLResourceKey::kName, URLResourceValue(std::string("file.txt"))},
      {folder + "/", URLResourceKey::kName, URLResourceValue(std::string("folder"))},
      {file, URLResourceKey::kIsDirectory, URLResourceValue(false)},
      {folder, URLResourceKey::kIsDirectory, URLResourceValue(true)},
      {file, URLResourceKey::kIsRegularFile, URLResourceValue(true)},
      {link, URLResourceKey::kIsRegularFile, URLResourceValue(true)},
      {link, URLResourceKey::kIsSymbolicLink, URLResourceValue(true)},
      {file, URLResourceKey::kIsSymbolicLink, URLResourceValue(false)},
      {file, URLResourceKey::kFileSize, URLResourceValue(std::int64_t(5))},
      {link, URLResourceKey::kFileSize, URLResourceValue(std::int64_t(5))},
      {dangling, URLResourceKey::kIsSymbolicLink, URLResourceValue(true)},
      {dangling, URLResourceKey::kFileSize, std::nullopt},
      {dangling, URLResourceKey::kContentModificationDate, std::nullopt},
      {(dir.path() / "missing").string(), URLResourceKey::kName, std::nullopt},
      {"", URLResourceKey::kIsDirectory, std::nullopt},
  };
  for (const auto& row : rows) EXPECT_EQ(value(row.path, row.key), row.expected) << row.path << " " << int(row.key);

  const auto modified = std::filesystem::file_time_type::clock::to_sys(std::filesystem::last_write_time(file));
  EXPECT_EQ(value(file, URLResourceKey::kContentModificationDate),
            URLResourceValue(std::chrono::time_point_cast<std::chrono::system_clock::duration>(modified)));
  EXPECT_EQ(value(file, URLResourceKey::kVolumeName), URLResourceValue(*Volumes::volumeForPath(file)));
}

TEST(ArrayAdditions, IdenticalMeansTheSameElement) {
  plist::Array array{plist::Value("a"), plist::Value(1)};
  const plist::Value equal("a");
  EXPECT_TRUE(VoZAdditions::containsObjectIdenticalTo(array, &array[1]));
  EXPECT_FALSE(VoZAdditions::containsObjectIdenticalTo(array, &equal));  // equal content, another object
  EXPECT_FALSE(VoZAdditions::containsObjectIdenticalTo(array, nullptr));
  EXPECT_TRUE(VoZAdditions::containsString(array, "a"));
}

TEST(UnlinkableKeyboards, OneKeyboardByModelId) {
  const auto& keyboards = corv::unlinkable_keyboards();
  EXPECT_EQ(keyboards, (std::map<std::uint32_t, bool>{{0x6B353, true}}));
  EXPECT_EQ(&keyboards, &corv::unlinkable_keyboards());
}

}  // namespace
