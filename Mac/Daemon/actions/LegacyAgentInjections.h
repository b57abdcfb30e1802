#pragma once
// The agent's synthetic input for the legacy devices: desktop commands, keys through the
// actions' injector, tasks of the registry the composition hands it, and the dictation action.

#include <memory>

#include "Mac/Daemon/devices/legacy/LegacyContext.h"

class QBActionRegistry;
struct ActionContext;

namespace input {
class QBInjector;
}

class LegacyAgentInjections final : public LegacyInjections {
 public:
  // The registry whose tasks runTask runs with the actions' context; both must outlive
  // the injections.
  LegacyAgentInjections(const QBActionRegistry& registry, const ActionContext& actions);
  ~LegacyAgentInjections() override;
  void smartZoom() override;
  void missionControl() override;
  void appExpose() override;
  void launchpad() override;
  void dashboard() override;
  void dictionaryLookup() override;
  void moveToLeftSpace() override;
  void moveToRightSpace() override;
  void runTask(int32_t taskId) override;
  void dictation() override;
  void postKeyCode(uint16_t keyCode, bool down) override;

 private:
  input::QBInjector& injector();
  const QBActionRegistry& registry_;
  const ActionContext& actions_;
  std::unique_ptr<input::QBInjector> injector_;
};
