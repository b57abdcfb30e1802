#pragma once
// Where the setup tools act and which package manager they run. The defaults are the
// real system's; tests move them with two environment variables:
//   CORV_SETUP_ROOT              a folder that stands in for "/"
//   CORV_SETUP_PACKAGE_MANAGER   the package manager program (an absolute path) that
//                                stands in for apt-get; its arguments stay as they are
// Under pkexec (PKEXEC_UID set) a program runs as root for another user, who must not
// steer it: any of these variables then makes the program refuse to run.
//
// The calling user is the one pkexec (PKEXEC_UID) or sudo (SUDO_UID) ran the program for,
// else the process's own user; only a package file of theirs is installed.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Mac/SetupCommon/SuiteKey.h"
#include "Platform/plist/Result.h"

namespace setup {

inline constexpr const char* kRootVariable = "CORV_SETUP_ROOT";
inline constexpr const char* kPackageManagerVariable = "CORV_SETUP_PACKAGE_MANAGER";
inline constexpr const char* kPkexecUidVariable = "PKEXEC_UID";
inline constexpr const char* kSudoUidVariable = "SUDO_UID";

// The control name of the suite's package; a package with any other is refused.
inline constexpr const char* kSuitePackageName = "corvmgr";

struct SetupEnvironment {
  std::filesystem::path root = "/";
  // Installs the package file given after these words.
  std::vector<std::string> installCommand = {"/usr/bin/apt-get", "install", "--yes"};
  // Removes the package named after these words.
  std::vector<std::string> removeCommand = {"/usr/bin/apt-get", "remove", "--yes"};
  // Reads a field of a package file: these words, then the file and the field name.
  std::vector<std::string> fieldCommand = {"/usr/bin/dpkg-deb", "--field"};
  uid_t callingUser = 0;

  // The key that vouches for the suite's package, as PEM text: the one the tools carry
  // (SuiteKey.h), never one found below the root or beside the package.
  std::string suiteKey = builtInSuiteKey();

  using Lookup = std::function<const char*(const char* name)>;
  // The environment of the process (or of `lookup`); an error under pkexec with an override.
  static plist::Result<SetupEnvironment> fromEnvironment(const Lookup& lookup = nullptr);
};

}  // namespace setup
