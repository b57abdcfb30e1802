#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

// xcb's XKB header names a field "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>

#include "Platform/input/LayoutCorrection.h"
#include "Platform/input/XkbLayout.h"
#include "Mac/Common/tests/TempDir.h"
#include "testing/Patience.h"
#include "testing/TiedChild.h"

extern char** environ;

namespace input {
namespace {

std::unique_ptr<XkbLayout> layoutNamed(const char* layout, const char* variant = "") {
  auto result = XkbLayout::fromNames(RuleNames{"evdev", "pc105", layout, variant, ""});
  EXPECT_NE(result, nullptr) << layout;
  return result;
}

TEST(LayoutCorrection, UsLayoutKeepsEveryCodeOfTheTable) {
  auto us = layoutNamed("us");
  ASSERT_NE(us, nullptr);
  for (const auto& entry : kLayoutCorrectionTable) {
    EXPECT_EQ(correctedScanCode(entry.virtualKey, us.get()), entry.virtualKey) << int(entry.virtualKey);
  }
}

TEST(LayoutCorrection, KeysFollowTheLayout) {
  struct Case {
    const char* layout;
    uint32_t virtualKey;
    uint32_t corrected;
  };
  const Case cases[] = {
      // AZERTY: A and Q, Z and W trade places; M sits on the US semicolon key.
      {"fr", 0x0c, 0x00}, {"fr", 0x00, 0x0c}, {"fr", 0x06, 0x0d}, {"fr", 0x0d, 0x06},
      {"fr", 0x2e, 0x29}, {"fr", 0x08, 0x08},
      // Digits are shifted on AZERTY: no key types "1" alone, the code stays.
      {"fr", 0x12, 0x12},
      // QWERTZ: Y and Z trade places; "-" sits on the US slash key.
      {"de", 0x10, 0x06}, {"de", 0x06, 0x10}, {"de", 0x1b, 0x2c}, {"de", 0x12, 0x12},
      // Codes outside the table pass unchanged on every layout.
      {"fr", 0x7b, 0x7b}, {"de", 0x24, 0x24}, {"fr", 0x31, 0x31}, {"de", 0xffff, 0xffff},
  };
  for (const auto& c : cases) {
    auto layout = layoutNamed(c.layout);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(correctedScanCode(c.virtualKey, layout.get()), c.corrected)
        << c.layout << " 0x" << std::hex << c.virtualKey;
  }
}

TEST(LayoutCorrection, WithoutLayoutCodesStay) {
  EXPECT_EQ(correctedScanCode(0x0c, nullptr), 0x0cu);
}

TEST(LayoutCorrection, UpperCaseOfNonAsciiCharacters) {
  EXPECT_EQ(upperCase(U'q'), U'Q');
  EXPECT_EQ(upperCase(U'1'), U'1');
  EXPECT_EQ(upperCase(U'é'), U'É');
  EXPECT_EQ(upperCase(U'ß'), U'ß');  // no single upper-case character
}

TEST(XkbLayout, InvalidNamesGiveNoLayout) {
  EXPECT_EQ(XkbLayout::fromNames(RuleNames{"", "", "no-such-layout-here", "", ""}), nullptr);
}

TEST(XkbLayout, ReadsTheSystemKeyboardFile) {
  const ::corv::testing::TempDir folder;
  const auto path = folder / "keyboard";
  {
    std::ofstream file(path);
    file << "# KEYBOARD CONFIGURATION FILE\n"
         << "XKBMODEL=\"pc105\"\nXKBLAYOUT=\"de\"\nXKBVARIANT=\"\"\nXKBOPTIONS='ctrl:nocaps'\n\nBACKSPACE=\"guess\"\n";
  }
  const RuleNames names = readKeyboardFile(path);
  EXPECT_EQ(names.model, "pc105");
  EXPECT_EQ(names.layout, "de");
  EXPECT_EQ(names.variant, "");
  EXPECT_EQ(names.options, "ctrl:nocaps");
  std::filesystem::remove(path);
  const RuleNames missing = readKeyboardFile(path);
  EXPECT_TRUE(missing.layout.empty());
}

// A private X server for the test, on a display number away from the usual ones and
// free at start (other tests of the machine start servers of their own). It does not
// reset when its last client leaves, so clients may come one after another.
class PrivateXServer {
 public:
  PrivateXServer() {
    unsigned seed = static_cast<unsigned>(getpid()) * 7919u;
    for (int attempt = 0; attempt < 20 && display_.empty(); ++attempt) {
      const int number = 200 + static_cast<int>((seed + attempt * 104729u) % 700);
      if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number))) continue;
      start(number);
    }
  }
  ~PrivateXServer() { stop(); }

  const std::string& display() const { return display_; }

  int run(std::vector<std::string> args) const {
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (corv::testing::spawnpTied(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  void start(int number) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {"Xvfb", ":" + std::to_string(number), "-displayfd", "3", "-nolisten", "tcp", "-noreset",
                                      "-screen", "0", "640x480x24"};
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (corv::testing::spawnpTied(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    // Xvfb writes the display number and a newline once it accepts clients; end of
    // file first: it failed. (Closing the pipe before the newline would end it.)
    std::string written;
    char c;
    while (pid_ > 0 && read(fds[0], &c, 1) == 1 && c != '\n') written += c;
    close(fds[0]);
    if (written == std::to_string(number)) {
      display_ = ":" + std::to_string(number);
    } else {
      stop();
    }
  }
  void stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }

  pid_t pid_ = -1;
  std::string display_;
};

// Locks the keyboard group of the server's core keyboard, as a layout switch does.
void lockGroup(const std::string& display, uint8_t group) {
  xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
  ASSERT_EQ(xcb_connection_has_error(connection), 0);
  ASSERT_TRUE(xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                          XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr));
  xcb_void_cookie_t cookie = xcb_xkb_latch_lock_state_checked(connection, XCB_XKB_ID_USE_CORE_KBD, 0, 0, 1, group,
                                                              0, 0, 0);
  xcb_generic_error_t* error = xcb_request_check(connection, cookie);
  EXPECT_EQ(error, nullptr);
  free(error);
  xcb_disconnect(connection);
}

TEST(XkbLayout, FollowsTheXServersKeymap) {
  PrivateXServer server;
  if (server.display().empty()) GTEST_SKIP() << "Xvfb cannot run on this machine";
  ASSERT_EQ(server.run({"setxkbmap", "-display", server.display(), "us"}), 0);
  auto layout = XkbLayout::fromX11(server.display().c_str());
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(correctedScanCode(0x0c, layout.get()), 0x0cu);

  ASSERT_EQ(server.run({"setxkbmap", "-display", server.display(), "fr"}), 0);
  // The change reaches us as an event of the server; wait for it (bounded, a safety net).
  const auto deadline = std::chrono::steady_clock::now() + corv::testing::patience();
  while (correctedScanCode(0x0c, layout.get()) != 0x00 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(correctedScanCode(0x0c, layout.get()), 0x00u);

  // Two groups: the second becomes active when the server locks it.
  ASSERT_EQ(server.run({"setxkbmap", "-display", server.display(), "-layout", "us,de"}), 0);
  while (correctedScanCode(0x10, layout.get()) != 0x10 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(layout->activeGroup(), 0u);
  EXPECT_EQ(correctedScanCode(0x10, layout.get()), 0x10u);

  lockGroup(server.display(), 1);
  while (correctedScanCode(0x10, layout.get()) != 0x06 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(layout->activeGroup(), 1u);
  EXPECT_EQ(correctedScanCode(0x10, layout.get()), 0x06u);
}

TEST(XkbLayout, NoXServerGivesNoLayout) {
  EXPECT_EQ(XkbLayout::fromX11(":4093"), nullptr);
}

}  // namespace
}  // namespace input
