#include "testing/netns/OwnRoot.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "testing/netns/OwnNamespaces.h"

namespace corv::testing {
namespace {

// Where the new root is put together: a folder every system has, which the new root
// replaces with an empty one of its own (so nothing below it is bound into the root).
constexpr const char* kAssembly = "/mnt";

bool failed(std::string& whyNot, const std::string& what, int error) {
  whyNot = what + ": " + std::strerror(error);
  return false;
}

// "<id of the namespace> <id outside> 1": the user's id standing for root's.
std::string rootMapLine(unsigned outside) { return "0 " + std::to_string(outside) + " 1"; }

// The entry of "/" named `name`, as an entry of the new root.
bool placeEntry(const std::string& name, std::string& whyNot) {
  const std::string from = "/" + name;
  const std::string to = std::string(kAssembly) + "/" + name;
  struct stat status {};
  if (::lstat(from.c_str(), &status) != 0) return failed(whyNot, "lstat " + from, errno);
  if (S_ISLNK(status.st_mode)) {
    char target[PATH_MAX];
    const ssize_t length = ::readlink(from.c_str(), target, sizeof target - 1);
    if (length < 0) return failed(whyNot, "readlink " + from, errno);
    target[length] = '\0';
    if (::symlink(target, to.c_str()) != 0) return failed(whyNot, "symlink " + to, errno);
    return true;
  }
  if (S_ISDIR(status.st_mode)) {
    if (::mkdir(to.c_str(), 0755) != 0) return failed(whyNot, "mkdir " + to, errno);
  } else if (S_ISREG(status.st_mode)) {
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return failed(whyNot, "create " + to, errno);
    ::close(fd);
  } else {
    return true;  // no socket or device stands in "/" that a test needs
  }
  // With what is mounted below it: the kernel binds a folder the user's namespace did not
  // mount only together with its mounts.
  if (::mount(from.c_str(), to.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0)
    return failed(whyNot, "bind " + from, errno);
  return true;
}

}  // namespace

bool EnterOwnRoot(std::string& whyNot) {
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  char workingFolder[PATH_MAX];
  if (!::getcwd(workingFolder, sizeof workingFolder)) return failed(whyNot, "getcwd", errno);
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return failed(whyNot, "unshare (a user namespace)", errno);
  if (int error = WriteWholeFile("/proc/self/uid_map", rootMapLine(uid).c_str()))
    return failed(whyNot, "uid_map", error);
  if (int error = WriteWholeFile("/proc/self/setgroups", "deny")) return failed(whyNot, "setgroups", error);
  if (int error = WriteWholeFile("/proc/self/gid_map", rootMapLine(gid).c_str()))
    return failed(whyNot, "gid_map", error);
  // Nothing mounted from here on is seen outside.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return failed(whyNot, "making the mounts private", errno);
  if (::mount("corv-own-root", kAssembly, "tmpfs", 0, "mode=0755") != 0)
    return failed(whyNot, std::string("tmpfs on ") + kAssembly, errno);
  DIR* root = ::opendir("/");
  if (!root) return failed(whyNot, "opendir /", errno);
  bool placed = true;
  for (const dirent* entry = ::readdir(root); placed && entry; entry = ::readdir(root)) {
    const std::string name = entry->d_name;
    if (name == "." || name == ".." || "/" + name == kAssembly) continue;
    placed = placeEntry(name, whyNot);
  }
  ::closedir(root);
  if (!placed) return false;
  if (::mkdir((std::string(kAssembly) + kAssembly).c_str(), 0755) != 0)
    return failed(whyNot, std::string("mkdir ") + kAssembly, errno);
  // The namespace's root itself (a chroot would not hold for processes that join the
  // namespace, as a rig's members do), the old one let go.
  const std::string oldRoot = std::string(kAssembly) + "/.old-root";
  if (::mkdir(oldRoot.c_str(), 0700) != 0) return failed(whyNot, "mkdir " + oldRoot, errno);
  if (::syscall(SYS_pivot_root, kAssembly, oldRoot.c_str()) != 0) return failed(whyNot, "pivot_root", errno);
  if (::chdir("/") != 0) return failed(whyNot, "chdir /", errno);
  if (::umount2("/.old-root", MNT_DETACH) != 0) return failed(whyNot, "letting the old root go", errno);
  ::rmdir("/.old-root");
  if (::chdir(workingFolder) != 0) return failed(whyNot, std::string("chdir ") + workingFolder, errno);
  return true;
}

}  // namespace corv::testing
