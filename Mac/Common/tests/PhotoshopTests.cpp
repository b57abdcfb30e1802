// The window under the pointer, on a private Xvfb server.

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Mac/Common/AppKitAdditions/NSWindow+PhotoshopAdditions.h"
#include "Mac/Common/tests/PrivateXServer.h"
#include "Mac/Common/tests/XServerLossSweep.h"
#include "Mac/Common/tests/TempDir.h"

namespace {

namespace fs = std::filesystem;
using corv::testing::Child;
using corv::testing::PrivateXServer;
using corv::testing::kXvfb;

class PhotoshopUnderCursor : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(kXvfb, X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps installs it)";
    server_ = std::make_unique<PrivateXServer>();
    ASSERT_FALSE(server_->name().empty()) << "Xvfb did not start";
    display_ = XOpenDisplay(server_->name().c_str());
    ASSERT_NE(display_, nullptr);
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 200, 200, 0, 0, 0);
    XMapWindow(display_, window_);
    XWarpPointer(display_, None, DefaultRootWindow(display_), 0, 0, 0, 0, 50, 50);
    XSync(display_, False);
  }
  void TearDown() override {
    if (display_) XCloseDisplay(display_);
  }

  void setOwner(pid_t pid) {
    unsigned long value = static_cast<unsigned long>(pid);
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&value), 1);
    XSync(display_, False);
  }
  bool underCursor() { return PhotoshopAdditions::isPhotoshopUnderMouseCursor(server_->name().c_str()); }

  std::unique_ptr<PrivateXServer> server_;
  Display* display_ = nullptr;
  Window window_ = None;
};

TEST_F(PhotoshopUnderCursor, OwnerOfTheWindowUnderThePointerDecides) {
  corv::testing::TempDir dir;
  const fs::path photoshop = dir / "Adobe Photoshop CC 2019/Photoshop";
  fs::create_directories(photoshop.parent_path());
  fs::copy_file("/bin/sleep", photoshop);
  fs::permissions(photoshop, fs::perms::owner_all);
  Child running(photoshop.string(), {"600"});
  ASSERT_GT(running.pid(), 0);

  EXPECT_EQ(corv::processOwningWindowUnderPointer(server_->name().c_str()), std::nullopt);  // names no process
  EXPECT_FALSE(underCursor());

  setOwner(running.pid());
  EXPECT_EQ(corv::processOwningWindowUnderPointer(server_->name().c_str()), running.pid());
  EXPECT_TRUE(underCursor());

  setOwner(getpid());
  EXPECT_FALSE(underCursor());

  setOwner(running.pid());
  XWarpPointer(display_, None, DefaultRootWindow(display_), 0, 0, 0, 0, 300, 220);  // over the bare root window
  XSync(display_, False);
  EXPECT_FALSE(underCursor());
}

// The server gone at each request the reading makes in turn: no process, one line.
TEST_F(PhotoshopUnderCursor, AServerGoneAtAnyRequestNamesNoProcess) {
  setOwner(getpid());
  corv::testing::expectEachLossEndsOnlyTheCalls(server_->name(), "the window under the pointer",
                                               [](const std::string& display) {
                                                 return corv::processOwningWindowUnderPointer(display.c_str()) == getpid();
                                               });
}

TEST(PhotoshopAdditionsTest, NoDisplayMeansNo) {
  EXPECT_EQ(corv::processOwningWindowUnderPointer(":12345"), std::nullopt);
  EXPECT_FALSE(PhotoshopAdditions::isPhotoshopUnderMouseCursor(":12345"));
}

TEST(PhotoshopAdditionsTest, ExecutablePathsAndWineProgramsPaths) {
  EXPECT_EQ(corv::executablePathOfProcess(getpid()), fs::read_symlink("/proc/self/exe").string());
  EXPECT_EQ(corv::executablePathOfProcess(-1), std::nullopt);

  corv::testing::TempDir proc;
  fs::create_directories(proc / "42");
  fs::create_symlink("/usr/lib/wine/wine64-preloader", proc / "42/exe");
  const std::string cmdline("C:\\Program Files\\Adobe\\Adobe Photoshop CC 2019\\Photoshop.exe\0--flag\0", 63);
  std::ofstream(proc / "42/cmdline", std::ios::binary) << cmdline;
  EXPECT_EQ(corv::executablePathOfProcess(42, proc.path()), "C:\\Program Files\\Adobe\\Adobe Photoshop CC 2019\\Photoshop.exe");
  fs::create_directories(proc / "43");
  fs::create_symlink("/usr/bin/gimp", proc / "43/exe");
  EXPECT_EQ(corv::executablePathOfProcess(43, proc.path()), "/usr/bin/gimp");
  EXPECT_EQ(corv::executablePathOfProcess(44, proc.path()), std::nullopt);
}

}  // namespace
