#pragma once
// The keyboard dial's reports: scaled by the dial's speed and fed into the state machine,
// whose gestures go to the foreground application's plug-in (the tool-value task) or run
// as the agent's tasks, with the overlay drawn either way and the dial's ratchet mode kept
// in line with the task or tool option in use. Main thread (the state machine's alarm runs
// on the main loop it is handed too).

#include <cstdint>
#include <string>
#include <utility>

#include "CrossPlatform/plugin_manager/src/GUID.h"
#include "CrossPlatform/plugin_manager/src/OverlayBinding.h"
#include "CrossPlatform/plugin_manager/src/PluginHostState.h"
#include "CrossPlatform/plugin_manager/src/PluginManager.h"
#include "CrossPlatform/plugin_manager/src/RegisteredPluginList.h"
#include "CrossPlatform/plugin_manager/src/VantorStateMachine.h"

class DialEvents : public VantorStateMachine::StateMachineActions {
 public:
  using VantorEvent = PluginManager::EventHandler::VantorEvent;
  using VantorGestureState = PluginManager::EventHandler::VantorGestureState;
  static constexpr const char* kToolValueTask = "changetoolvalue";
  static constexpr const char* kTextSizeOption = "textSize";
  // Where a gesture goes: the task and, with a registered plug-in serving it, that plug-in.
  struct DialTask {
    std::uint32_t taskId = 0;
    std::string taskName;
    GUID pluginGUID = GUID::Empty();
    GUID sessionGUID = GUID::Empty();
    RegisteredPluginList::Ptr plugin;  // null: the global package's task
  };

  // `loop`: the main loop (which outlives the events) the state machine runs on.
  DialEvents(PluginHostState& state, OverlayBinding& overlay, runloop::RunLoop& loop)
      : state_(state), overlay_(overlay), vantorStateMachine_(this, loop) {}
  DialEvents(const DialEvents&) = delete;
  DialEvents& operator=(const DialEvents&) = delete;

  void Feature4600Event(std::uint32_t modelId, std::uint32_t unitId, PluginManager::VantorEventData data);
  void IgnoreVantor(bool ignore);
  static int GetSpeedFactor(std::int32_t speed);
  static VantorGestureState GetGestureState(bool start, bool active);
  DialTask TaskForEvent(VantorEvent event, bool wantTaskId = true);
  bool RatchetEnabledForTask(std::uint32_t modelId, const GUID& pluginGUID, const std::string& taskName);
  void UpdateRatchetMode();
  int IsToolOptionFlaggedForLocalExecution(std::uint32_t modelId, const GUID& pluginGUID, const std::string& tool,
                                           const std::string& option);
  // The installed global package's GUID; the empty GUID (logged) when there is none.
  GUID InstalledGlobalPluginGUID() const;
  void OnTouch(bool touching) override;
  void OnTap() override;
  void OnRotateStartStop(bool start, int slot, int ratchet) override;
  void OnRotate(int slot, int ratchet) override;
  void OnPressTurnStartStop(bool start, int slot, int ratchet) override;
  void OnPressTurn(int slot, int ratchet) override;
  void OnPress() override;
  void HandleTurn(std::uint32_t modelId, std::uint32_t unitId, bool start, bool active, int slot, int ratchet);
  void HandlePressTurn(std::uint32_t modelId, std::uint32_t unitId, bool start, bool active, int slot, int ratchet);
  VantorStateMachine& vantorStateMachine() { return vantorStateMachine_; }
  bool ratchetModeCurrent() const { return ratchetModeCurrent_; }
  // Whether the dial's ratchet mode has been sent to the agent since the dial connected.
  bool ratchetModeSent() const { return ratchetModeSent_; }
  void setRatchetModeSent(bool sent) { ratchetModeSent_ = sent; }

 private:
  // The plug-in's trimmed current tool and its option for it; empty without a plug-in.
  static std::pair<std::string, std::string> CurrentToolAndOption(const RegisteredPluginList::Ptr& plugin);

  PluginHostState& state_;
  OverlayBinding& overlay_;
  VantorStateMachine vantorStateMachine_;
  bool ignoreVantor_ = false;
  bool screenMasked_ = false;
  bool agentTurnActive_ = false;
  std::uint32_t agentTurnTaskId_ = 0;
  bool agentTurnFromToolOption_ = false;
  bool ratchetModeSent_ = false;
  bool ratchetModeCurrent_ = false;
  bool ratchetModeRequested_ = false;
};
