#pragma once
// What the per-device tests share: a registered class's row by name, an instance of it on
// a device object of a model, and a recorder of the trace lines ("tag: message").

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Mac/Daemon/gestures/tests/BuiltInHandlerTable.h"
#include "Mac/Daemon/gestures/tests/GestureWiring.h"
#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/features/QBFeatureServices.h"
#include "Mac/Daemon/features/tests/TestFeatureServices.h"
#include "Mac/Daemon/features/QBPluginHost.h"
#include "Platform/desktop/Launcher.h"
#include "Mac/Daemon/actions/tests/TaskRegistryWiring.h"
#include "Mac/Daemon/assignments/DpiSwitchLamp.h"
#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/devices/tests/TestDeviceWiring.h"
#include "Mac/Daemon/devices/tests/DeviceSettingsStore.h"

namespace assignments::testing {

inline const PerDeviceClassRow& registeredRow(const std::string& className) {
  for (const auto* row : registeredPerDeviceClasses())
    if (row->className == className) return *row;
  ADD_FAILURE() << className << " is not registered";
  static const PerDeviceClassRow none;
  return none;
}

// A device object of the model (no library device behind it) and the class's instance,
// made as the registry makes it.
struct Instance {
  // The object's settings store: the test's, or one of the instance's own.
  std::shared_ptr<agent_testing::TemporarySettingsStore> ownStore;
  QBDravikDevice::Pointer device;
  std::shared_ptr<QBFeatureImplementationProtocol> implementation;
  plist::Dictionary defaults() const { return implementation->defaultFeatureSettings(nullptr).value(); }
};
// The device object is handed `settings` and `featureServices` (none: services that
// answer as their interface does).
inline Instance makeInstance(QBSettingsManager& settings, const PerDeviceClassRow& row, std::uint32_t modelId,
                             std::shared_ptr<QBFeatureServices> featureServices = nullptr) {
  Instance made;
  // Its tasks (and the default data of their assignments) come from the task registry, and
  // its gesture handlers (and theirs) from the built-in table, as the agent hands its
  // device objects. It obtains no implementations of its own: it is handed no classes.
  static const QBFeatureImplementationFactory noFeatureClasses;
  auto extras = agent_testing::gestureTaskWiring();
  extras.featureClasses = &noFeatureClasses;
  extras.gestureHandlers = &agent_testing::builtInHandlerTable();
  made.device = QBDravikDevice::initWithPidUnitId(
      modelId, 0x0A1B2C3D, agent_testing::testWiring(settings, std::move(extras), std::move(featureServices)));
  made.implementation = makePerDeviceInstance(row, *made.device);
  return made;
}
// The same over a store of the instance's own in a temporary folder.
inline Instance makeInstance(const PerDeviceClassRow& row, std::uint32_t modelId,
                             std::shared_ptr<QBFeatureServices> featureServices = nullptr) {
  auto ownStore = std::make_shared<agent_testing::TemporarySettingsStore>();
  Instance made = makeInstance(**ownStore, row, modelId, std::move(featureServices));
  made.ownStore = std::move(ownStore);
  return made;
}

// A lamp that keeps what it was told: "on", "on for a minute", "off".
struct RecordingLamp : DeviceLamp {
  void enableLED() override { calls.push_back("on"); }
  void enableLEDWithDefaultTimeout() override { calls.push_back("on for a minute"); }
  void disableLED() override { calls.push_back("off"); }
  std::vector<std::string> calls;
};

// A plug-in host that keeps each switch of its profile handling.
class RecordingPluginHost : public QBPluginHost {
 public:
  void ProfilesEnabled(bool enabled) override { calls.push_back(enabled); }
  std::vector<bool> calls;
};

// Feature services whose launcher is the one they are handed.
class LaunchingFeatureServices : public agent_testing::TestFeatureServices {
 public:
  LaunchingFeatureServices(runloop::RunLoop& loop, std::shared_ptr<desktop::Launcher> launcher)
      : TestFeatureServices(loop), launcher_(std::move(launcher)) {}
  desktop::Launcher* launcher() override { return launcher_.get(); }

 private:
  std::shared_ptr<desktop::Launcher> launcher_;
};

// For the length of a test: a private data folder as the desktop's ($XDG_DATA_HOME, no
// other), where `installSettingsWindow` puts the settings window's desktop entry, and a
// recording launcher, the launcher of the feature services a device object is handed.
class DesktopLaunchScope {
 public:
  static constexpr const char* kSettingsWindowProgram = "/opt/corvane/bin/corv-brivel";

  // The feature services run on `loop` (which outlives the scope), the one the test drives.
  explicit DesktopLaunchScope(runloop::RunLoop& loop)
      : featureServices(std::make_shared<LaunchingFeatureServices>(loop, launcher)) {
    char pattern[] = "/tmp/corvane-launch-XXXXXX";
    if (!mkdtemp(pattern)) ADD_FAILURE() << "no temporary folder";
    folder_ = pattern;
    std::filesystem::create_directories(folder_ / "applications");
    for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS"})
      if (const char* old = std::getenv(name)) previous_.emplace_back(name, old);
    setenv("XDG_DATA_HOME", folder_.c_str(), 1);
    setenv("XDG_DATA_DIRS", (folder_ / "none").c_str(), 1);
  }
  ~DesktopLaunchScope() {
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_DATA_DIRS");
    for (const auto& [name, value] : previous_) setenv(name.c_str(), value.c_str(), 1);
    std::filesystem::remove_all(folder_);
  }
  DesktopLaunchScope(const DesktopLaunchScope&) = delete;
  DesktopLaunchScope& operator=(const DesktopLaunchScope&) = delete;

  void installSettingsWindow() const {
    std::ofstream(folder_ / "applications" / "com.corvane.Corv-Brivel.desktop")
        << "[Desktop Entry]\nType=Application\nName=Corv Brivel\nExec=" << kSettingsWindowProgram << " %U\n";
  }

  std::shared_ptr<desktop::RecordingLauncher> launcher = std::make_shared<desktop::RecordingLauncher>();
  std::shared_ptr<QBFeatureServices> featureServices;

 private:
  std::filesystem::path folder_;
  std::vector<std::pair<std::string, std::string>> previous_;
};

// Lines may come from other threads too (the settings store writes on a queue of its own):
// has() and count() read under the lock; `lines` alone only once those threads are idle.
struct TraceRecorder {
  TraceRecorder() {
    corv::setTraceSink([this](std::string_view tag, int, std::string_view message) {
      std::lock_guard lock(mutex);
      lines.push_back(std::string(tag) + ": " + std::string(message));
    });
  }
  ~TraceRecorder() { corv::setTraceSink({}); }
  TraceRecorder(const TraceRecorder&) = delete;
  TraceRecorder& operator=(const TraceRecorder&) = delete;
  bool has(const std::string& line) const { return count(line) > 0; }
  int count(const std::string& line) const {
    std::lock_guard lock(mutex);
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
  mutable std::mutex mutex;
  std::vector<std::string> lines;
};

}  // namespace assignments::testing
