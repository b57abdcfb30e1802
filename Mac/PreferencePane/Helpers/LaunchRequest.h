#pragma once
// What the window's launch arguments ask for. Only the first argument after the program
// path is looked at: "--pluginInstall" (the plug-in onboarding), "--loginView" (the
// sign-in sheet) or "--openForModelId" followed by a decimal product id (read as a "%u"
// scan reads it: a leading number, unreadable text 0; 0 asks for nothing).

#include <cstdint>
#include <string>
#include <vector>

namespace prefpane {

struct LaunchRequest {
  bool pluginOnboarding = false;
  bool forcedSSOLogin = false;
  std::uint32_t openForModelId = 0;

  static LaunchRequest fromArguments(const std::vector<std::string>& arguments);
  bool operator==(const LaunchRequest&) const = default;
};

}  // namespace prefpane
