// The Qt platform's screens as the agent's screen list on a session without X: two screens
// of Qt's offscreen platform, laid out by its configuration file, read as monitors in
// device pixels (one at twice the pixel ratio), the primary marked, from another thread
// too, with no pointer position; and the session's choice of source.

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "Platform/pointer/QtScreens.h"
#include "Platform/pointer/X11Screens.h"
#include "Mac/Common/tests/TempDir.h"

namespace pointing {
namespace {

class QtScreensTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    config_ = ::corv::testing::makeTestFolder("corv-qtscreens") / "screens.json";
    std::ofstream(config_) << R"({"screens": [
        {"name": "left", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96,
         "dpr": 1},
        {"name": "right", "x": 1920, "y": 0, "width": 1280, "height": 800, "logicalDpi": 96, "logicalBaseDpi": 96,
         "dpr": 2}]})";
    platform_ = "offscreen:configfile=" + config_.string();
    static int argc = 3;
    static char name[] = "qtscreens", option[] = "-platform";
    static char* argv[] = {name, option, platform_.data(), nullptr};
    ::unsetenv("DISPLAY");
    application_ = new QGuiApplication(argc, argv);
  }
  static void TearDownTestSuite() {
    delete application_;
    std::filesystem::remove_all(config_.parent_path());
  }
  static inline std::filesystem::path config_;
  static inline std::string platform_;
  static inline QGuiApplication* application_ = nullptr;
};

TEST_F(QtScreensTest, TheScreensAreMonitorsInDevicePixelsWithThePrimaryMarkedAndNoPointer) {
  ASSERT_EQ(QGuiApplication::screens().size(), 2) << "the offscreen platform took its configuration";
  QtScreens screens;
  std::vector<Monitor> fromAnotherThread;
  std::thread([&] { fromAnotherThread = screens.monitors(); }).join();
  const std::vector<Monitor> expected{{true, 0, 0, 1920, 1080}, {false, 3840, 0, 2560, 1600}};
  EXPECT_EQ(fromAnotherThread, expected);
  EXPECT_EQ(screens.pointerPosition(), std::nullopt);
}

TEST_F(QtScreensTest, TheSessionWithoutAnXServerAndWithAnOffscreenApplicationHasNoDesktopScreens) {
  // The offscreen platform shows on no desktop: the X source, which finds no server.
  const auto screens = sessionScreens();
  EXPECT_NE(dynamic_cast<X11Screens*>(screens.get()), nullptr);
  EXPECT_TRUE(screens->monitors().empty());
}

}  // namespace
}  // namespace pointing
