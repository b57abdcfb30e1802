#pragma once
// The public key packages are checked against, used only where no one but its owner could
// have put it: the file and every folder above it (up to the trust root, "/" unless a test
// names its own folder) must be the trusted owner's (root's), no links, and writable by no
// one else. A key that fails this is not used at all, so no
// package is white-listed; that is logged once.

#include <atomic>
#include <string>

#include "Platform/security/SignatureCheck.h"

class TrustedKeyFile {
 public:
  explicit TrustedKeyFile(std::string path, signature_check::KeyTrust trust = {});

  const std::string& Path() const { return path_; }
  // Looks at the file system on every call, so a key installed later is taken.
  bool Usable() const;

 private:
  std::string path_;
  signature_check::KeyTrust trust_;
  mutable std::atomic<bool> refusalLogged_{false};
};
