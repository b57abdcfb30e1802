// Modifier keys without an X server: the keyboards' key state from event nodes in a folder
// of the test's own (a reader standing in for the kernel's answers to each node), and the
// agent's own virtual keyboard where no keyboard can be read.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Platform/input/Log.h"
#include "Platform/input/ModifierState.h"
#include "Platform/input/OutputQueue.h"
#include "Platform/input/RecordingSink.h"
#include "Platform/input/UnavailableOutput.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace input {
namespace {

struct Folder {
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "corv-input-XXXXXX").string();
    path = mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
  }
  ~Folder() {
    std::error_code error;
    std::filesystem::remove_all(path, error);
  }
  std::filesystem::path path;
};

// What each node "is": its supported keys and those down now, by file name.
struct FakeKernel {
  struct Device {
    std::vector<int> supported, down;
    bool answers = true;
  };
  std::map<std::string, Device> devices;

  EvdevModifierState::KeyBitsReader reader() {
    return [this](int fd, bool supported, std::bitset<KEY_CNT>& bits) {
      std::error_code error;
      const auto name = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error).filename().string();
      const auto it = devices.find(name);
      if (error || it == devices.end() || !it->second.answers) return false;
      bits.reset();
      for (int key : supported ? it->second.supported : it->second.down) bits.set(std::size_t(key));
      return true;
    };
  }
};


TEST(ModifierState, ReadableKeyboardsTellTheModifiersHeldOnAnyOfThem) {
  Folder folder;
  const std::vector<int> keyboardKeys{KEY_A, KEY_LEFTSHIFT, KEY_RIGHTSHIFT, KEY_LEFTALT, KEY_RIGHTALT, KEY_LEFTCTRL};
  FakeKernel kernel;
  kernel.devices["event0"] = {keyboardKeys, {}};
  kernel.devices["event1"] = {{BTN_LEFT, BTN_RIGHT}, {BTN_LEFT}};  // a mouse
  kernel.devices["event2"] = {keyboardKeys, {KEY_RIGHTSHIFT}};
  kernel.devices["event3"] = {keyboardKeys, {}, false};  // gone, or not an input device
  kernel.devices["mouse0"] = {keyboardKeys, {KEY_LEFTCTRL}};  // no event node
  for (const auto& [name, device] : kernel.devices) std::ofstream(folder.path / name) << "";
  UnavailableOutput nowhere("the keyboards are read");

  std::vector<std::string> lines;
  setLogSink([&](LogLevel, std::string_view, std::string_view message) { lines.emplace_back(message); });
  auto state = makeModifierStateWithoutX(nowhere.queue(), folder.path, kernel.reader());
  setLogSink({});
  ASSERT_NE(dynamic_cast<EvdevModifierState*>(state.get()), nullptr);
  EXPECT_EQ(dynamic_cast<EvdevModifierState*>(state.get())->keyboards(), 2u);
  EXPECT_EQ(lines, std::vector<std::string>{"modifier keys without an X server: from the key state of 2 keyboards (evdev)"});

  EXPECT_TRUE(state->shiftHeld());
  EXPECT_FALSE(state->altHeld());
  kernel.devices["event2"].down = {};
  kernel.devices["event0"].down = {KEY_LEFTALT, KEY_A};
  EXPECT_FALSE(state->shiftHeld());
  EXPECT_TRUE(state->altHeld());
  EXPECT_EQ(state->held(), modifierOfEvdevKey(KEY_LEFTALT));
}

TEST(ModifierState, WithoutAReadableKeyboardTheAgentsOwnHeldModifiersCount) {
  Folder folder;
  FakeKernel kernel;
  kernel.devices["event0"] = {{BTN_LEFT}, {}};
  std::ofstream(folder.path / "event0") << "";
  runloop::ManualRunLoop loop;
  OutputQueue queue(loop, std::make_unique<RecordingSink>());
  std::vector<std::string> lines;
  setLogSink([&](LogLevel, std::string_view, std::string_view message) { lines.emplace_back(message); });
  auto state = makeModifierStateWithoutX(queue, folder.path, kernel.reader());
  auto missing = makeModifierStateWithoutX(queue, folder.path / "none", kernel.reader());
  setLogSink({});
  ASSERT_NE(dynamic_cast<InjectedModifierState*>(state.get()), nullptr);
  ASSERT_NE(dynamic_cast<InjectedModifierState*>(missing.get()), nullptr);
  EXPECT_EQ(lines.front(), "modifier keys without an X server: from the agent's own virtual keyboard");

  // The modifiers the queue it was handed holds.
  EXPECT_EQ(state->held(), 0);
  const ModifierSet shift = modifierOfEvdevKey(KEY_LEFTSHIFT);
  ASSERT_TRUE(queue.holdModifiers(shift, true));
  loop.runUntilIdle();
  EXPECT_TRUE(state->shiftHeld());
  ASSERT_TRUE(queue.holdModifiers(shift, false));
  loop.runUntilIdle();
  EXPECT_FALSE(state->shiftHeld());
}

TEST(ModifierState, AWaylandSessionIsToldByItsTypeElseByItsDisplay) {
  struct Row {
    const char* type;
    const char* display;
    bool wayland;
  } rows[] = {{"wayland", nullptr, true}, {"x11", "wayland-0", false}, {nullptr, "wayland-0", true},
              {nullptr, nullptr, false},  {"", "", false}};
  for (const Row& row : rows) {
    row.type ? setenv("XDG_SESSION_TYPE", row.type, 1) : unsetenv("XDG_SESSION_TYPE");
    row.display ? setenv("WAYLAND_DISPLAY", row.display, 1) : unsetenv("WAYLAND_DISPLAY");
    EXPECT_EQ(waylandSession(), row.wayland) << (row.type ? row.type : "-") << " " << (row.display ? row.display : "-");
  }
  unsetenv("XDG_SESSION_TYPE");
  unsetenv("WAYLAND_DISPLAY");
}

}  // namespace
}  // namespace input
