#pragma once
// The suite's package file, checked before root installs it: a regular file whose name
// ends in ".deb" (letter case counts) and whose control name is the suite's. The check is
// made on a private copy (in a new root-owned folder below /var/tmp), and the copy is what gets
// installed, so the file cannot be swapped between the check and the installation.

#include <filesystem>
#include <memory>

#include "Mac/CorvBrivel Main Installer/SetupEnvironment.h"
#include "Platform/plist/Result.h"

namespace setup {

inline constexpr const char* kSuitePackageFileName = "CorvMgr.deb";

class StagedPackage {
 public:
  // The checked copy of `package`, or why it was refused.
  static plist::Result<std::shared_ptr<StagedPackage>> stage(const std::filesystem::path& package,
                                                             const SetupEnvironment& environment);
  ~StagedPackage();  // removes the copy and its folder
  StagedPackage(const StagedPackage&) = delete;
  StagedPackage& operator=(const StagedPackage&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  StagedPackage(std::filesystem::path folder, std::filesystem::path path)
      : folder_(std::move(folder)), path_(std::move(path)) {}
  std::filesystem::path folder_;
  std::filesystem::path path_;
};

// Whether the path names a package file by its suffix (".deb", case-sensitive).
bool hasPackageSuffix(const std::filesystem::path& package);

}  // namespace setup
