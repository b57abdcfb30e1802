#pragma once
// What the settings interface asks of the actions: the microphone mute (restored at launch
// and termination, its notice switched by the settings window) and the registry's default
// data of a task.
// May call: the actions' microphone mute and registry.

#include <cstdint>
#include <optional>

#include "Mac/Daemon/actions/MicrophoneMute.h"
#include "Mac/Daemon/actions/QBActionRegistry.h"
#include "Mac/Daemon/app/Neighbours.h"

namespace agent {

class AgentActionServices : public ActionServices {
 public:
  // The mute and the registry outlive the services.
  AgentActionServices(MicrophoneMute& microphoneMute, const QBActionRegistry& registry)
      : microphoneMute_(microphoneMute), registry_(registry) {}
  void verifyandUnmute() override { microphoneMute_.verifyandUnmute(); }
  bool isMicrophoneMute() override { return microphoneMute_.isMicrophoneMute(); }
  bool isNotifShown() override { return microphoneMute_.isNotifShown(); }
  void showMuteMicrophoneNotif(bool show) override { microphoneMute_.showMuteMicrophoneNotif(show); }
  std::optional<plist::Dictionary> defaultAssignmentDataForTask(std::int32_t taskId) override {
    const QBActionClass* actionClass = registry_.actionClassForTask(taskId);
    if (!actionClass) return std::nullopt;
    const plist::Value data = actionClass->defaultAssignmentDataForTask(taskId);
    if (const plist::Dictionary* dictionary = data.asDict()) return *dictionary;
    return std::nullopt;
  }

 private:
  MicrophoneMute& microphoneMute_;
  const QBActionRegistry& registry_;
};

}  // namespace agent
