#include "Mac/Daemon/app/AgentInputRoom.h"

#include <cstdlib>

#include "Mac/Daemon/app/AgentCore.h"
#include "Platform/desktop/PortalScreenshots.h"
#include "Platform/input/DesktopGestureTranslator.h"
#include "Platform/runloop/RunLoop.h"

namespace agent {

namespace {

ActionPlatform actionPlatformOf(AgentCore& core) {
  ActionPlatform platform = makeSystemActionPlatform(core.userDefaults);
  platform.screenshots = std::make_shared<desktop::PortalScreenshots>(*core.connection, core.rearm);
  return platform;
}

LinuxChords chordsOfSession(const defaults::UserDefaults& userDefaults) {
  const char* currentDesktop = std::getenv("XDG_CURRENT_DESKTOP");
  return LinuxChords::ofSession(userDefaults.object(LinuxChords::kSettingKey).value_or(plist::Value()),
                                currentDesktop ? currentDesktop : "");
}

}  // namespace

AgentInputRoom::AgentInputRoom(AgentCore& core)
    : output(input::makeSystemOutputQueue()),
      keyRepeat(SystemKeyRepeat::createDesktop(core.loop)),
      actionPlatform(actionPlatformOf(core)),
      actionInjector(*output),
      chords(chordsOfSession(core.userDefaults)),
      desktopCommands(actionInjector, chords, actionPlatform.workspace),
      injectors(*output, std::make_shared<input::InjectorSharedState>([] { return runloop::Clock::now(); }),
                input::DesktopGestureTranslator::injectorMaker(desktopCommands)),
      gesturePreferences(core.userDefaults, core.notifications, desktopCommands, core.loop) {}

}  // namespace agent
