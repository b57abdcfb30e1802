#pragma once
// The settings the framework's tests run with: a made-up suite and application under a
// temporary root, and the stand-in client.

#include <filesystem>
#include <string>

#include "CORVAnalytics/CORVAnalyticsSettings.h"

namespace corv::testing {

inline CORVAnalyticsSettings testSettings(const std::filesystem::path& root, const std::string& applicationId,
                                          const std::filesystem::path& client) {
  CORVAnalyticsSettings s;
  s.groupId = "com.example.suite";
  s.applicationId = applicationId;
  s.applicationName = "Corv Probe";
  s.version = "10.2.35";
  s.configHome = root / "config";
  s.dataHome = root / "data";
  s.masterOptInFolder = root / "etc";
  s.ulsclientPath = client;
  return s;
}

}  // namespace corv::testing
