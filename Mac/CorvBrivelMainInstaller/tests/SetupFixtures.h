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
#include "Mac/CorvBrivelMainInstaller/PackageManager.h"
#include "Mac/CorvBrivelMainInstaller/SetupEnvironment.h"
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

// The suite's key as the setup tools under `root` look for it.
inline fs::path publicKeyUnder(const fs::path& root) {
  SetupEnvironment environment;
  environment.root = root;
  return environment.publicKey();
}

// A package as makePackage makes it, signed with `key` (its companion beside it), and the
// key's public half where the setup tools under `root` look for the suite's key.
inline void makeSignedPackage(const fs::path& file, const std::string& controlName, const corv::testing::SigningKey& key,
                              const fs::path& root) {
  makePackage(file, controlName);
  writeText(file.string() + kSignatureSuffix, key.sign(readText(file)));
  fs::create_directories(publicKeyUnder(root).parent_path());
  key.writePublicKey(publicKeyUnder(root));
}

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
