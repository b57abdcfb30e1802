#pragma once
// The suite's package file, checked before root installs it. The file is opened without
// following a link and must be a regular file whose name ends in ".deb" (letter case
// counts), of the calling user or of root with no other user allowed to write it. It is copied into a new folder that only root may enter
// (0700, below /var/tmp), and the copy is what gets checked and installed, so the file
// cannot be swapped between the check and the installation. The copy must carry the
// maker's signature: its ".sigx" companion beside the package verifies with the suite's
// public key that the setup tools carry (SuiteKey.h; a tool built without one says the key
// is missing and installs nothing). Last, its control name must be the suite's.

#include <filesystem>
#include <memory>

#include "Mac/SetupCommon/SetupEnvironment.h"
#include "Platform/plist/Result.h"

namespace setup {

inline constexpr const char* kSuitePackageFileName = "CorvMgr.deb";
// Appended to the package's path: its detached signature.
inline constexpr const char* kSignatureSuffix = ".sigx";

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
