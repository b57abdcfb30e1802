/*
 * Builds a closed surrounding for a QBSSOImportFilter and the small dictionaries to feed it.
 * ImportFilterRig wires its own loop, notification centre and installer into `services`, and hands
 * its device to each filter it makes. A test changes `services` or the device first, then calls
 * filter, and afterwards feeds installer results through answer or moves the loop's clock by hand.
 * The installer only records what it is asked, so a run that waits for plug-ins stays open until
 * the test does one or the other.
 */
#pragma once
// The restore import filter over fakes: a Desktop Entry tree of made-up applications, a
// device object, a scripted plug-in installer answering through an in-process notification
// centre, and a manual loop on a fake clock.

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Mac/Common/tests/TempDir.h"
#include "Mac/Daemon/actions/QBActionRegistry.h"
#include "Mac/Daemon/app/tests/FakeDeviceObject.h"
#include "Mac/Daemon/backup/QBSSOImportFilter.h"
#include "Platform/ipc/InProcessNotificationCenter.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace agent::testing {

// Installs nothing and answers nothing; requests[i] and names[i] come from the same call.
class ScriptedPluginInstaller : public PluginInstaller {
 public:
  void installPluginsWithNotificationName(const plist::Array& plugins, const std::string& name) override {
    requests.push_back(plugins);
    names.push_back(name);
  }
  void startPluginManagerIfNeeded() override { ++starts; }
  std::vector<plist::Array> requests;
  std::vector<std::string> names;
  int starts = 0;
};

// A device object with profile groups: a profile's settings are the stored ones, without the
// profiles themselves.
struct RestoringDevice : FakeDeviceObject {
  int renames = 0;
  plist::Dictionary applicationSpecificSettingsForAppPathForSettingsGroupWithExistingSettings(
      const plist::Dictionary& preferences, const std::string&, const std::string&,
      const plist::Dictionary& stored) const override {
    plist::Dictionary built = stored;
    // Preferences win over stored values: a stored pointerSpeed of 3 with a preference of 9 gives
    // 9, while keys found only in the stored settings stay.
    for (const auto& [key, value] : preferences) built.set(key, value);
    return built;
  }
  plist::Dictionary purifyProfileSettings(const plist::Dictionary& settings) const override {
    plist::Dictionary purified = settings;
    // A profile built from a device's full settings would otherwise carry the whole set of
    // profiles inside itself.
    purified.remove("profiles");
    purified.remove("profilesEnabled");
    return purified;
  }
  void preventUniqueProfileNames() override { ++renames; }
};

inline constexpr const char* kInstallableGuid = "74350dfc-af50-4c6d-a794-713241725690";
inline constexpr const char* kSecondInstallableGuid = "b230b36c-c624-40e3-a120-5486fdf4df0e";
// The tests expect no install request for this one, unlike the two above.
inline constexpr const char* kNativeGuid = "0d4b1a52-7c3e-4f19-9a2b-5e6c7d8f9a01";

// `services` points at the members declared before it and its closures capture `this`, so a rig
// has to stay where it was built.
struct ImportFilterRig {
  corv::testing::TempDir folder;
  runloop::ManualRunLoop loop;
  ipc::InProcessNotificationCenter notifications;
  ScriptedPluginInstaller installer;
  RestoringDevice device;
  std::vector<std::string> enabled;
  std::map<std::string, std::string> pluginsByApplication;
  // The registry the restored tasks' data is imported with, as the agent hands its own.
  const QBActionRegistry registry = QBActionRegistry::builtIn();
  QBSSOImportFilter::Services services;

  ImportFilterRig() {
    // The tests expect no plug-in handling for this model; those that need it set another before
    // they make the filter.
    device.model = 0x4082;
    device.unit = 1;
    services.loop = &loop;
    services.notifications = &notifications;
    services.installer = &installer;
    services.pluginForApplication = [this](const std::string& path) -> std::optional<std::string> {
      const auto found = pluginsByApplication.find(path);
      if (found == pluginsByApplication.end()) return std::nullopt;
      return found->second;
    };
    services.enablePlugin = [this](const std::string& guid) { enabled.push_back(guid); };
    services.applications.dataDirectories = {folder / "share"};
    // The temporary folder counts as a system volume, so entries written by install can be
    // resolved; a test puts another path here to get the opposite.
    services.systemVolumes = {folder.path()};
    services.locale = "C";
    services.importAction = [this](std::int32_t taskId, const plist::Value& data) {
      return QBSSOImportFilter::registeredImportAction(registry, taskId, data);
    };
  }

  // A made-up application's desktop entry; its path.
  std::string install(const std::string& bundleId, const std::string& name) {
    const auto file = folder / ("share/applications/" + bundleId + ".desktop");
    std::filesystem::create_directories(file.parent_path());
    // The stream is a temporary, so the file is complete and closed when this statement ends. The
    // file name carries the bundle id: org.example.Edit becomes org.example.Edit.desktop.
    std::ofstream(file) << "[Desktop Entry]\nType=Application\nName=" << name << "\nExec=" << bundleId << "\n";
    return file.string();
  }
  // A path where no application is.
  std::string gone(const std::string& name) const { return (folder / ("gone/" + name + ".desktop")).string(); }

  std::unique_ptr<QBSSOImportFilter> filter(const plist::Dictionary& local, const plist::Dictionary& remote) {
    // REQ-7 is the token the extra-time notice has to carry back.
    return QBSSOImportFilter::newSsoImportFilterWithLocalSettings(local, remote, device, "REQ-7", services);
  }
  // Plays the installer's reply for one plug-in, then drains the loop so that work queued by the
  // reply has run on return. The tests use 0 for an installed plug-in and 3 for a failure.
  void answer(const std::string& guid, std::int64_t result) {
    notifications.post(kPluginInstallNotificationImport, "",
                       plist::Dictionary{{"PlugInGuid", guid}, {"PlugsetterResult", result}});
    loop.runUntilIdle();
  }
  std::vector<ipc::Notification> extraTimeNotices() const {
    std::vector<ipc::Notification> found;
    for (const auto& n : notifications.posted())
      if (n.name == kSSOMessagingNotification) found.push_back(n);
    return found;
  }
};

inline plist::Dictionary profile(const std::string& bundleId, const std::string& name,
                                 plist::Dictionary settings = plist::Dictionary{{"pointerSpeed", 3}}) {
  return plist::Dictionary{{"bundleId", bundleId}, {"name", name}, {"settings", std::move(settings)}};
}

inline plist::Dictionary withProfiles(plist::Dictionary profileData, bool enabled = true) {
  return plist::Dictionary{{"profilesEnabled", enabled},
                           {"profiles", plist::Dictionary{{"profileData", std::move(profileData)}}}};
}

// Null means that a level is missing; a record whose profiles were all set aside gives a pointer
// to an empty dictionary instead.
inline const plist::Dictionary* profilesOf(const plist::Dictionary& settings) {
  const plist::Dictionary* profiles = settings.getDict("profiles");
  return profiles ? profiles->getDict("profileData") : nullptr;
}

}  // namespace agent::testing
