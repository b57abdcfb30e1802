#pragma once
// What the gesture logger, log writer, database and tester tests share: a temporary home
// folder, packets written straight into a logger's ring, and a configured touchpad on a
// manual loop whose injector records into its logger.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "CrossPlatform/GestureLibrary/replay/ReportEncoder.h"
#include "Mac/Daemon/touch/GestureDeviceFactory.h"
#include "Mac/Daemon/touch/GestureEventData.h"
#include "Mac/Daemon/touch/GestureLogFiles.h"
#include "Mac/Daemon/touch/GestureLogReader.h"
#include "Mac/Daemon/touch/InjectorGestureInjection.h"
#include "Mac/Daemon/touch/QBGestureDevice.h"
#include "Mac/Daemon/touch/QBGestureLogger.h"
#include "Mac/Daemon/touch/QBGestureSync.h"
#include "Mac/Daemon/touch/QBGestureSync2.h"
#include "Mac/Daemon/touch/QBGestureTester.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "TouchSettings.h"
#include "Platform/input/DesktopCommands.h"
#include "Platform/input/QBInjectorFactory.h"
#include "Platform/input/UnavailableOutput.h"

namespace logtest {

struct TempHome {
  std::filesystem::path path;
  TempHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvane-gestures-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~TempHome() {
    std::error_code error;
    std::filesystem::remove_all(path, error);
  }
};

inline unsigned modeOf(const std::filesystem::path& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mode & 0777;
}

inline std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The trackpad as the agent makes it with hot keys on, configured with the user's
// settings, its injector the platform's (posting nothing here) recording into the logger.
struct TouchpadSession {
  TempHome home;
  runloop::ManualRunLoop loop;
  input::NoDesktopCommands noDesktop;
  // Plain injectors: nothing translates their system gesture events, nothing reaches an
  // output.
  input::UnavailableOutput nowhere{"a touchpad session's injector"};
  const input::PlainInjectorFactory injectors{nowhere.queue()};
  touch::QBGestureSync dockSync{noDesktop};
  touch::NoSystemPreferences noPreferences;
  touch::QBGestureSync2 pageSwipe{noPreferences};
  RecordedGesturePreferences dockPreferences;
  std::unique_ptr<LegacyGestureDevice> made;
  touch::QBGestureDevice* device = nullptr;
  std::unique_ptr<gesture::replay::ReportEncoder> encoder =
      gesture::replay::ReportEncoder::ForProduct(gesture::ProductDoltra, 0);
  uint64_t timeMs = 1000;

  explicit TouchpadSession(plist::Dictionary settings = touchtest::touchpadSettings()) {
    auto boolDefault = [](const std::string& key) { return key == "com.corvane.trackpad.EnableHotKeys"; };
    auto integerDefault = [](const std::string& key) -> int64_t {
      return key == touch::kGestureLogBufferSizeKey ? 1 << 20 : 0;
    };
    const touch::GestureDeviceEnvironment e(loop, dockSync, pageSwipe, dockPreferences, boolDefault, integerDefault,
                                            home.path, touch::desktopGestureInjection(noDesktop, injectors),
                                            touch::gestureLoggers(loop, home.path, boolDefault, integerDefault),
                                            touch::gestureTesters(loop, home.path));
    made = touch::makeGestureDevice(0x6150, e);
    device = dynamic_cast<touch::QBGestureDevice*>(made.get());
    device->setDeviceMaxXMaxYResXResYOrgQuadrant(2835, 2356, 600, 600, 1);
    device->setupDeviceGblSettings(settings, touchtest::globalSettings());
  }
  touch::QBGestureLogger& logger() { return *dynamic_cast<touch::QBGestureLogger*>(device->logger()); }
  touch::QBGestureTester& tester() { return *dynamic_cast<touch::QBGestureTester*>(device->tester()); }

  // One frame from the driver, 11 ms after the last.
  void fingers(std::vector<gesture::replay::ScriptFinger> set) {
    gesture::replay::ScriptFrame frame;
    frame.timeMs = timeMs;
    frame.fingers = std::move(set);
    for (const auto& encoded : encoder->Encode(frame)) {
      std::vector<uint8_t> report(7, 0);
      report.insert(report.end(), encoded.bytes.begin(), encoded.bytes.end());
      report.resize(21, 0);
      // The report's time is the host's, as the driver stamps it.
      const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(loop.now().time_since_epoch()).count();
      device->processReport(report, 1, static_cast<uint64_t>(now), 0, 0, 0);
    }
    loop.advance(std::chrono::milliseconds(11));
    timeMs += 11;
  }
  void stroke(int count, double dx, double dy, int frames) {
    for (int f = 0; f < frames; ++f) {
      std::vector<gesture::replay::ScriptFinger> set;
      for (int i = 0; i < count; ++i) set.push_back({i + 1, 0.2 + 0.12 * i + dx * f, 0.4 + dy * f, 6, 6});
      fingers(set);
    }
    fingers({});
    loop.advance(std::chrono::seconds(2));
    timeMs += 2000;
  }
};

}  // namespace logtest
