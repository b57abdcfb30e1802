#include "Mac/PreferencePane/MoreSettings/MoreSettingsAgent.h"

#include <sdbus-c++/sdbus-c++.h>

#include "Mac/PreferencePane/PaneLog.h"
#include "Platform/ipc/DaemonAccessClient.h"
#include "Platform/ipc/UserInfoCodec.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "MoreSettings";
const auto kNoArguments = [](sdbus::Message&) {};
const auto kNoResult = [](sdbus::Message&) {};
}  // namespace

DaemonAccessMoreSettingsAgent::DaemonAccessMoreSettingsAgent(const std::string& address)
    : client_(std::make_unique<ipc::DaemonAccessClient>(address)) {}

DaemonAccessMoreSettingsAgent::~DaemonAccessMoreSettingsAgent() = default;

template <class Write, class Read>
bool DaemonAccessMoreSettingsAgent::invoke(const char* method, Write write, Read read) {
  try {
    client_->call(ipc::DaemonAccessClient::kInterface, method, write, read);
    return true;
  } catch (const std::exception& e) {
    paneLog(kTag, 0, "ERROR: the agent did not answer %s: %s", method, e.what());
    return false;
  }
}

bool DaemonAccessMoreSettingsAgent::boolResult(const char* method) {
  bool out = false;
  invoke(method, kNoArguments, [&](sdbus::Message& m) { m >> out; });
  return out;
}

std::optional<plist::Dictionary> DaemonAccessMoreSettingsAgent::getDeviceSettings(std::uint32_t context,
                                                                                  std::uint32_t unitId) {
  plist::Dictionary out;
  if (!invoke("getDeviceSettingsUnitId", [&](sdbus::Message& m) { m << context << unitId; },
              [&](sdbus::Message& m) { out = ipc::DaemonAccessClient::readDictionary(m); }))
    return std::nullopt;
  return out;
}

void DaemonAccessMoreSettingsAgent::setDeviceSettings(std::uint32_t context, std::uint32_t unitId,
                                                      const plist::Dictionary& settings) {
  try {
    client_->setDeviceSettingsUnitIdSettings(context, unitId, settings);
  } catch (const std::exception& e) {
    paneLog(kTag, 0, "ERROR: the agent did not take the settings of 0x%x: %s", context, e.what());
  }
}

void DaemonAccessMoreSettingsAgent::toggleMuteMicrophoneNotification(bool show) {
  invoke("toggleMuteMicrophoneNotification", [&](sdbus::Message& m) { m << show; }, kNoResult);
}

void DaemonAccessMoreSettingsAgent::enableLoggingWithOptions(bool on, std::uint32_t options) {
  invoke("enableLoggingWithOptions", [&](sdbus::Message& m) { m << on << options; }, kNoResult);
}

void DaemonAccessMoreSettingsAgent::collectLogsFromDate(double secondsSince1970) {
  invoke("collectLogsFromDate", [&](sdbus::Message& m) { m << secondsSince1970; }, kNoResult);
}

bool DaemonAccessMoreSettingsAgent::thereArePendingUpdates() { return boolResult("thereArePendingUpdates"); }
void DaemonAccessMoreSettingsAgent::installPendingUpdates() { invoke("installPendingUpdates", kNoArguments, kNoResult); }
void DaemonAccessMoreSettingsAgent::checkCorvMgrUpdates() { invoke("checkCorvMgrUpdates", kNoArguments, kNoResult); }
bool DaemonAccessMoreSettingsAgent::IsRequestsQueueEmpty() { return boolResult("IsRequestsQueueEmpty"); }

void DaemonAccessMoreSettingsAgent::enableDeveloperMode(bool on) {
  invoke("enableDeveloperMode", [&](sdbus::Message& m) { m << on; }, kNoResult);
}

std::optional<plist::Array> DaemonAccessMoreSettingsAgent::getProfilesList(std::uint32_t modelId,
                                                                           std::uint32_t unitId) {
  std::optional<plist::Array> out;
  if (!invoke("getProfilesListForPidUnitId", [&](sdbus::Message& m) { m << modelId << unitId; },
              [&](sdbus::Message& m) {
                const plist::Value list = ipc::UserInfoCodec::readVariant(m);
                out = list.asArray() ? *list.asArray() : plist::Array{};
              }))
    return std::nullopt;
  return out;
}

}  // namespace prefpane
