#pragma once
// A private GNOME Shell for tests: `gnome-shell --headless --wayland` with a virtual
// monitor, on a session bus and a system bus of the test's own, its HOME and runtime folder
// in a temporary folder. The suite's extension is put in that HOME's extension folder, as
// a user's copy would be, so the shell finds it; it stays off until someone enables it.

#include <sdbus-c++/sdbus-c++.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/desktop/tests/HeadlessSway.h"
#include "Platform/ipc/tests/PrivateBus.h"

namespace desktop::testing {

inline constexpr const char* kGnomeShell = "/usr/bin/gnome-shell";

class HeadlessGnomeShell {
 public:
  static std::string unavailable() {
    if (::access(kGnomeShell, X_OK) != 0) return "gnome-shell is not installed (scripts/install-deps installs it)";
    if (::access(kFoot, X_OK) != 0) return "foot is not installed (scripts/install-deps installs it)";
    return ipc::testing::PrivateBus::unavailableReason();
  }

  // `extension`: the extension's source folder, copied into the shell's HOME;
  // `applications`: desktop files (name, text) installed for the user before the shell starts.
  // `sessionBus`, `systemBus`: the buses to run on; empty: buses of its own.
  HeadlessGnomeShell(const std::filesystem::path& extension,
                     const std::vector<std::pair<std::string, std::string>>& applications,
                     std::string sessionBus = {}, std::string systemBus = {}) {
    if (dir_.path().empty()) return;
    std::filesystem::create_directories(home() / ".local/share/applications");
    for (const auto& [name, text] : applications) std::ofstream(home() / ".local/share/applications" / name) << text;
    runtime_ = dir_.path() / "runtime";
    std::filesystem::create_directories(runtime_);
    ::chmod(runtime_.c_str(), 0700);
    const auto userExtensions = home() / ".local/share/gnome-shell/extensions";
    std::filesystem::create_directories(userExtensions);
    std::filesystem::copy(extension, userExtensions / extension.filename(), std::filesystem::copy_options::recursive);
    if (sessionBus.empty()) {
      session_ = std::make_unique<ipc::testing::PrivateBus>();
      sessionBus = session_->address();
    }
    if (systemBus.empty()) {
      system_ = std::make_unique<ipc::testing::PrivateBus>();
      systemBus = system_->address();
    }
    sessionBus_ = sessionBus;
    shell_ = std::make_unique<SpawnedProcess>(
        std::vector<std::string>{kGnomeShell, "--headless", "--wayland", "--no-x11", "--virtual-monitor", "640x480",
                                 "--wayland-display", "wayland-corv"},
        std::vector<std::string>{"PATH=/usr/bin:/bin", "HOME=" + home().string(), "XDG_RUNTIME_DIR=" + runtime_.string(),
                                 "DBUS_SESSION_BUS_ADDRESS=" + sessionBus,
                                 "DBUS_SYSTEM_BUS_ADDRESS=" + systemBus, "GSETTINGS_BACKEND=memory",
                                 "NO_AT_BRIDGE=1"},
        log());
    // Up once its extension system answers and its startup is over (the bus name comes
    // earlier than both).
    auto probe = sdbus::createSessionBusConnectionWithAddress(sessionBus);
    auto extensions = sdbus::createProxy(*probe, "org.gnome.Shell", "/org/gnome/Shell");
    ready_ = waitFor([&] {
      if (!shell_->running()) return true;
      try {
        std::map<std::string, std::map<std::string, sdbus::Variant>> all;
        extensions->callMethod("ListExtensions").onInterface("org.gnome.Shell.Extensions").storeResultsTo(all);
        // The startup animation ends with this line (and with the overview shown).
        return std::filesystem::exists(runtime_ / "wayland-corv") &&
               logText().find("GNOME Shell started at") != std::string::npos;
      } catch (const sdbus::Error&) {
        return false;
      }
    }) && shell_->running();
    // The shell starts in its overview, where a new window does not take the focus: leave it.
    if (ready_) {
      auto shell = sdbus::createProxy(*probe, "org.gnome.Shell", "/org/gnome/Shell");
      shell->setProperty("OverviewActive").onInterface("org.gnome.Shell").toValue(false);
      ready_ = waitFor([&] { return !shell->getProperty("OverviewActive").onInterface("org.gnome.Shell").get<bool>(); });
    }
  }

  bool ready() const { return ready_; }
  const std::string& sessionBus() const { return sessionBus_; }
  std::filesystem::path home() const { return dir_.path() / "home"; }
  std::filesystem::path log() const { return dir_.path() / "shell.log"; }
  std::string logText() const {
    std::ifstream in(log());
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string clientLog(const std::string& appId) const {
    std::ifstream in(dir_.path() / ("client-" + appId + ".log"));
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // An extension's state as the shell tells it (1: enabled); -1 when unknown.
  int extensionState(const std::string& uuid) const {
    auto probe = sdbus::createSessionBusConnectionWithAddress(sessionBus_);
    auto extensions = sdbus::createProxy(*probe, "org.gnome.Shell", "/org/gnome/Shell");
    std::map<std::string, sdbus::Variant> info;
    extensions->callMethod("GetExtensionInfo")
        .onInterface("org.gnome.Shell.Extensions")
        .withArguments(uuid)
        .storeResultsTo(info);
    const auto state = info.find("state");
    return state == info.end() ? -1 : int(state->second.get<double>());
  }
  std::unique_ptr<SpawnedProcess> openWindow(const std::string& appId) const {
    return std::make_unique<SpawnedProcess>(
        std::vector<std::string>{kFoot, "--app-id", appId},
        std::vector<std::string>{"PATH=/usr/bin:/bin", "HOME=" + home().string(), "XDG_RUNTIME_DIR=" + runtime_.string(),
                                 "WAYLAND_DISPLAY=wayland-corv"},
        dir_.path() / ("client-" + appId + ".log"));
  }

 private:
  corv::testing::TempDir dir_;
  std::filesystem::path runtime_;
  std::unique_ptr<ipc::testing::PrivateBus> session_, system_;
  std::string sessionBus_;
  std::unique_ptr<SpawnedProcess> shell_;
  bool ready_ = false;
};

}  // namespace desktop::testing
