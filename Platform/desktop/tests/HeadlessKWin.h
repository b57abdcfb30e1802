#pragma once
// A private KWin for tests: `kwin_wayland --virtual` on the test's session bus, its HOME and
// runtime folder in a temporary folder, and Wayland clients in it (a Qt window with a chosen
// application id on Qt's Wayland platform: foot never maps a window on KWin's virtual back
// end). KWin's binary carries a file capability, which a sandbox that refuses to raise
// capabilities will not execute: a copy without it runs, as KWin runs without the
// capability anyway (still named kwin_wayland, the name its platform plug-in expects).

#include <sdbus-c++/sdbus-c++.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Platform/desktop/tests/HeadlessSway.h"

namespace desktop::testing {

inline constexpr const char* kKWin = "/usr/bin/kwin_wayland";

class HeadlessKWin {
 public:
  static std::string unavailable() {
    if (::access(kKWin, X_OK) != 0) return "kwin_wayland is not installed (scripts/install-deps installs it)";
    return {};
  }
  // Also what a Qt window on Wayland needs.
  static std::string windowsUnavailable() {
    if (std::string why = unavailable(); !why.empty()) return why;
    for (const char* folder : {"/usr/lib/x86_64-linux-gnu", "/usr/lib/aarch64-linux-gnu", "/usr/lib"})
      if (std::filesystem::exists(std::filesystem::path(folder) / "qt6/plugins/platforms/libqwayland-generic.so"))
        return {};
    return "Qt's Wayland platform is not installed (qt6-wayland; scripts/install-deps installs it)";
  }

  explicit HeadlessKWin(std::string sessionBus) : sessionBus_(std::move(sessionBus)) {
    if (dir_.path().empty()) return;
    std::filesystem::create_directories(home());
    std::filesystem::create_directories(runtime());
    ::chmod(runtime().c_str(), 0700);
    std::filesystem::create_directories(dir_.path() / "bin");
    const auto copy = dir_.path() / "bin/kwin_wayland";
    std::filesystem::copy_file(kKWin, copy);
    kwin_ = std::make_unique<SpawnedProcess>(
        std::vector<std::string>{copy.string(), "--virtual", "--no-lockscreen", "--socket", "wayland-corv", "--width",
                                 "640", "--height", "480"},
        std::vector<std::string>{"PATH=/usr/bin:/bin", "HOME=" + home().string(),
                                 "XDG_RUNTIME_DIR=" + runtime().string(), "DBUS_SESSION_BUS_ADDRESS=" + sessionBus_,
                                 "QT_QPA_PLATFORM=offscreen"},
        log());
    // Up once its scripting interface answers and its Wayland socket is there.
    auto probe = sdbus::createSessionBusConnectionWithAddress(sessionBus_);
    auto scripting = sdbus::createProxy(*probe, "org.kde.KWin", "/Scripting");
    ready_ = waitFor([&] {
      if (!kwin_->running()) return true;
      try {
        bool loaded = false;
        scripting->callMethod("isScriptLoaded")
            .onInterface("org.kde.kwin.Scripting")
            .withArguments(std::string("corvane-probe"))
            .storeResultsTo(loaded);
        return std::filesystem::exists(runtime() / "wayland-corv");
      } catch (const sdbus::Error&) {
        return false;
      }
    }) && kwin_->running();
  }

  bool ready() const { return ready_; }
  bool running() const { return kwin_ && kwin_->running(); }
  std::filesystem::path home() const { return dir_.path() / "home"; }
  std::filesystem::path runtime() const { return dir_.path() / "runtime"; }
  std::filesystem::path log() const { return dir_.path() / "kwin.log"; }
  std::string logText() const {
    std::ifstream in(log());
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // `program` (the tests' Qt window) with the application id `appId`, on KWin's display.
  std::unique_ptr<SpawnedProcess> openWindow(const std::string& program, const std::string& appId) const {
    return std::make_unique<SpawnedProcess>(
        std::vector<std::string>{program, appId},
        std::vector<std::string>{"PATH=/usr/bin:/bin", "HOME=" + home().string(),
                                 "XDG_RUNTIME_DIR=" + runtime().string(), "WAYLAND_DISPLAY=wayland-corv",
                                 "QT_QPA_PLATFORM=wayland"},
        dir_.path() / ("client-" + appId + ".log"));
  }
  std::string clientLog(const std::string& appId) const {
    std::ifstream in(dir_.path() / ("client-" + appId + ".log"));
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  corv::testing::TempDir dir_;
  std::string sessionBus_;
  std::unique_ptr<SpawnedProcess> kwin_;
  bool ready_ = false;
};

}  // namespace desktop::testing
