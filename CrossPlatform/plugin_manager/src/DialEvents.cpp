#include "CrossPlatform/plugin_manager/src/DialEvents.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <limits>

#include "CrossPlatform/plugin_manager/src/PluginLog.h"
#include "CrossPlatform/plugin_manager/src/ToolState.h"

using plugin_log::kPluginManager;

namespace {

constexpr const char* kTextTools[] = {"typeCreateOrEditTool", "typeVerticalCreateOrEditTool",
                                      "typeVerticalCreateMaskTool", "typeCreateMaskTool"};

// Speed factors by the absolute speed: below the first threshold 1.
struct SpeedStep {
  std::int64_t from;
  int factor;
};
constexpr SpeedStep kSpeedSteps[] = {{200, 10}, {80, 2}};

std::string trimmed(const std::string& text) {
  const auto isSpace = [](unsigned char c) { return std::isspace(c) != 0; };
  const auto first = std::find_if_not(text.begin(), text.end(), isSpace);
  const auto last = std::find_if_not(text.rbegin(), text.rend(), isSpace).base();
  return first < last ? std::string(first, last) : std::string();
}

bool isTextTool(const std::string& tool) {
  return std::find(std::begin(kTextTools), std::end(kTextTools), tool) != std::end(kTextTools);
}

const char* startStop(bool start) { return start ? "Start" : "Stop"; }

std::int32_t saturated(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

int DialEvents::GetSpeedFactor(std::int32_t speed) {
  const std::int64_t magnitude = std::llabs(static_cast<std::int64_t>(speed));
  for (const SpeedStep& step : kSpeedSteps)
    if (magnitude >= step.from) return step.factor;
  return 1;
}

DialEvents::VantorGestureState DialEvents::GetGestureState(bool start, bool active) {
  if (start) return VantorGestureState::EventStart;
  return active ? VantorGestureState::EventContinue : VantorGestureState::EventEnd;
}

void DialEvents::IgnoreVantor(bool ignore) {
  PLUGIN_LOG(kPluginManager, 3, "Vantor will %s ignore", ignore ? "be" : "not be");
  ignoreVantor_ = ignore;
}

void DialEvents::Feature4600Event(std::uint32_t modelId, std::uint32_t unitId, PluginManager::VantorEventData data) {
  if (ignoreVantor_) {
    PLUGIN_LOG(kPluginManager, 3, "===> IGNORING Raw vantor data: prox:%d tap:%d press:%d rotate:%d touch:%d",
               data.proximity, data.tap, data.press, data.rotation, data.touch);
    return;
  }
  PLUGIN_LOG(kPluginManager, 3, "===> Raw vantor data: prox:%d tap:%d press:%d rotate:%d touch:%d", data.proximity,
             data.tap, data.press, data.rotation, data.touch);
  if (!state_.eventHandler) {
    PLUGIN_LOG(kPluginManager, 1, "No event handler for dial events: the dial report is dropped.");
    return;
  }
  state_.lastDialModelId = modelId;
  state_.lastDialUnitId = unitId;
  data.slot = saturated(static_cast<std::int64_t>(data.slot) * GetSpeedFactor(data.speed));
  if ((data.rotation == 1 || data.touch == 1) && state_.renderer) screenMasked_ = state_.renderer->isScreenMasked();

  VantorStateMachine& machine = vantorStateMachine_;
  const auto feed = [](const char* input) { PLUGIN_LOG(kPluginManager, 3, "Vantor State machine: %s", input); };
  if (data.touch == 1) feed("TouchStart"), machine.TouchStart();
  if (data.tap == 1) feed("Tap"), machine.Tap();
  switch (data.rotation) {
    case 0:
      feed("RotateInactive");
      machine.RotateInactive();
      break;
    case 1:
      PLUGIN_LOG(kPluginManager, 3,
                 "Vantor State machine: RotateStart, slot = %d (post ballistics), ratchet = %d, speed = %d", data.slot,
                 data.ratchet, data.speed);
      machine.RotateStart(data.slot, data.ratchet, data.speed);
      break;
    case 2:
      PLUGIN_LOG(kPluginManager, 3,
                 "Vantor State machine: RotateProgress, slot = %d (post ballistics), ratchet = %d, speed = %d",
                 data.slot, data.ratchet, data.speed);
      machine.RotateProgress(data.slot, data.ratchet, data.speed);
      break;
    case 3:
      feed("RotateStop");
      machine.RotateStop();
      break;
    default:
      break;
  }
  if (data.press == 5) feed("PressStop"), machine.PressStop();
  else if (data.press == 3) feed("PressLong"), machine.PressLong();
  else if (data.press == 1) feed("PressStart"), machine.PressStart();
  if (data.touch == 3) feed("TouchStop"), machine.TouchStop();
  if (data.proximity == 3) feed("ProximityStop"), machine.ProximityStop();
  else if (data.proximity == 1) feed("ProximityStart"), machine.ProximityStart();
}

GUID DialEvents::InstalledGlobalPluginGUID() const {
  if (const auto global = state_.FindGlobalPlugin()) return global->PluginGUID();
  PLUGIN_LOG(kPluginManager, 0,
             "Could not retrieve global plugin GUID. This is probably caused by incorrect global plugin manifest "
             "installation.");
  return GUID::Empty();
}

std::pair<std::string, std::string> DialEvents::CurrentToolAndOption(const RegisteredPluginList::Ptr& plugin) {
  if (!plugin) return {};
  std::string tool = trimmed(plugin->CurrentToolId());
  std::string option = plugin->CurrentToolOption(tool);
  return {std::move(tool), std::move(option)};
}

DialEvents::DialTask DialEvents::TaskForEvent(VantorEvent event, bool wantTaskId) {
  DialTask task;
  if (!state_.eventHandler) return task;
  std::string applicationPath = state_.foregroundPath;
  if (screenMasked_) {
    PLUGIN_LOG(kPluginManager, 2, "Ignoring active application");
    applicationPath.clear();
  }
  std::string taskName = state_.eventHandler->TaskIdForEventAndApplication(
      state_.lastDialModelId, state_.lastDialUnitId, event, applicationPath);

  RegisteredPluginList::Ptr plugin;
  if (!taskName.empty() && !applicationPath.empty()) {
    PLUGIN_LOG(kPluginManager, 2, "TaskIdName %s", taskName.c_str());
    plugin = state_.FindPluginForForegroundApplication();
    if (!plugin)
      PLUGIN_LOG(kPluginManager, 2, "No registered plugin found for active app %s", state_.foregroundPath.c_str());
  } else {
    PLUGIN_LOG(kPluginManager, 2, "Reverting to global task, taskIdName=%s, appPath=%s", taskName.c_str(),
               applicationPath.c_str());
  }

  if (plugin) {
    const IPlugin::Ptr package = plugin->isEnabled() ? state_.FindPlugin(plugin->PluginGUID()) : nullptr;
    bool served = false;
    if (!plugin->isEnabled()) {
      PLUGIN_LOG(kPluginManager, 2, "Reverting to global task, plugin %s not enabled", plugin->ExecutablePath().c_str());
    } else if (!package) {
      PLUGIN_LOG(kPluginManager, 1,
                 "Could not find plugin with GUID: %s. This probably means the plugin metadata was not properly "
                 "installed.",
                 plugin->PluginGUID().ToString().c_str());
    } else {
      bool found = false;
      const int taskId = package->TaskIdForTaskName(state_.lastDialModelId, taskName, found);
      const bool toolValue = taskName == kToolValueTask;
      if (!found)
        PLUGIN_LOG(kPluginManager, 1, "No task ID: %s for plugin: %s. Trying to use task ID from global plugin.",
                   taskName.c_str(), package->PluginGUID().ToString().c_str());
      if (toolValue && ToolState::IsUnsupportedTool(trimmed(plugin->CurrentToolId()))) {
        PLUGIN_LOG(kPluginManager, 2, "Reverting to global task, unsupported tool (%s)",
                   plugin->CurrentToolId().c_str());
      } else if (found || toolValue) {
        PLUGIN_LOG(kPluginManager, 3, "For application: %s taskName = %s TaskId = %d", state_.foregroundPath.c_str(),
                   taskName.c_str(), taskId);
        served = true;
        task.taskId = static_cast<std::uint32_t>(taskId);
      }
    }
    if (served) {
      task.taskName = taskName;
      task.pluginGUID = plugin->PluginGUID();
      task.sessionGUID = plugin->SessionGUID();
      task.plugin = plugin;
      return task;
    }
  }

  // The global package's task.
  const IPlugin::Ptr global = state_.FindGlobalPlugin();
  if (!global) return task;
  if (taskName == kToolValueTask) {
    PLUGIN_LOG(kPluginManager, 1,
               "Current profile task is set to \"changetoolvalue\" but there is no registered plugin for it or we "
               "reverted back to using the global plugin.");
    taskName = state_.eventHandler->TaskIdForEventAndApplication(state_.lastDialModelId, state_.lastDialUnitId, event,
                                                                 std::string());
    if (taskName == kToolValueTask) taskName.clear();
  }
  if (wantTaskId) {
    bool found = false;
    task.taskId = static_cast<std::uint32_t>(global->TaskIdForTaskName(state_.lastDialModelId, taskName, found));
    PLUGIN_LOG(kPluginManager, 3, "Global: %s taskName = %s TaskId = %d", applicationPath.c_str(), taskName.c_str(),
               static_cast<int>(task.taskId));
  }
  task.taskName = taskName;
  task.pluginGUID = global->PluginGUID();
  task.sessionGUID = global->PluginGUID();
  return task;
}

bool DialEvents::RatchetEnabledForTask(std::uint32_t modelId, const GUID& pluginGUID, const std::string& taskName) {
  IPlugin::Ptr package = state_.FindPlugin(pluginGUID);
  if (!package) {
    PLUGIN_LOG(kPluginManager, 1, "Couldn't find either plugin");
    return false;
  }
  if (!package->HasTask(modelId, taskName)) {
    PLUGIN_LOG(kPluginManager, 2, "Registered plugin does not have task, using global");
    package = state_.FindGlobalPlugin();
    if (!package) {
      PLUGIN_LOG(kPluginManager, 1, "Couldn't find global plugin");
      return false;
    }
  }
  const bool ratchet = package->RatchetModeForTaskName(modelId, taskName);
  PLUGIN_LOG(kPluginManager, 2, "%s mode for task %s", ratchet ? "Ratchet" : "Free Wheel", taskName.c_str());
  return ratchet;
}

void DialEvents::UpdateRatchetMode() {
  if (ratchetModeSent_ && ratchetModeCurrent_ == ratchetModeRequested_) {
    PLUGIN_LOG(kPluginManager, 3, "Already in requested mode: ");
    return;
  }
  PLUGIN_LOG(kPluginManager, 3, "Changing vantor mode to: %s", ratchetModeRequested_ ? "Ratchet" : "Free wheel");
  if (state_.eventHandler) state_.eventHandler->SetRatchetMode(ratchetModeRequested_);
  ratchetModeCurrent_ = ratchetModeRequested_;
  ratchetModeSent_ = true;
}

int DialEvents::IsToolOptionFlaggedForLocalExecution(std::uint32_t modelId, const GUID& pluginGUID,
                                                     const std::string& tool, const std::string& option) {
  const IPlugin::Ptr package = state_.FindPlugin(pluginGUID);
  if (!package || !package->HasBuiltinAction(modelId, tool, option)) return 0;
  PLUGIN_LOG(kPluginManager, 3, "Tool: %s option: %s handled by the daemon.", tool.c_str(), option.c_str());
  return package->TaskIdForToolOption(modelId, tool, option);
}

void DialEvents::OnTouch(bool touching) {
  PLUGIN_LOG(kPluginManager, 3, "===> Vantor State machine: OnTouch(%s)", startStop(touching));
  state_.vantorTouching = touching;
  state_.overlayDismissed = false;
  const DialTask task = TaskForEvent(VantorEvent::Rotate, false);
  const std::string plugin = task.pluginGUID.ToString();
  const std::string session = task.sessionGUID.ToString();
  if (task.plugin) task.plugin->TouchEvent(touching, state_.lastDialModelId, state_.lastDialUnitId, task.taskName);
  if (touching && task.taskName == kToolValueTask && task.plugin) {
    PLUGIN_LOG(kPluginManager, 3, "toolChange (pluginGUID = %s)", plugin.c_str());
    const auto [tool, option] = CurrentToolAndOption(task.plugin);
    if (state_.renderer) state_.renderer->toolChange(plugin, session, tool, option);
  }
  PLUGIN_LOG(kPluginManager, 3, "vantorTouch (pluginGUID = %s, %s, %s)", plugin.c_str(), touching ? "start" : "stop",
             task.taskName.c_str());
  if (state_.renderer) state_.renderer->vantorTouch(plugin, session, touching, task.taskName);
  if (touching && task.plugin && task.plugin->PluginGUID() == PluginHostState::IllustratorPluginGUID())
    state_.illustratorCleanup.PerformGarbageCollection(task.plugin->ExecutablePath());
}

void DialEvents::OnTap() {
  const DialTask task = TaskForEvent(VantorEvent::Rotate, false);
  if (task.taskName != kToolValueTask || !task.plugin) {
    PLUGIN_LOG(kPluginManager, 3, "vantorTap ignored for fixed task %s", task.taskName.c_str());
    return;
  }
  const std::string plugin = task.pluginGUID.ToString();
  const std::string session = task.sessionGUID.ToString();
  PLUGIN_LOG(kPluginManager, 3, "vantorTap (pluginGUID = %s)", plugin.c_str());
  if (!state_.renderer) return;
  const std::string tool = task.plugin->CurrentToolId();
  state_.renderer->toolChange(plugin, session, tool, task.plugin->CurrentToolOption(tool));
  const std::string answer = state_.renderer->vantorTap(plugin, session);
  if (answer.empty()) return;
  PLUGIN_LOG(kPluginManager, 3, "vantorTap returned %s", answer.c_str());
  task.plugin->SetCurrentToolOption(answer);
}

void DialEvents::OnRotateStartStop(bool start, int slot, int ratchet) {
  PLUGIN_LOG(kPluginManager, 3, "===> Vantor State machine: OnRotate(%s), slot = %d, ratchet = %d", startStop(start),
             slot, ratchet);
  HandleTurn(state_.lastDialModelId, state_.lastDialUnitId, start, false, slot, ratchet);
}

void DialEvents::OnRotate(int slot, int ratchet) {
  PLUGIN_LOG(kPluginManager, 3, "===> Vantor State machine: OnRotate, slot = %d, ratchet = %d", slot, ratchet);
  HandleTurn(state_.lastDialModelId, state_.lastDialUnitId, false, true, slot, ratchet);
}

void DialEvents::OnPressTurnStartStop(bool start, int slot, int ratchet) {
  PLUGIN_LOG(kPluginManager, 3, "===> Vantor State machine: OnPressTurn(%s), slot = %d, ratchet = %d",
             startStop(start), slot, ratchet);
  HandlePressTurn(state_.lastDialModelId, state_.lastDialUnitId, start, false, slot, ratchet);
}

void DialEvents::OnPressTurn(int slot, int ratchet) {
  PLUGIN_LOG(kPluginManager, 3, "===> Vantor State machine: OnPressTurn, slot = %d, ratchet = %d", slot, ratchet);
  HandlePressTurn(state_.lastDialModelId, state_.lastDialUnitId, false, true, slot, ratchet);
}

void DialEvents::OnPress() {
  PLUGIN_LOG(kPluginManager, 3, "===> Vantor State machine: OnPress");
  if (!state_.eventHandler) return;
  const DialTask task = TaskForEvent(VantorEvent::Press);
  state_.eventHandler->ExecuteTask(state_.lastDialModelId, state_.lastDialUnitId, task.taskId, VantorEvent::Press,
                                   VantorGestureState::SinglePress, 0, 0, false);
  if (!task.plugin) {
    PLUGIN_LOG(kPluginManager, 2, "Could not find foreground plugin.  Not sending raw vantor data to overlay.");
  } else if (task.taskName == kToolValueTask) {
    const std::string plugin = task.pluginGUID.ToString();
    const std::string session = task.sessionGUID.ToString();
    if (state_.renderer) state_.renderer->vantorPress(plugin, session, true);
    if (state_.renderer) state_.renderer->vantorPress(plugin, session, false);
  } else {
    PLUGIN_LOG(kPluginManager, 2, "taskIdName %s not changetoolvalue.  Not sending raw vantor data to overlay.",
               task.taskName.c_str());
  }
}

void DialEvents::HandleTurn(std::uint32_t modelId, std::uint32_t unitId, bool start, bool active, int slot,
                            int ratchet) {
  if (!state_.eventHandler) return;
  DialTask task = TaskForEvent(VantorEvent::Rotate);
  const bool toolValue = task.taskName == kToolValueTask;
  auto [tool, option] = CurrentToolAndOption(task.plugin);
  if (option != kTextSizeOption && isTextTool(tool)) {
    PLUGIN_LOG(kPluginManager, 3, "Forcing the tool option to be textSize for text tool in photoshop");
    option = kTextSizeOption;
  }

  // Ratchet mode, and whether a tool option hands the turn to the agent.
  int localTaskId = 0;
  if (toolValue) {
    localTaskId = IsToolOptionFlaggedForLocalExecution(modelId, task.pluginGUID, tool, option);
    if (localTaskId != 0) task.taskId = static_cast<std::uint32_t>(localTaskId);
    if (const IPlugin::Ptr package = state_.FindPlugin(task.pluginGUID)) {
      ratchetModeRequested_ = package->RatchetMode(modelId, tool, option);
      PLUGIN_LOG(kPluginManager, 2, "%s mode for plugin tool %s option %s",
                 ratchetModeRequested_ ? "Ratchet" : "Free Wheel", tool.c_str(), option.c_str());
      if (tool.empty())
        PLUGIN_LOG(kPluginManager, 1, "Current tool is empty. Not changing ratchet mode yet.");
      else
        UpdateRatchetMode();
    } else {
      PLUGIN_LOG(kPluginManager, 2, "task is changetoolvalue but plugin not found");
    }
  } else {
    ratchetModeRequested_ = RatchetEnabledForTask(modelId, task.pluginGUID, task.taskName);
    UpdateRatchetMode();
  }

  if (ratchet == 0 && active && ratchetModeCurrent_) {
    PLUGIN_LOG(kPluginManager, 1, "Rachet mode but no ratchet motion detected. Ignoring this event.");
    return;
  }

  const bool agentStep = localTaskId != 0 || !toolValue || !task.plugin;
  bool switched = false;
  if (!start) {
    bool sameOwner = false;
    if (agentTurnActive_) {
      sameOwner = agentStep && task.taskId == agentTurnTaskId_;
      if (!sameOwner) {
        PLUGIN_LOG(kPluginManager, 3, "Active turn moved away from a local task.  Ending task.");
        state_.eventHandler->ExecuteTask(modelId, unitId, agentTurnTaskId_, VantorEvent::Rotate,
                                         VantorGestureState::EventEnd, 0, 0, agentTurnFromToolOption_);
      }
    } else {
      sameOwner = !agentStep;
      if (!sameOwner) PLUGIN_LOG(kPluginManager, 3, "Active turn moved away from a plugin");
    }
    if (!sameOwner) {
      if (!state_.overlayDismissed) {
        PLUGIN_LOG(kPluginManager, 3, "Dismissing overlay");
        overlay_.sendDismissalToOverlayManager();
      } else {
        PLUGIN_LOG(kPluginManager, 3, "Overlay already dismissed");
      }
      if (!active) {
        PLUGIN_LOG(kPluginManager, 3, "Converting active turn end event by discarding it");
        return;
      }
      PLUGIN_LOG(kPluginManager, 3, "Converting active turn continue event to a start");
      OnTouch(true);
      start = true;
      active = false;
      switched = true;
    }
  }
  if (!switched && state_.overlayDismissed) OnTouch(true);

  const std::string plugin = task.pluginGUID.ToString();
  const std::string session = task.sessionGUID.ToString();
  if (agentStep) {
    PLUGIN_LOG(kPluginManager, 3, "-- Local task / tool option execution");
    const bool fromToolOption = localTaskId != 0 && toolValue;
    if (start) {
      agentTurnActive_ = true;
      agentTurnTaskId_ = task.taskId;
      agentTurnFromToolOption_ = fromToolOption;
      PLUGIN_LOG(kPluginManager, 3, "Starting a local task id=%d local=%d", static_cast<int>(task.taskId),
                 localTaskId);
    }
    state_.eventHandler->ExecuteTask(modelId, unitId, task.taskId, VantorEvent::Rotate, GetGestureState(start, active),
                                     slot, ratchet, fromToolOption);
    if (toolValue) {
      if (state_.renderer) state_.renderer->toolUpdate(plugin, session, tool, option, std::string());
    } else {
      PLUGIN_LOG(kPluginManager, 3, "vantorTouch (pluginGUID = %s, startOrActive=%s, task=%s)", plugin.c_str(),
                 start || active ? "true" : "false", task.taskName.c_str());
      if (state_.renderer) state_.renderer->vantorTouch(plugin, session, start || active, task.taskName);
    }
  } else {
    if (start) {
      agentTurnActive_ = false;
      agentTurnTaskId_ = 0;
      agentTurnFromToolOption_ = false;
      PLUGIN_LOG(kPluginManager, 3, "Starting a plugin task %s", task.taskName.c_str());
    }
    const auto [currentTool, currentOption] = CurrentToolAndOption(task.plugin);
    task.plugin->TurnEvent(modelId, unitId, task.taskName, slot, ratchet, currentTool, currentOption);
  }

  if (!task.plugin) {
    PLUGIN_LOG(kPluginManager, 2, "Could not find foreground plugin.  Not sending raw vantor data to plugin overlay.");
  } else if (toolValue) {
    if (state_.renderer) state_.renderer->vantorTurn(plugin, session, start, active, slot);
  } else {
    PLUGIN_LOG(kPluginManager, 2, "taskIdName %s not changetoolvalue.  Not sending raw vantor data to plugin overlay.",
               task.taskName.c_str());
  }
}

void DialEvents::HandlePressTurn(std::uint32_t modelId, std::uint32_t unitId, bool start, bool active, int slot,
                                 int ratchet) {
  PLUGIN_LOG(kPluginManager, 3, "(rotateStart = %s, active = %s", start ? "TRUE" : "FALSE", active ? "TRUE" : "FALSE");
  if (!state_.eventHandler) return;
  const DialTask task = TaskForEvent(VantorEvent::PressAndRotate);
  ratchetModeRequested_ = RatchetEnabledForTask(modelId, task.pluginGUID, task.taskName);
  UpdateRatchetMode();
  state_.eventHandler->ExecuteTask(modelId, unitId, task.taskId, VantorEvent::PressAndRotate,
                                   GetGestureState(start, active), slot, ratchet, false);
  if (active) return;
  const std::string global = InstalledGlobalPluginGUID().ToString();
  PLUGIN_LOG(kPluginManager, 3, "vantorTouch (pluginGUID = %s, %s, %s)", global.c_str(), start ? "start" : "stop",
             task.taskName.c_str());
  if (state_.renderer) state_.renderer->vantorTouch(global, global, start, task.taskName);
}
