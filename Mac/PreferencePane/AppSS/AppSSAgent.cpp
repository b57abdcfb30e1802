#include "Mac/PreferencePane/AppSS/AppSSAgent.h"

#include <sdbus-c++/sdbus-c++.h>

#include "Mac/PreferencePane/PaneLog.h"
#include "Platform/ipc/DaemonAccessClient.h"
#include "Platform/ipc/UserInfoCodec.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "AppSSPopupController";
}

DaemonAccessAgent::DaemonAccessAgent(const std::string& address)
    : client_(std::make_unique<ipc::DaemonAccessClient>(address)) {}

DaemonAccessAgent::~DaemonAccessAgent() = default;

template <class Write, class Read>
bool DaemonAccessAgent::invoke(const char* method, Write write, Read read) {
  try {
    client_->call(ipc::DaemonAccessClient::kInterface, method, write, read);
    return true;
  } catch (const std::exception& e) {
    paneLog(kTag, 0, "ERROR: the agent did not answer %s: %s", method, e.what());
    return false;
  }
}

std::optional<plist::Dictionary> DaemonAccessAgent::getDeviceSettings(std::uint32_t modelId, std::uint32_t unitId) {
  plist::Dictionary out;
  if (!invoke("getDeviceSettingsUnitId", [&](sdbus::Message& m) { m << modelId << unitId; },
              [&](sdbus::Message& m) { out = ipc::DaemonAccessClient::readDictionary(m); }))
    return std::nullopt;
  return out;
}

void DaemonAccessAgent::setDeviceSettings(std::uint32_t modelId, std::uint32_t unitId,
                                          const plist::Dictionary& settings) {
  try {
    client_->setDeviceSettingsUnitIdSettings(modelId, unitId, settings);
  } catch (const std::exception& e) {
    paneLog(kTag, 0, "ERROR: the agent did not take the settings of 0x%x: %s", modelId, e.what());
  }
}

std::optional<plist::Array> DaemonAccessAgent::getProfilesList(std::uint32_t modelId, std::uint32_t unitId) {
  std::optional<plist::Array> out;
  if (!invoke("getProfilesListForPidUnitId", [&](sdbus::Message& m) { m << modelId << unitId; },
              [&](sdbus::Message& m) {
                const plist::Value list = ipc::UserInfoCodec::readVariant(m);
                out = list.asArray() ? *list.asArray() : plist::Array{};
              }))
    return std::nullopt;
  return out;
}

bool DaemonAccessAgent::addProfile(std::uint32_t modelId, std::uint32_t unitId, const std::string& name,
                                   const std::string& bundleId, const std::string& path) {
  bool added = false;
  invoke("addProfileForPidUnitIdWithNameWithBundleIdWithAppPath",
         [&](sdbus::Message& m) { m << modelId << unitId << name << bundleId << path; },
         [&](sdbus::Message& m) { m >> added; });
  return added;
}

bool DaemonAccessAgent::removeProfile(std::uint32_t modelId, std::uint32_t unitId, const std::string& path) {
  bool removed = false;
  invoke("removeProfileForPidUnitIdWithAppPath", [&](sdbus::Message& m) { m << modelId << unitId << path; },
         [&](sdbus::Message& m) { m >> removed; });
  return removed;
}

std::optional<plist::Dictionary> DaemonAccessAgent::getPluginInfoAtIndex(std::int32_t index, std::uint32_t modelId) {
  std::optional<plist::Dictionary> out;
  invoke("getPluginInfoAtIndexWithModelId", [&](sdbus::Message& m) { m << index << modelId; },
         [&](sdbus::Message& m) { out = ipc::DaemonAccessClient::readOptionalDictionary(m); });
  return out;
}

std::int32_t DaemonAccessAgent::isPluginInstalled(const std::string& guid, std::uint32_t modelId,
                                                  std::uint32_t unitId, bool matchGuid) {
  std::int32_t state = kPluginNoInformation;
  invoke("isPluginInstalledForModelIdUnitIdMatchGUID",
         [&](sdbus::Message& m) { m << guid << modelId << unitId << matchGuid; },
         [&](sdbus::Message& m) { m >> state; });
  return state;
}

bool DaemonAccessAgent::isDeveloperMode() {
  bool on = false;
  invoke("isDeveloperMode", nullptr, [&](sdbus::Message& m) { m >> on; });
  return on;
}

std::optional<plist::Dictionary> DaemonAccessAgent::getPluginInfoForApplicationPath(const std::string& path) {
  std::optional<plist::Dictionary> out;
  invoke("getPluginInfoForApplicationPath", [&](sdbus::Message& m) { m << path; },
         [&](sdbus::Message& m) { out = ipc::DaemonAccessClient::readOptionalDictionary(m); });
  return out;
}

}  // namespace prefpane
