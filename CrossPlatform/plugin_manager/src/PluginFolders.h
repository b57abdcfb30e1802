#pragma once
// Where plug-in packages are installed: the plug-ins folder the suite's package installs,
// root's, which also holds the key packages are signed with ("public.pem"), and the SDK
// folder in the user's data folder, for packages being developed. Settings, so tests can
// point them elsewhere; a key is never read from the SDK folder.

#include <string>

#include "Platform/security/SignatureCheck.h"

struct PluginFolders {
  static constexpr const char* kInstalledPluginsFolder = "/usr/share/corvane/Plugins";
  static constexpr const char* kPublicKeyName = "public.pem";

  std::string plugins = kInstalledPluginsFolder;
  std::string sdk = DefaultSDKFolder();
  // Who the key file and its folders must belong to, up to which folder (root's, up to
  // "/"; tests hand in their own user and a private folder of theirs).
  signature_check::KeyTrust keyTrust;

  std::string PublicKeyPath() const { return plugins + "/" + kPublicKeyName; }
  // $XDG_DATA_HOME/corvane/Plugins, or under $HOME/.local/share where that is not set.
  static std::string DefaultSDKFolder();
};
