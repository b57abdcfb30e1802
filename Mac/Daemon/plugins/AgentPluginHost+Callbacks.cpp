// The answers to the host's callbacks: registration approval, the dial's ratchet mode,
// task look-up and execution, brush-size keys, tool option lists and plug-in flags.

#include <cstdio>
#include <exception>
#include <filesystem>

#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Daemon/devices/DeviceTaskRunner.h"
#include "Mac/Daemon/Utils/AgentLog.h"
#include "Mac/Daemon/actions/ActionInjector.h"
#include "Mac/Common/OtherAdditions/PluginProfileLists.h"
#include "Mac/Daemon/devices/LiveDeviceObjects.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/gestures/dial/QB4600FeatureImplementation.h"
#include "Mac/Daemon/plugins/AgentPluginHost.h"
#include "Mac/Daemon/plugins/PluginHostTables.h"

namespace agent {

namespace {

#define GLUE_LOG(level, ...) ::agent::agentLog(kPluginHostLogTag, level, __VA_ARGS__)

constexpr int kDialFeature = 0x4600;
constexpr std::uint16_t kKeyLeftBracket = 33;
constexpr std::uint16_t kKeyRightBracket = 30;
constexpr std::uint16_t kKeyShift = 56;
constexpr int kSinglePress = 4;

QB4600FeatureImplementation* dialOf(QBDravikDevice& device) {
  return dynamic_cast<QB4600FeatureImplementation*>(device.getFeatureImplementationForFeatureID(kDialFeature));
}

// The live devices whose plug-in profiles the host serves: a dial, or a model with
// plug-in support.
std::vector<QBDravikDevice::Pointer> devicesWithPluginSupport(const LiveDeviceObjects& objects) {
  return objects.matching([](QBDravikDevice& device) {
    return dialOf(device) || plugin_profile_lists::modelHasPluginSupport(device.modelId());
  });
}

QBDravikDevice::Pointer firstDial(const LiveDeviceObjects& objects) {
  const auto dials = objects.matching([](QBDravikDevice& device) { return dialOf(device); });
  return dials.empty() ? nullptr : dials.front();
}

void tapKey(ActionInjector& keys, std::uint16_t key) {
  keys.postKeyboardEvent(key, 0, true);
  keys.postKeyboardEvent(key, 0, false);
}

std::string taskKey(std::uint32_t taskId) {
  char key[16];
  std::snprintf(key, sizeof key, "0x%02x", static_cast<unsigned>(taskId));
  return key;
}

}  // namespace

bool AgentPluginHost::PluginRegisteredWithApplicationPath(const std::string& path, std::uint32_t pid,
                                                          const GUID& guid) {
  bool enable = false;
  const auto devices = devicesWithPluginSupport(*context_.devices);
  if (devices.empty()) {
    GLUE_LOG(1, "-- No paired dravik device with plugin support found.");
    return false;
  }
  const std::string text = guid.ToString();
  for (const auto& device : devices) {
    const auto settings = settings_.accessSettingsByDevicePidUnitId(device->modelId(),
                                                                                        device->unitId());
    if (!settings || !settings->getBool("profilesEnabled")) continue;
    const plist::Dictionary* data = settings->getDict("profiles");
    data = data ? data->getDict("profileData") : nullptr;
    const plist::Dictionary* profile = data ? data->getDict(path) : nullptr;
    if (!profile) {
      GLUE_LOG(2, "-- Profile for %s not found. Disabling plugin.", path.c_str());
      continue;
    }
    if (!profile->contains("pluginGUID")) {
      updateProfileForApplicationpathPIDGUID(path, pid, guid);
      enable = true;
    } else if (profile->getString("pluginGUID") == text) {
      enable = true;
    } else {
      GLUE_LOG(2, "-- Mismatch for active GUID supporting the profile of %s. Disabling plugin.", path.c_str());
    }
  }
  return enable;
}

void AgentPluginHost::updateProfileForApplicationpathPIDGUID(const std::string&, std::uint32_t, const GUID& guid) {
  const std::string text = guid.ToString();
  const bool whiteListed = manager_.isWhiteListedPluginGUID(guid);
  const auto dial = firstDial(*context_.devices);
  if (!dial) {
    GLUE_LOG(1, "-- No paired dravik device with 0x4600 support found.");
    return;
  }
  createProfileForGuid(text, *dial,
                       plist::Dictionary{{"whitelisted", whiteListed}, {"pluginGUID", text}, {"update", true}});
}

void AgentPluginHost::SetRatchetMode(bool ratchet) {
  bool found = false;
  for (const auto& device : context_.devices->all()) {
    if (QB4600FeatureImplementation* dial = dialOf(*device)) {
      dial->setRatchetMode(ratchet);
      found = true;
    }
  }
  if (!found) GLUE_LOG(1, "-- No paired dravik device with 0x4600 support found.");
}

std::string AgentPluginHost::TaskIdForModelIdUnitIdEventForApplication(std::uint32_t modelId, std::uint32_t unitId,
                                                                       int event, const std::string& path) {
  const auto device = QBDravikDevice::dravikDeviceFromModelIdUnitId(modelId, unitId, *context_.devices);
  QB4600FeatureImplementation* dial = device ? dialOf(*device) : nullptr;
  if (!dial) {
    GLUE_LOG(0, "Could not find QBDravikDevice object for modelId: 0x%08x unitId: 0x%08x", modelId, unitId);
    return {};
  }
  return dial->TaskIdForEventForApplication(event, path).value_or("");
}

void AgentPluginHost::ExecuteTaskForModelIdUnitIdTaskIdVantorEventGestureStateSlotRatchet(
    std::uint32_t modelId, std::uint32_t unitId, std::uint32_t taskId, int event, int gestureState, std::int32_t slot,
    std::int32_t ratchet) {
  if (taskId == 0) {
    GLUE_LOG(2, "Ignoring execution request for task 0");
    return;
  }
  const auto device = QBDravikDevice::dravikDeviceFromModelIdUnitId(modelId, unitId, *context_.devices);
  QB4600FeatureImplementation* dial = device ? dialOf(*device) : nullptr;
  if (!dial) {
    GLUE_LOG(0, "Could not find QBDravikDevice object for modelId: 0x%08x unitId: 0x%08x", modelId, unitId);
    return;
  }
  if (gestureState != kSinglePress) {
    dial->ExecuteTaskForTaskIdVantorEventGestureStateSlotRatchet(taskId, event, gestureState, slot, ratchet);
    return;
  }
  const auto settings = device->currentDeviceSettings();
  const std::string action = QB4600FeatureImplementation::actionNameForVantorEvent(event);
  plist::Value data;
  if (settings) {
    const plist::Value all(*settings);
    const plist::Value* found = all.get("0x4600");
    for (const std::string& key : {std::string("events"), action, std::string("assignmentData"), taskKey(taskId)})
      found = found ? found->get(key) : nullptr;
    if (found) data = *found;
  }
  const auto task = static_cast<std::int32_t>(taskId);
  GLUE_LOG(2, "===> Executing action: %d / press", task);
  const DeviceTaskRunner& tasks = device->taskRunner();
  tasks.executeAction(device->runningActions(), task, data, 0, false, false);
  const QBActionClass* actionClass = tasks.actionClassForTask(task);
  if (!actionClass || actionClass->isStateLess()) return;
  // The release follows on the loop: the dial's caller is not held up.
  std::weak_ptr<QBDravikDevice> target = device;
  pendingTimers_.push_back(context_.loop->addTimer(context_.pressReleaseDelay, [target, task] {
    const auto device = target.lock();
    if (!device) return;
    GLUE_LOG(2, "===> Executing action: %d / release", task);
    device->taskRunner().terminateAction(device->runningActions(), task, 0);
  }));
  std::erase_if(pendingTimers_, [](const runloop::SourceRef& timer) { return !timer || !timer->active(); });
}

void AgentPluginHost::ExecuteTaskNameForPluginGUID(const std::string& taskName, const GUID&) {
  if (taskName == "brushsize_down")
    tapKey(keys_, kKeyLeftBracket);
  else if (taskName == "brushsize_up")
    tapKey(keys_, kKeyRightBracket);
}

void AgentPluginHost::handleBrushSizeChange() { tapKey(keys_, kKeyShift); }

std::vector<PluginManager::EventHandler::ToolOptionEnabled>
AgentPluginHost::ToolOptionsEnabledArrayForModelIdUnitIdApplicationPathToolName(std::uint32_t modelId,
                                                                                std::uint32_t unitId,
                                                                                const std::string& path,
                                                                                const std::string& toolName) {
  std::vector<PluginManager::EventHandler::ToolOptionEnabled> options;
  if (path.empty()) return options;
  auto device = context_.devices->withModelIdUnitIdOnBusType(modelId, unitId, 0);
  if (!device) {
    GLUE_LOG(1, "Could not find QBDravikDevice object for modelId: 0x%08x unitId: 0x%08x", modelId, unitId);
    GLUE_LOG(1, "Let's try again with a Mirelle device...");
    const auto keyboards = context_.devices->matching(
        [](QBDravikDevice& d) { return d.modelId() == plugin_host_tables::kDialKeyboardModelId; });
    if (keyboards.empty()) {
      GLUE_LOG(0, "Could not find a Mirelle device.");
      return options;
    }
    device = keyboards.front();
  }
  if (!device->hasProfileWithPath(path)) {
    GLUE_LOG(0, "This device does not have a profile for %s", path.c_str());
    return options;
  }
  const auto settings = device->getDeviceSettingsForAppPathForSettingsGroup(path, "");
  if (!settings) return options;
  const plist::Value all(*settings);
  const plist::Value* found = all.get("0x4600");
  for (const char* key : {"events", "rotate", "assignmentData", "0x267"}) found = found ? found->get(key) : nullptr;
  found = found ? found->get(toolName) : nullptr;
  found = found ? found->get("toolOptions") : nullptr;
  const plist::Dictionary* list = found ? found->asDict() : nullptr;
  if (!list) return options;
  for (const auto& entry : *list) options.push_back({entry.key, entry.value.readBool().value_or(false)});
  return options;
}

std::string AgentPluginHost::flagsFilePath() const { return context_.folders.sdk + "/flags.json"; }

std::vector<std::string> AgentPluginHost::pluginFlags(const GUID& guid) {
  std::vector<std::string> flags;
  const std::string file = flagsFilePath();
  std::error_code error;
  if (std::filesystem::exists(file, error)) {
    try {
      flags = PluginManager::PluginFlags::ReadFlagsFromJsonFile(guid, file);
    } catch (const std::exception& e) {
      GLUE_LOG(0, "Cannot load flags.json file: %s", e.what());
      flags.clear();
    }
  }
  if (manager_.isDeveloperMode()) flags.push_back("developer_mode");
  return flags;
}

}  // namespace agent
