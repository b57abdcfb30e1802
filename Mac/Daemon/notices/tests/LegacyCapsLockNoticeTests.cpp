// A legacy keyboard on the fake driver turns caps lock on: its task's event goes through
// the display dispatcher to the notice centre, which opens one caps-lock window.

#include <gtest/gtest.h>

#include "Mac/Daemon/app/YMKeysLockStatusMenu.h"
#include "Mac/Daemon/app/YMTheatre.h"
#include "Mac/Daemon/devices/legacy/LegacyHIDTasks.h"
#include "Mac/Daemon/devices/legacy/LegacyModels.h"
#include "Mac/Daemon/devices/legacy/YMLegacyHIDDevice.h"
#include "Mac/Daemon/devices/legacy/tests/LegacyRig.h"
#include "Mac/Daemon/notices/YMNotificationCenter.h"
#include "Mac/Daemon/notices/tests/RecordingNoticeWindows.h"
#include "Platform/desktop/StatusItems.h"

namespace agent {
namespace {

TEST(LegacyCapsLockNotice, TheKeyboardsCapsLockOpensOneWindowWithItsPicture) {
  legacytest::LegacyRig rig;
  testing::RecordingNoticeWindows windows;
  YMNotificationCenter::Environment e;
  e.mainLoop = &rig.loop;
  e.windows = &windows;
  e.desktopIsUp = [] { return true; };
  YMNotificationCenter center(std::move(e));
  desktop::RecordingStatusItems panel;
  YMKeysLockStatusMenu menu(panel, rig.loop);
  YMTheatre theatre(center, menu, [](const std::string&) { return std::string(); });
  rig.context.postEvent = [&theatre](YMEvent& event) { theatre.postEvent(event); };

  std::unique_ptr<YMLegacyHIDDevice> device = createLegacyDevice(0xB317, rig.context);
  rig.context.legacyDevices = [&device] { return std::vector<YMLegacyHIDDevice*>{device.get()}; };
  ASSERT_TRUE(device->hidAddTask(kHidTaskOsdCapsLock));
  auto& caps = dynamic_cast<LegacyCapsLockTask&>(*device->hidGetTask(kHidTaskOsdCapsLock));
  caps.setEnableCapsLockOsd(true);
  caps.onDriverEventEnable(*device, false);  // the first report only synchronises
  caps.onDriverEventEnable(*device, true);
  rig.loop.runUntilIdle();

  ASSERT_EQ(windows.made.size(), 1u);
  EXPECT_EQ(windows.made[0]->notice.title, kDaemonOsdTitleCapslockOn);
  EXPECT_EQ(windows.made[0]->notice.identifier, kDaemonOsdCommonIdentifier);
  EXPECT_EQ(windows.made[0]->calls, (std::vector<std::string>{"show"}));
  EXPECT_EQ(windows.loadImageFromResource(windows.made[0]->notice), std::filesystem::path("caps_lock_on.png"));
  // Caps lock off again: the same window takes the other picture.
  windows.made[0]->appeared();
  caps.onDriverEventEnable(*device, false);
  rig.loop.runUntilIdle();
  EXPECT_EQ(windows.made.size(), 1u);
  EXPECT_EQ(windows.made[0]->calls.back(), "setNewImage caps_lock_off.png");
  rig.context.legacyDevices = [] { return std::vector<YMLegacyHIDDevice*>{}; };
  device.reset();
}

}  // namespace
}  // namespace agent
