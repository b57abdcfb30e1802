#pragma once
// Whether the root file system lies on an encrypted block device: a dm-crypt mapping
// ("CRYPT-" device-mapper uuid), directly or below other stacked devices (LVM, RAID) that
// the kernel lists as the mapping's slaves. Read from /proc/self/mountinfo and /sys; no
// command runs. Anything unreadable counts as not encrypted.

#include <filesystem>
#include <string>

class RootVolumeEncryption {
 public:
  // `systemRoot` prefixes /proc, /sys and /dev (a folder of fixtures in tests).
  explicit RootVolumeEncryption(std::filesystem::path systemRoot = "/");

  bool rootIsEncrypted() const;

 private:
  // The sysfs folder of the block device holding the root file system, empty when unknown.
  std::filesystem::path rootBlockDevice() const;
  bool isEncrypted(const std::filesystem::path& blockDevice, int depth) const;

  std::filesystem::path root_;
};
