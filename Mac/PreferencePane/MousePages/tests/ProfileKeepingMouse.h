#pragma once
// A listed mouse that keeps application profiles as the agent's device does: a list of
// profiles in the order they were added, and settings per application path (the empty
// path is all applications), each write merged into the path's settings.

#include <map>

#include "Mac/Daemon/app/tests/FakeDeviceObject.h"

namespace prefpane::mousepages::testing {

struct ProfileKeepingMouse : agent::testing::FakeDeviceObject {
  ProfileKeepingMouse& operator=(const agent::testing::FakeDeviceObject& listed) {
    agent::testing::FakeDeviceObject::operator=(listed);
    mergesWrites = true;
    return *this;
  }

  plist::Array profilesList() const override { return profiles; }
  bool addProfileWithNameWithBundleIdWithAppPath(const std::string& profileName, const std::string& bundleId,
                                                 const std::string& appPath) override {
    profiles.push_back(plist::Value::dict({{"name", profileName}, {"bundleId", bundleId}, {"path", appPath}}));
    byPath[appPath];
    return true;
  }
  plist::Dictionary getDeviceSettingsForAppPathForSettingsGroup(const std::string& appPath,
                                                                const std::string& group) override {
    if (appPath.empty()) return FakeDeviceObject::getDeviceSettingsForAppPathForSettingsGroup(appPath, group);
    const auto it = byPath.find(appPath);
    return it == byPath.end() ? plist::Dictionary{} : it->second;
  }
  void updateDeviceSettingsForAppPathForSettingsGroup(const plist::Dictionary& written, const std::string& appPath,
                                                      const std::string& group) override {
    if (appPath.empty()) {
      FakeDeviceObject::updateDeviceSettingsForAppPathForSettingsGroup(written, appPath, group);
      return;
    }
    plist::Dictionary& kept = byPath[appPath];
    for (const auto& key : written.keys()) kept.set(key, *written.get(key));
  }

  plist::Array profiles;
  std::map<std::string, plist::Dictionary> byPath;
};

}  // namespace prefpane::mousepages::testing
