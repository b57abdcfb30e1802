#pragma once
// Built-in lists behind application profiles of plug-in-served and native-plug-in
// applications: the plug-ins whose profiles of several versions get names apart, the
// plug-ins whose profile carried to a new version asks for the plug-in's installation,
// the applications whose profiles register a native plug-in, and the models with plug-in
// support.

#include <cstdint>
#include <string>
#include <vector>

namespace plugin_profile_lists {

const std::vector<std::string>& pluginWhiteList();
bool requestsInstallationAfterUpgrade(const std::string& guid);

// The plug-in inside the agent that serves an application (none: known, not served).
enum class NativePluginKind { kNone, kBrowser, kInjection, kLightroom };
struct NativePluginApplication {
  std::string name;          // a desktop file name, or a desktop file id
  bool isDesktopFileName;    // true: a desktop file name ("firefox.desktop"); false: an id without ".desktop"
  NativePluginKind kind = NativePluginKind::kNone;
  const char* guid = "";     // the native plug-in's GUID (dashed lower-case text)
};
const std::vector<NativePluginApplication>& nativePluginApplications();

bool modelHasPluginSupport(std::uint32_t modelId);

// Browsers, by their bundle identifiers (window classes), which are their desktop file ids
// too; compared without regard to case. The one table of browsers: the native plug-in
// list has a row for each.
enum class Browser { kChrome, kSafari, kFirefox };
struct BrowserIdentifier {
  const char* identifier;
  Browser browser;
};
const std::vector<BrowserIdentifier>& browserIdentifiers();
// The GUID of the browser plug-in inside the agent that serves a browser.
const char* browserPluginGUID(Browser browser);
bool isBrowserIdentifier(const std::string& identifier);

// Whether the running system is the release that relocated system applications.
bool systemRelocatedApplications();

}  // namespace plugin_profile_lists
