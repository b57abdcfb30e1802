#pragma once
// The test's stand-in for the installed plug-ins' tree: a folder of its own made with
// mkdtemp under TMPDIR (0700, the test's user's), removed with everything in it at the
// end. A key below it is trusted up to it and no further: the folders above (a /tmp that
// everyone may write, a home below root's /home) are not the test's to vouch for, and the
// product's check of them stays as it is for the installed tree.

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "Platform/security/SignatureCheck.h"

namespace plugin_test {

class TrustedKeyFolder {
 public:
  TrustedKeyFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "corv-trusted-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return;
    std::error_code error;
    // Canonical, so that no link (a TMPDIR that is one) stands between a key and the root.
    path_ = std::filesystem::canonical(pattern, error).string();
    if (error) path_ = pattern;
  }
  ~TrustedKeyFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TrustedKeyFolder(const TrustedKeyFolder&) = delete;
  TrustedKeyFolder& operator=(const TrustedKeyFolder&) = delete;

  // Empty when no folder could be made.
  const std::string& path() const { return path_; }
  // The test's user, up to this folder.
  signature_check::KeyTrust keyTrust() const { return {::geteuid(), path_}; }

 private:
  std::string path_;
};

}  // namespace plugin_test
