#pragma once
// Whether a package's manifests are exactly those signed with the suite's key: a version 1
// package by "defaults.json.sig" over "defaults.json", a version 2 package by "manifest.sig"
// over the "*.json" files of its "Manifest" folder. A package whose folder, "Manifest",
// signed files or signature files are symbolic links fails, as does every package while
// the key file is not trusted. Nothing is raised: every failure gives false, logged.
//
// What is checked is the package object's reading, not whatever the folder holds by the
// time of the check: the bytes each signed file held as the check read them must be those
// the object parsed (a version 2 object reads only files its signature covers), so a
// package rewritten between the object's reading and the check fails.

#include "CrossPlatform/plugin_manager/src/IPlugin.h"
#include "CrossPlatform/plugin_manager/src/PluginFolders.h"
#include "CrossPlatform/plugin_manager/src/TrustedKeyFile.h"

class SignedPackageCheck {
 public:
  explicit SignedPackageCheck(const PluginFolders& folders);

  bool VerifySignedPlugin(const IPlugin::Ptr& plugin) const;

 private:
  bool VerifyVersion1(const IPlugin& plugin) const;
  bool VerifyVersion2(const IPlugin& plugin) const;

  TrustedKeyFile key_;
};
