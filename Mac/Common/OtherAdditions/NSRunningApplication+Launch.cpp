/*
 * Brings a running application forward over D-Bus or starts it from its desktop entry. The
 * decision is made in applicationLaunchOrActivateWithBundle, which takes the bus view and the
 * launching step from its caller; the Velmora variant fills these in with the session bus and "gio
 * launch". Bus errors are caught and traced here and come back as false or an outcome code.
 */
#include "Mac/Common/OtherAdditions/NSRunningApplication+Launch.h"

#include <sdbus-c++/sdbus-c++.h>

#include <map>

#include "Platform/desktop/DesktopEntry.h"
#include "Mac/Common/OtherAdditions/Trace.h"
#include "Platform/desktop/SpawnLauncher.h"

namespace Launch {

namespace {
constexpr const char* kTag = "Untagged";
constexpr const char* kApplicationInterface = "org.freedesktop.Application";
}  // namespace

std::string SessionBusApplications::objectPathFor(const std::string& bundleId) {
  // "org.some-app.Viewer" gives "/org/some_app/Viewer"; a D-Bus object path may not contain a
  // hyphen.
  std::string path = "/" + bundleId;
  for (char& c : path) {
    if (c == '.') c = '/';
    else if (c == '-') c = '_';
  }
  return path;
}

bool SessionBusApplications::isRunning(const std::string& bundleId) {
  try {
    auto bus = sdbus::createProxy(connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus");
    bool has = false;
    // This asks about the name's owner without starting a service for it. If the bus cannot be
    // asked, the false returned below sends the caller on to launching.
    bus->callMethod("NameHasOwner").onInterface("org.freedesktop.DBus").withArguments(bundleId).storeResultsTo(has);
    return has;
  } catch (const sdbus::Error& e) {
    corv::trace(kTag, 0, "applicationLaunchOrActivate: cannot ask the bus about %s: %s", bundleId.c_str(),
                e.getMessage().c_str());
    return false;
  }
}

bool SessionBusApplications::activate(const std::string& bundleId) {
  try {
    auto application = sdbus::createProxy(connection_, bundleId, objectPathFor(bundleId));
    // The empty map is the platform data that Activate takes. No reply is awaited, so true means
    // the message was sent, not that a window came up.
    application->callMethod("Activate")
        .onInterface(kApplicationInterface)
        .withArguments(std::map<std::string, sdbus::Variant>{})
        .dontExpectReply();
    return true;
  } catch (const sdbus::Error& e) {
    corv::trace(kTag, 0, "applicationLaunchOrActivate: cannot address %s: %s", bundleId.c_str(),
                e.getMessage().c_str());
    return false;
  }
}

long applicationLaunchOrActivateWithBundle(const std::string& bundleId, RunningApplications& running,
                                           const corv::ApplicationLaunchTools& tools, const LaunchNew& launch) {
  if (bundleId.empty()) return kUnknownApplication;
  // Asked before the entry is looked up, so a running application comes forward even without a
  // desktop entry. If activating fails, the result is 2 and no second instance is started.
  if (running.isRunning(bundleId)) {
    corv::trace(kTag, 3, "applicationLaunchOrActivate: %s is running: bringing it forward", bundleId.c_str());
    return running.activate(bundleId) ? kBroughtForwardOrLaunched : kCannotAddressRunningApplication;
  }
  const auto entry = corv::DesktopEntry::find(bundleId + ".desktop", tools.directories);
  if (!entry) {
    corv::trace(kTag, 3, "applicationLaunchOrActivate: no application %s", bundleId.c_str());
    return kUnknownApplication;
  }
  corv::trace(kTag, 3, "applicationLaunchOrActivate: launching %s", bundleId.c_str());
  launch(entry->file());
  return kBroughtForwardOrLaunched;
}

long applicationLaunchOrActivateWithVelmora() {
  try {
    auto connection = sdbus::createSessionBusConnection();
    SessionBusApplications running(*connection);
    const corv::ApplicationLaunchTools tools;
    // Static, so the launcher outlives this call and the process it has just started.
    static desktop::SpawnLauncher launcher;
    return applicationLaunchOrActivateWithBundle(kVelmoraBundleId, running, tools,
                                                 [&tools](const std::filesystem::path& entry) {
                                                   launcher.launch({tools.gio, "launch", entry.string()}, false);
                                                 });
  } catch (const sdbus::Error& e) {
    // A missing session bus is reported with the same code as an unknown application, 1.
    corv::trace(kTag, 0, "applicationLaunchOrActivateWithVelmora: no session bus: %s", e.getMessage().c_str());
    return kUnknownApplication;
  }
}

}  // namespace Launch
