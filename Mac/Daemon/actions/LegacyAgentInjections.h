#pragma once
// The agent's synthetic input for the legacy devices: desktop commands and keys through the
// injector, registry tasks and the dictation action through the action registry.

#include <memory>

#include "Mac/Daemon/devices/legacy/LegacyContext.h"

namespace input {
class QBInjector;
}

class LegacyAgentInjections final : public LegacyInjections {
 public:
  LegacyAgentInjections();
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
  std::unique_ptr<input::QBInjector> injector_;
};
