#include "Mac/Daemon/app/AgentForegroundRoom.h"

#include <filesystem>

#include "Mac/Common/FoundationAdditions/NSFileManager+CorvaneAdditions.h"
#include "Mac/Common/OtherAdditions/AgentNotifications.h"
#include "Mac/Daemon/Utils/AgentLog.h"
#include "Mac/Daemon/app/AgentCore.h"
#include "Mac/Daemon/app/AgentServicesRoom.h"
#include "Mac/Daemon/app/DesktopForegroundApplicationSource.h"
#include "Platform/desktop/GnomeShellForegroundSource.h"

namespace agent {

AgentForegroundRoom::AgentForegroundRoom(AgentCore& core, AgentServicesRoom& services)
    : core_(core),
      services_(services),
      session_(desktop::SessionEnvironment::fromEnvironment()),
      extensionAgreed_(
          core.settings.accessGlobalSettings().getBool(desktop::GnomeShellForegroundSource::kAgreedSettingKey)) {
  follow(extensionAgreed_);
  core_.followForegroundExtensionAnswer([this](bool agreed) { answered(agreed); });
}

AgentForegroundRoom::~AgentForegroundRoom() {
  core_.followForegroundExtensionAnswer(nullptr);
  services_.foreground->stop();
  services_.foreground->setSource(nullptr);
}

void AgentForegroundRoom::follow(bool extensionAgreed) {
  std::string description;
  const desktop::SessionBus bus{
      *core_.connection,
      core_.rearm,
      extensionAgreed,
      [](const std::string& line) { APP_LOG(2, "%s", line.c_str()); },
      kDaemonBusName,
      std::filesystem::path(CorvaneAdditions::userApplicationSupportPathFor("corvane").value_or(std::string()))};
  auto source = desktop::makeForegroundSource(session_, applicationIdentity_, &description, &bus);
  APP_LOG(2, "the application in front: %s", description.c_str());
  services_.foreground->setSource(std::make_shared<DesktopForegroundApplicationSource>(std::move(source), core_.loop));
}

void AgentForegroundRoom::answered(bool agreed) {
  if (agreed == extensionAgreed_ || session_.kind() != desktop::SessionKind::GnomeWayland) return;
  extensionAgreed_ = agreed;
  APP_LOG(2, "the user %s GNOME Shell's foreground window extension", agreed ? "allowed" : "did not allow");
  follow(agreed);
}

}  // namespace agent
