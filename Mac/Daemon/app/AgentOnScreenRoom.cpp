#include "Mac/Daemon/app/AgentOnScreenRoom.h"

#include <unistd.h>

#include "Mac/Common/OtherAdditions/PathUtils.h"
#include "Mac/Daemon/Utils/AgentLog.h"
#include "Mac/Daemon/app/AgentCore.h"
#include "Mac/Daemon/app/AgentWindowApplication.h"
#include "Platform/ipc/SenderCheck.h"

namespace agent {

namespace {

YMNotificationCenter::Environment noticeEnvironment(runloop::RunLoop& loop, NoticeWindows& windows,
                                                    desktop::DesktopSessionServices& desktopSession) {
  YMNotificationCenter::Environment environment;
  environment.mainLoop = &loop;
  environment.windows = &windows;
  environment.desktopIsUp = [&desktopSession] { return desktopSession.desktopIsUp(); };
  environment.log = [](const std::string& line) { APP_LOG(2, "%s", line.c_str()); };
  return environment;
}

}  // namespace

AgentOnScreenRoom::AgentOnScreenRoom(AgentCore& core)
    : panelItems(*core.connection, core.loop, "CorvMgrDaemon", core.rearm, geteuid(),
                 std::make_unique<ipc::BusSenderCheck>(*core.connection, core.rearm),
                 [](int level, const std::string& line) { APP_LOG(level, "[StatusNotifierItems] %s", line.c_str()); }),
      keysLockStatusMenu(panelItems, core.loop),
      desktopSession(*core.connection, core.rearm),
      noticeWindows(PathUtils::GetResourcesFolder() / "Notices", noticeScreens),
      noticeCenter(noticeEnvironment(core.loop, noticeWindows, desktopSession)),
      theatre(noticeCenter, keysLockStatusMenu, core.texts),
      sessionDisplay(*core.connection, core.rearm,
                     [&windows = core.windows](const std::string& display) { windows.displayNamed(display); }),
      sessionDisplayAsked_(core.windows, sessionDisplay) {}

AgentOnScreenRoom::SessionDisplayAsked::SessionDisplayAsked(AgentWindowApplication& windows,
                                                            desktop::SystemdManagerDisplay& display)
    : windows(windows) {
  windows.askForDisplayWith([&display] { display.readNow(); });
}

AgentOnScreenRoom::SessionDisplayAsked::~SessionDisplayAsked() { windows.askForDisplayWith(nullptr); }

}  // namespace agent
