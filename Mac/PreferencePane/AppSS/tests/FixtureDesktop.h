#pragma once
// A desktop made up in a temporary folder: programs in bin/, desktop entries in the system
// data folders (usr/share, usr/local/share) and the user's (home/.local/share), and a /proc
// of links to the programs of "running" processes. Names and programs are made up.

#include <sys/stat.h>
#include <unistd.h>

#include <QColor>
#include <QImage>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <vector>
#include <string>

#include "Mac/Common/tests/TempDir.h"
#include "Mac/PreferencePane/AppSS/AppSSAgent.h"
#include "Mac/PreferencePane/AppSS/AppSSApplicationDiscovery.h"

namespace prefpane::testing {

class FixtureDesktop {
 public:
  FixtureDesktop() {
    for (const char* folder : {"bin", "usr/share/applications", "usr/local/share/applications",
                               "home/.local/share/applications", "proc"})
      std::filesystem::create_directories(root() / folder);
    QImage icon(48, 48, QImage::Format_ARGB32);
    icon.fill(QColor(200, 40, 40));
    icon.save(QString::fromStdString((root() / "icon.png").string()));
  }

  const std::filesystem::path& root() const { return folder_.path(); }
  std::filesystem::path systemApplications() const { return root() / "usr/share/applications"; }
  std::filesystem::path localApplications() const { return root() / "usr/local/share/applications"; }
  std::filesystem::path userApplications() const { return root() / "home/.local/share/applications"; }

  // An executable program bin/<name>; its path.
  std::string program(const std::string& name) {
    const auto path = root() / "bin" / name;
    std::ofstream(path) << "#!/bin/sh\n";
    ::chmod(path.c_str(), 0755);
    return path.string();
  }
  // A desktop entry <folder>/<id>.desktop starting `exec`.
  std::filesystem::path entry(const std::filesystem::path& folder, const std::string& id, const std::string& name,
                              const std::string& exec, const std::string& extra = {}) {
    std::filesystem::create_directories(folder);
    const auto path = folder / (id + ".desktop");
    std::ofstream(path) << "[Desktop Entry]\nType=Application\nName=" << name << "\nExec=" << exec << " %U\nIcon="
                        << (root() / "icon.png").string() << "\n"
                        << extra;
    return path;
  }
  // A process of this user running `program`.
  void run(int pid, const std::string& program) {
    const auto folder = root() / "proc" / std::to_string(pid);
    std::filesystem::create_directories(folder);
    std::filesystem::create_symlink(program, folder / "exe");
  }

  AppSSDiscoveryEnvironment environment() const {
    AppSSDiscoveryEnvironment environment;
    environment.dataHome = root() / "home/.local/share";
    environment.dataDirectories = {root() / "usr/local/share", root() / "usr/share"};
    environment.procRoot = root() / "proc";
    environment.user = ::getuid();
    environment.searchPath = (root() / "bin").string();
    environment.locale = "C";
    environment.folders.root = root();
    environment.folders.home = root() / "home";
    return environment;
  }

 private:
  corv::testing::TempDir folder_;
};

// The agent as a test sets it up, in process.
class FakeAppSSAgent : public AppSSAgent {
 public:
  std::optional<plist::Dictionary> getDeviceSettings(std::uint32_t, std::uint32_t) override {
    std::lock_guard lock(mutex);
    return settings;
  }
  void setDeviceSettings(std::uint32_t, std::uint32_t, const plist::Dictionary& written) override {
    std::lock_guard lock(mutex);
    writes.push_back(written);
    for (const auto& key : written.keys()) settings.set(key, *written.get(key));
  }
  std::optional<plist::Array> getProfilesList(std::uint32_t, std::uint32_t) override {
    std::lock_guard lock(mutex);
    ++profileReads;
    plist::Array out;
    for (const auto& profile : profiles) out.emplace_back(profile);
    return out;
  }
  bool addProfile(std::uint32_t, std::uint32_t, const std::string& name, const std::string& bundleId,
                  const std::string& path) override {
    std::lock_guard lock(mutex);
    added.push_back(path);
    for (const auto& profile : profiles)
      if (profile.getString("path") == path) return false;
    profiles.push_back(plist::Dictionary{{"name", name}, {"bundleId", bundleId}, {"path", path}, {"iconPath", ""},
                                         {"pluginGUID", "NA"}, {"whitelisted", false}});
    return true;
  }
  bool removeProfile(std::uint32_t, std::uint32_t, const std::string& path) override {
    std::lock_guard lock(mutex);
    removed.push_back(path);
    return std::erase_if(profiles, [&](const plist::Dictionary& p) { return p.getString("path") == path; }) > 0;
  }
  std::optional<plist::Dictionary> getPluginInfoAtIndex(std::int32_t index, std::uint32_t) override {
    std::lock_guard lock(mutex);
    if (index < 0 || static_cast<std::size_t>(index) >= plugins.size()) return std::nullopt;
    return plugins[index];
  }
  std::int32_t isPluginInstalled(const std::string& guid, std::uint32_t, std::uint32_t, bool) override {
    std::lock_guard lock(mutex);
    const auto it = installStates.find(guid);
    return it == installStates.end() ? kPluginNoInformation : it->second;
  }
  bool isDeveloperMode() override {
    std::lock_guard lock(mutex);
    return developerMode;
  }
  std::optional<plist::Dictionary> getPluginInfoForApplicationPath(const std::string& path) override {
    std::lock_guard lock(mutex);
    for (const auto& plugin : plugins)
      if (plugin.getString("path") == path) return plist::Dictionary{{"pluginGUID", plugin.getString("pluginGUID")}};
    return std::nullopt;
  }

  // A plug-in of the device for the application at `path`.
  void addPlugin(const std::string& guid, const std::string& path, const std::string& name,
                 std::int32_t state = kPluginApplicationInstalledWithoutProfile, bool whitelisted = true) {
    plugins.push_back(plist::Dictionary{{"pluginGUID", guid}, {"path", path}, {"name", name}, {"iconPath", ""},
                                        {"whitelisted", whitelisted}, {"publisher", "Maker"}, {"version", "1.0"}});
    installStates[guid] = state;
  }
  void addProfileFor(const std::string& name, const std::string& path) {
    profiles.push_back(plist::Dictionary{{"name", name}, {"bundleId", name}, {"path", path}, {"iconPath", ""},
                                         {"pluginGUID", "NA"}, {"whitelisted", false}});
  }

  std::recursive_mutex mutex;
  plist::Dictionary settings{{"pointerSpeed", 5}};
  std::vector<plist::Dictionary> writes;
  std::vector<plist::Dictionary> profiles;
  std::vector<plist::Dictionary> plugins;
  std::map<std::string, std::int32_t> installStates;
  bool developerMode = false;
  std::vector<std::string> added;
  std::vector<std::string> removed;
  int profileReads = 0;
};

}  // namespace prefpane::testing
