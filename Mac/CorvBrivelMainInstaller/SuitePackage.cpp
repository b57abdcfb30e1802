#include "Mac/CorvBrivelMainInstaller/SuitePackage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Platform/security/SignatureCheck.h"
#include "Mac/CorvBrivelMainInstaller/CommandOutput.h"
#include "Platform/hid/UniqueFd.h"

namespace setup {
namespace fs = std::filesystem;

bool hasPackageSuffix(const fs::path& package) {
  const std::string name = package.filename().string();
  return name.size() > 4 && name.ends_with(".deb");
}

namespace {

// A signature is a few hundred bytes of Base64; anything much larger is not one.
constexpr off_t kMaxSignatureSize = 64 * 1024;

using Fd = hid::UniqueFd;

// `path` opened for reading without following a link in its last place; must be a
// regular file.
plist::Result<int> openRegularFile(const fs::path& path, struct stat& st) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ELOOP) return plist::Error{"refusing " + path.string() + ": it is a symbolic link"};
    return plist::Error{"cannot open " + path.string() + ": " + std::strerror(errno)};
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return plist::Error{"refusing " + path.string() + ": not a regular file"};
  }
  return fd;
}

bool copyAll(int in, int out) {
  char buffer[1 << 16];
  while (true) {
    ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      done += w;
    }
  }
}

// The package's bytes, read from an already opened file, into `to` (a new file, 0600).
plist::Result<void> copyOpenedFile(int in, const fs::path& from, const fs::path& to) {
  Fd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (out.get() < 0) return plist::Error{"cannot create " + to.string() + ": " + std::strerror(errno)};
  if (!copyAll(in, out.get()) || ::fchmod(out.get(), 0600) != 0 || ::fsync(out.get()) != 0) {
    return plist::Error{"cannot copy " + from.string() + ": " + std::strerror(errno)};
  }
  return {};
}

plist::Result<std::string> readSignature(const fs::path& path) {
  struct stat st {};
  auto opened = openRegularFile(path, st);
  if (!opened) return plist::Error{opened.error()};
  Fd fd(*opened);
  if (st.st_size > kMaxSignatureSize) return plist::Error{"refusing " + path.string() + ": too large for a signature"};
  std::string text(static_cast<size_t>(st.st_size), '\0');
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::read(fd.get(), text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  text.resize(done);
  return text;
}

// Whether the copy's bytes verify with the signature and the key (PEM text).
bool verifiesWith(const fs::path& copy, const std::string& signature, const std::string& suiteKey) {
  Fd fd(::open(copy.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  return fd.get() >= 0 && signature_check::verifyDescriptorWithKeyText(fd.get(), signature, suiteKey);
}

}  // namespace

plist::Result<std::shared_ptr<StagedPackage>> StagedPackage::stage(const fs::path& package,
                                                                   const SetupEnvironment& environment) {
  if (package.empty() || !hasPackageSuffix(package)) {
    return plist::Error{"not a package file: \"" + package.string() + "\""};
  }
  struct stat st {};
  auto opened = openRegularFile(package, st);
  if (!opened) return plist::Error{opened.error()};
  Fd in(*opened);
  // The calling user's own file, or one of root's that no other user can write (a handout
  // an administrator unpacked as root, run through sudo).
  const bool rootsAlone = st.st_uid == 0 && !(st.st_mode & (S_IWGRP | S_IWOTH));
  if (st.st_uid != environment.callingUser && !rootsAlone) {
    if (st.st_uid == 0) return plist::Error{"refusing " + package.string() + ": it is root's but others may write it"};
    return plist::Error{"refusing " + package.string() + ": it belongs to user " + std::to_string(st.st_uid) +
                        ", not to the calling user " + std::to_string(environment.callingUser) + " or to root"};
  }
  // Without a key of its own the tool cannot tell the maker's package from another.
  if (environment.suiteKey.empty()) {
    return plist::Error{"refusing " + package.string() +
                        ": the suite's key is missing (this installer was built without one), so no signature can be checked"};
  }
  if (!signature_check::isPublicKeyText(environment.suiteKey)) {
    return plist::Error{"refusing " + package.string() + ": the suite's key this installer carries is unreadable"};
  }
  const fs::path signaturePath = package.string() + kSignatureSuffix;
  auto signature = readSignature(signaturePath);
  if (!signature) return plist::Error{"refusing " + package.string() + ": no signature (" + signature.error() + ")"};

  // Below the system's /var/tmp, not below a caller's TMPDIR; mkdtemp makes it 0700 and
  // ours, so nobody else may enter it or swap what is in it.
  const fs::path base = environment.root / "var/tmp";
  std::error_code ec;
  fs::create_directories(base, ec);
  std::string pattern = (base / "corvane-setup-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return plist::Error{std::string("cannot make a private folder: ") + std::strerror(errno)};
  std::shared_ptr<StagedPackage> staged(new StagedPackage(pattern, fs::path(pattern) / kSuitePackageFileName));
  if (auto copied = copyOpenedFile(in.get(), package, staged->path()); !copied) return plist::Error{copied.error()};

  if (!verifiesWith(staged->path(), *signature, environment.suiteKey)) {
    return plist::Error{"refusing " + package.string() + ": its signature " + signaturePath.string() +
                        " does not verify with the suite's key"};
  }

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
  fs::remove_all(folder_, ec);
}

}  // namespace setup
