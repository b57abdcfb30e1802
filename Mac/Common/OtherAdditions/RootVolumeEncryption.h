#pragma once
// Whether the root file system lies on an encrypted block device: a dm-crypt mapping
// ("CRYPT-" device-mapper uuid), directly or below other stacked devices (LVM, RAID) that
// the kernel lists as the mapping's slaves. Read from /proc/self/mountinfo and /sys; no
// command runs. For rootIsEncrypted anything unreadable counts as not encrypted; status()
// tells that case apart.

#include <filesystem>
#include <string>

class RootVolumeEncryption {
 public:
  // `systemRoot` prefixes /proc, /sys and /dev (a folder of fixtures in tests).
  explicit RootVolumeEncryption(std::filesystem::path systemRoot = "/");

  bool rootIsEncrypted() const;

  enum class Status { Encrypted, NotEncrypted, Unknown };
  // Unknown when the mount table cannot be read or names no block device for the root.
  Status status() const;

 private:
  // The sysfs folder of the block device holding the root file system, empty when unknown.
  std::filesystem::path rootBlockDevice() const;
  bool isEncrypted(const std::filesystem::path& blockDevice, int depth) const;

  std::filesystem::path root_;
};
