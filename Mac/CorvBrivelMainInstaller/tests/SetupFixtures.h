#pragma once
// Fixtures of the setup tools' tests: a throwaway root folder, package files made with
// dpkg-deb, and a package manager that records what it was asked.

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Mac/CorvBrivelMainInstaller/CommandOutput.h"
#include "Mac/SetupCommon/PackageManager.h"
#include "Mac/SetupCommon/SetupEnvironment.h"
#include "Mac/CorvBrivelMainInstaller/SuitePackage.h"
#include "Platform/runloop/RunLoop.h"
#include "testing/SigningKey.h"

namespace setup::testing {

namespace fs = std::filesystem;

class TempRoot {
 public:
  TempRoot() {
    std::string pattern = (fs::temp_directory_path() / "corv-setup-root-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempRoot() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  fs::path operator/(const fs::path& relative) const { return path_ / relative; }

 private:
  fs::path path_;
};

inline std::string readText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void writeText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

inline unsigned modeOf(const fs::path& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st.st_mode & 07777;
}

// A minimal package with that control name, written to `file`.
inline void makePackage(const fs::path& file, const std::string& controlName) {
  TempRoot tree;
  writeText(tree / "DEBIAN/control", "Package: " + controlName +
                                         "\nVersion: 1.0\nArchitecture: all\nMaintainer: Test <test@example.invalid>\n"
                                         "Description: test package\n");
  writeText(tree / "usr/share/doc" / controlName / "README", "made-up\n");
  fs::create_directories(file.parent_path());
  CommandOutput built = runAndRead({"/usr/bin/dpkg-deb", "--root-owner-group", "--build", tree.path().string(), file.string()});
  if (built.status != 0) throw std::runtime_error("dpkg-deb --build failed for " + file.string());
}

// A package as makePackage makes it, signed with `key` (its companion beside it). Nothing
// of the key is written anywhere: the setup tools check with the key they carry.
inline void makeSignedPackage(const fs::path& file, const std::string& controlName, const corv::testing::SigningKey& key) {
  makePackage(file, controlName);
  writeText(file.string() + kSignatureSuffix, key.sign(readText(file)));
}

#ifdef CORV_UPDATER_PRIVATE_KEY
// The key pair the build made for its tests (beside the updater's public key the setup
// tools carry built in); none when the build names the maker's key, whose private half
// is not there to sign with.
inline std::unique_ptr<corv::testing::SigningKey> buildSigningKey() {
  return corv::testing::SigningKey::fromPrivateKeyFile(CORV_UPDATER_PRIVATE_KEY);
}
inline constexpr const char* kNoBuildSigningKey =
    "the build names the maker's key: no private half signs the packages the built-in key checks";
#endif

// Records each argument vector; finishes with the chosen status on the loop.
class RecordingPackageManager final : public PackageManager {
 public:
  explicit RecordingPackageManager(runloop::RunLoop& loop) : loop_(loop) {}
  bool start(const std::vector<std::string>& argv, Completion completion) override {
    calls.push_back(argv);
    if (!argv.empty()) {
      packageMode = modeOf(argv.back());
      packageFolderMode = modeOf(fs::path(argv.back()).parent_path());
    }
    if (!startable) return false;
    loop_.perform([completion, status = status] { completion(status); });
    return true;
  }

  std::vector<std::vector<std::string>> calls;
  // The modes of the file named last and of its folder while the package manager runs.
  unsigned packageMode = 0, packageFolderMode = 0;
  int status = 0;
  bool startable = true;

 private:
  runloop::RunLoop& loop_;
};

}  // namespace setup::testing
