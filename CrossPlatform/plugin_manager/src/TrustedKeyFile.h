#pragma once
// The public key packages are checked against, used only where no one but its owner could
// have put it: the file and every folder above it must be the trusted owner's (root's),
// no links, and writable by no one else. A key that fails this is not used at all, so no
// package is white-listed; that is logged once.

#include <sys/types.h>

#include <atomic>
#include <string>

class TrustedKeyFile {
 public:
  explicit TrustedKeyFile(std::string path, uid_t trustedOwner = 0);

  const std::string& Path() const { return path_; }
  // Looks at the file system on every call, so a key installed later is taken.
  bool Usable() const;

 private:
  std::string path_;
  uid_t trustedOwner_;
  mutable std::atomic<bool> refusalLogged_{false};
};
