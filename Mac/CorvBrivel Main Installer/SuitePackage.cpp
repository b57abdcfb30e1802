/*
 * Turns a package path into a checked copy in a folder made for it. stage() tests the file's name,
 * makes the folder, copies the file and then asks the environment's field command for the copy's
 * control name. The result owns the folder, so whoever installs from path() must hold it until the
 * installation has ended.
 */
#include "Mac/CorvBrivel Main Installer/SuitePackage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Mac/CorvBrivel Main Installer/CommandOutput.h"

namespace setup {
namespace fs = std::filesystem;

bool hasPackageSuffix(const fs::path& package) {
  const std::string name = package.filename().string();
  // The length test refuses a bare ".deb": "a.deb" passes, ".deb" and "a.DEB" do not.
  return name.size() > 4 && name.ends_with(".deb");
}

namespace {

plist::Result<void> copyFile(const fs::path& from, const fs::path& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return plist::Error{"cannot open " + from.string() + ": " + std::strerror(errno)};
  // Asked of the open descriptor, not of the path, so the file tested is the one read below.
  struct stat st {};
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return plist::Error{from.string() + " is not a regular file"};
  }
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (out < 0) {
    ::close(in);
    return plist::Error{"cannot create " + to.string() + ": " + std::strerror(errno)};
  }
  char buffer[1 << 16];
  bool ok = true;
  while (ok) {
    ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    // A write may take only a part: with 65536 bytes read and 40000 written, the next pass writes
    // 25536 from offset 40000.
    for (ssize_t done = 0; done < n && ok;) {
      ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      ok = w > 0;
      done += w > 0 ? w : 0;
    }
  }
  // The umask may have narrowed the mode given to open(); fchmod() sets it exactly.
  ok = ok && ::fchmod(out, 0644) == 0 && ::fsync(out) == 0;
  ::close(in);
  ::close(out);
  if (!ok) return plist::Error{"cannot copy " + from.string()};
  return {};
}

}  // namespace

plist::Result<std::shared_ptr<StagedPackage>> StagedPackage::stage(const fs::path& package,
                                                                   const SetupEnvironment& environment) {
  if (package.empty() || !hasPackageSuffix(package)) {
    return plist::Error{"not a package file: \"" + package.string() + "\""};
  }
  // Below the system's /var/tmp (sticky: nobody else may move our folder), not below a
  // caller's TMPDIR.
  const fs::path base = environment.root / "var/tmp";
  std::error_code ec;
  fs::create_directories(base, ec);
  std::string pattern = (base / "corvane-setup-XXXXXX").string();
  // mkdtemp() replaces the X's in place, so `pattern` is the new folder's path from here on.
  if (!::mkdtemp(pattern.data())) return plist::Error{std::string("cannot make a private folder: ") + std::strerror(errno)};
  // Readable by the package manager's download user, writable by nobody else.
  ::chmod(pattern.c_str(), 0755);
  // Made before the copying, so that each failure below removes the folder and a partial copy on
  // return.
  std::shared_ptr<StagedPackage> staged(new StagedPackage(pattern, fs::path(pattern) / kSuitePackageFileName));
  if (auto copied = copyFile(package, staged->path()); !copied) return plist::Error{copied.error()};

  std::vector<std::string> argv = environment.fieldCommand;
  argv.push_back(staged->path().string());
  argv.push_back("Package");
  CommandOutput field = runAndRead(argv);
  std::string name = field.output;
  while (!name.empty() && (name.back() == '\n' || name.back() == ' ')) name.pop_back();
  if (field.status != 0) return plist::Error{package.string() + " is not a readable package"};
  if (name != kSuitePackageName) {
    return plist::Error{"refusing " + package.string() + ": its package is \"" + name + "\", not \"" +
                        kSuitePackageName + "\""};
  }
  return staged;
}

StagedPackage::~StagedPackage() {
  std::error_code ec;
  // With `ec` a failed removal is dropped instead of thrown out of the destructor.
  fs::remove_all(folder_, ec);
}

}  // namespace setup
