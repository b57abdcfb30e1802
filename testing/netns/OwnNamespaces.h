#pragma once
// Namespaces (network, mount, host name) of a test's own for any user. Root, or a process
// with CAP_SYS_ADMIN, makes them as they are; a user without it makes them inside a user
// namespace of its own, in which the user's ids stand for themselves (the test still runs
// as its own user) and it holds every capability over what it made. A machine that refuses
// both gives its reason.
//
// Only for a single-threaded process (a child between fork and exec, or a helper forked for
// it): the kernel lets no other make a user namespace or join one. Everything here is a
// plain system call, so it is safe in a child of a multithreaded test.

#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace corv::testing {

// Writes `text` whole to the file; 0 or the errno.
inline int WriteWholeFile(const char* path, const char* text) {
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  const size_t length = std::strlen(text);
  const ssize_t written = ::write(fd, text, length);
  const int error = written == static_cast<ssize_t>(length) ? 0 : (written < 0 ? errno : EIO);
  ::close(fd);
  return error;
}

// "<id> <id> 1": the id standing for itself.
inline void OwnIdMapLine(unsigned id, char (&line)[48]) {
  char digits[16];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + id % 10);
    id /= 10;
  } while (id != 0);
  int at = 0;
  for (int copy = 0; copy < 2; ++copy) {
    for (int i = count - 1; i >= 0; --i) line[at++] = digits[i];
    line[at++] = ' ';
  }
  line[at++] = '1';
  line[at] = '\0';
}

// unshare(2) of `flags`; where this user may not (EPERM), the same inside a new user
// namespace that maps the user's own ids. 0, or the errno of the refusal.
inline int UnshareForThisUser(int flags) {
  if (::unshare(flags) == 0) return 0;
  if (errno != EPERM) return errno;
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  if (::unshare(CLONE_NEWUSER | flags) != 0) return errno;
  char line[48];
  OwnIdMapLine(uid, line);
  if (int error = WriteWholeFile("/proc/self/uid_map", line)) return error;
  if (int error = WriteWholeFile("/proc/self/setgroups", "deny")) return error;
  OwnIdMapLine(gid, line);
  return WriteWholeFile("/proc/self/gid_map", line);
}

// Joins the user namespace of `holder` (a process of this user that made one); 0 or errno.
inline int JoinUserNamespaceOf(pid_t holder) {
  char path[64];
  char digits[16];
  int count = 0;
  for (unsigned value = static_cast<unsigned>(holder); count == 0 || value != 0; value /= 10)
    digits[count++] = static_cast<char>('0' + value % 10);
  int at = 0;
  for (const char* prefix = "/proc/"; *prefix; ++prefix) path[at++] = *prefix;
  while (count > 0) path[at++] = digits[--count];
  for (const char* suffix = "/ns/user"; *suffix; ++suffix) path[at++] = *suffix;
  path[at] = '\0';
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int error = ::setns(fd, CLONE_NEWUSER) == 0 ? 0 : errno;
  ::close(fd);
  return error;
}

// Keeps network administration (CAP_NET_ADMIN) across exec, for the system's ip tool run
// by a user in a namespace of its own: a user's programs lose their capabilities at exec
// unless they are ambient ones. 0 or the errno.
inline int KeepNetworkAdministrationAcrossExec() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
  if (::syscall(SYS_capget, &header, data) != 0) return errno;
  data[CAP_TO_INDEX(CAP_NET_ADMIN)].inheritable |= CAP_TO_MASK(CAP_NET_ADMIN);
  if (::syscall(SYS_capset, &header, data) != 0) return errno;
  if (::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_RAISE, CAP_NET_ADMIN, 0, 0) != 0) return errno;
  return 0;
}

}  // namespace corv::testing
