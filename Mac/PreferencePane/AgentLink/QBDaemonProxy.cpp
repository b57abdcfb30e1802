/*
 * Turns typed C++ calls into D-Bus calls to one fixed owner of the agent's name. A method supplies
 * a writer that appends its arguments in wire order and, if it wants an answer, a reader that
 * decodes the reply into a local; invoke sends both through bus_ and turns exceptions into a log
 * line and false. Callers then see a neutral value (empty, false, 0, -1 or nullopt) instead of an
 * exception. The IfAnswered variants exist for callers that must tell a failed call from an empty
 * answer. confirmDeliveryWithin goes round invoke because it needs a time limit of its own.
 */
#include "Mac/PreferencePane/AgentLink/QBDaemonProxy.h"

#include <sdbus-c++/sdbus-c++.h>

#include <exception>

#include "Mac/PaneLog/PaneLog.h"
#include "Platform/ipc/DaemonAccessClient.h"
#include "Platform/ipc/MethodServer.h"
#include "Platform/ipc/UserInfoCodec.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "UIDaemonInterface";
constexpr const char* kAccess = ipc::DaemonAccessClient::kInterface;
using Client = ipc::DaemonAccessClient;
}  // namespace

// The proxy stays tied to this owner: nothing here replaces owner_, so once the agent's name
// passes to another owner, a new proxy is needed to reach it.
QBDaemonProxy::QBDaemonProxy(AgentCalls& bus, std::string owner) : bus_(bus), owner_(std::move(owner)) {}

// How much this proves depends on the bus behind it: DBusAgentCallsForThread answers true for
// every owner, so there only a call shows whether the agent is gone.
bool QBDaemonProxy::validConnection() const { return bus_.isCurrentOwner(owner_); }

// The try block also covers the writer and the reader, so false can mean that the agent did the
// work but its reply had another type than the reader expected. For a one-way call, true means
// sent, not done. No exception derived from std::exception leaves this method.
bool QBDaemonProxy::invoke(const char* interface, const char* method, const AgentCalls::Writer& write,
                           const AgentCalls::Reader& read, bool oneway) {
  try {
    bus_.call(owner_, interface, method, write, read, oneway);
    return true;
  } catch (const std::exception& e) {
    paneLog(kTag, 0, "QBDaemonProxy - Method call invocation exception occurred: %s: %s", method, e.what());
    return false;
  }
}

std::vector<plist::Dictionary> QBDaemonProxy::getDeviceInfoList() {
  std::vector<plist::Dictionary> out;
  // A reader may throw after it has started, so on failure a fresh empty value is returned and not
  // whatever is in the local. The other readers in this class follow the same pattern.
  if (!invoke(kAccess, "getDeviceInfoList", {}, [&](sdbus::Message& m) { out = Client::readDictionaries(m); }, false))
    return {};
  return out;
}

// nullopt has two meanings here: the agent answered that it has no dictionary for this pid, or the
// call failed. Only the log tells them apart.
std::optional<plist::Dictionary> QBDaemonProxy::getDeviceInfoByPid(std::uint32_t pid) {
  std::optional<plist::Dictionary> out;
  if (!invoke(kAccess, "getDeviceInfoByPid", [&](sdbus::Message& m) { m << pid; },
              [&](sdbus::Message& m) { out = Client::readOptionalDictionary(m); }, false))
    return std::nullopt;
  return out;
}

// Folds a failed call into an empty dictionary. Code that would write the settings back or treat
// empty as real should use the IfAnswered form below.
plist::Dictionary QBDaemonProxy::getDeviceSettingsUnitId(std::uint32_t pid, std::uint32_t unitId) {
  return getDeviceSettingsUnitIdIfAnswered(pid, unitId).value_or(plist::Dictionary{});
}

// An engaged but empty dictionary means that the agent answered with no settings; nullopt means
// that no usable answer came.
std::optional<plist::Dictionary> QBDaemonProxy::getDeviceSettingsUnitIdIfAnswered(std::uint32_t pid,
                                                                                  std::uint32_t unitId) {
  plist::Dictionary out;
  if (!invoke(kAccess, "getDeviceSettingsUnitId", [&](sdbus::Message& m) { m << pid << unitId; },
              [&](sdbus::Message& m) { out = Client::readDictionary(m); }, false))
    return std::nullopt;
  return out;
}

// Returns without waiting for the agent, so a settings read through another connection straight
// afterwards may still give the old values.
void QBDaemonProxy::setDeviceSettingsUnitIdSettings(std::uint32_t pid, std::uint32_t unitId,
                                                    const plist::Dictionary& settings) {
  sendDeviceSettings(pid, unitId, settings, true);
}

// Waits for the agent's reply, but has no result: a rejected or unanswered write is visible only
// in the log.
void QBDaemonProxy::setDeviceSettingsUnitIdSettingsAndWait(std::uint32_t pid, std::uint32_t unitId,
                                                           const plist::Dictionary& settings) {
  sendDeviceSettings(pid, unitId, settings, false);
}

// Both setters call the same agent method with the same body; only the waiting differs, which
// keeps their wire format from drifting apart.
void QBDaemonProxy::sendDeviceSettings(std::uint32_t pid, std::uint32_t unitId, const plist::Dictionary& settings,
                                       bool oneway) {
  invoke(kAccess, "setDeviceSettingsUnitIdSettings",
         [&](sdbus::Message& m) {
           // The two ids come before the dictionary, and the agent has to read them in that order.
           m << pid << unitId;
           ipc::writeDictionary(m, settings);
         },
         {}, oneway);
}

// The path and the group are both strings, so their order is all that separates them. A failed
// call looks the same as a group with no settings.
plist::Dictionary QBDaemonProxy::getDeviceSettingsUnitIdForAppPathForSettingsGroup(std::uint32_t pid,
                                                                                   std::uint32_t unitId,
                                                                                   const std::string& appPath,
                                                                                   const std::string& group) {
  plist::Dictionary out;
  if (!invoke(kAccess, "getDeviceSettingsUnitIdForAppPathForSettingsGroup",
              [&](sdbus::Message& m) { m << pid << unitId << appPath << group; },
              [&](sdbus::Message& m) { out = Client::readDictionary(m); }, false))
    return {};
  return out;
}

void QBDaemonProxy::setDeviceSettingsUnitIdSettingsForAppPathForSettingsGroup(std::uint32_t pid, std::uint32_t unitId,
                                                                              const plist::Dictionary& settings,
                                                                              const std::string& appPath,
                                                                              const std::string& group) {
  invoke(kAccess, "setDeviceSettingsUnitIdSettingsForAppPathForSettingsGroup",
         [&](sdbus::Message& m) {
           m << pid << unitId;
           ipc::writeDictionary(m, settings);
           // The strings follow the dictionary, unlike in the getter above, where they come
           // straight after the ids.
           m << appPath << group;
         },
         {}, true);
}

// Same body as the method above with a signed 32-bit context added at the end. It has its own
// method name because the signature differs.
void QBDaemonProxy::setDeviceSettingsUnitIdSettingsForAppPathForSettingsGroupRefreshContext(
    std::uint32_t pid, std::uint32_t unitId, const plist::Dictionary& settings, const std::string& appPath,
    const std::string& group, std::int32_t context) {
  invoke(kAccess, "setDeviceSettingsUnitIdSettingsForAppPathForSettingsGroupRefreshContext",
         [&](sdbus::Message& m) {
           m << pid << unitId;
           ipc::writeDictionary(m, settings);
           m << appPath << group << context;
         },
         {}, true);
}

plist::Dictionary QBDaemonProxy::getDefaultDeviceSettings(std::uint32_t pid) {
  plist::Dictionary out;
  if (!invoke(kAccess, "getDefaultDeviceSettings", [&](sdbus::Message& m) { m << pid; },
              [&](sdbus::Message& m) { out = Client::readDictionary(m); }, false))
    return {};
  return out;
}

// Asks for the version only to force a round trip and ignores the text. D-Bus keeps the order of
// messages from one sender to one receiver, so an answer shows that one-way calls sent earlier on
// the same connection have reached the agent. False leaves it open whether they did: the agent may
// merely have been slower than the bound.
bool QBDaemonProxy::confirmDeliveryWithin(std::chrono::milliseconds bound) {
  try {
    bus_.callWithin(owner_, kAccess, "getDaemonVersion", {}, {}, bound);
    return true;
  } catch (const std::exception& e) {
    paneLog(kTag, 0, "QBDaemonProxy - the agent did not answer the round trip: %s", e.what());
    return false;
  }
}

// An empty string stands for a failed call as well as for an empty version.
std::string QBDaemonProxy::getDaemonVersion() {
  std::string out;
  if (!invoke(kAccess, "getDaemonVersion", {}, [&](sdbus::Message& m) { m >> out; }, false)) return {};
  return out;
}

// For methods without arguments that answer with one boolean. A failed call gives false, so false
// is never proof that the agent said no; callers need to be content with that default. The
// interface is a parameter because some of these methods live on the new-software interface.
bool QBDaemonProxy::boolResult(const char* method, const char* interface) {
  bool out = false;
  if (!invoke(interface, method, {}, [&](sdbus::Message& m) { m >> out; }, false)) return false;
  return out;
}

bool QBDaemonProxy::thereArePendingUpdates() { return boolResult("thereArePendingUpdates"); }

void QBDaemonProxy::notifyPendingUpdates() { invoke(kAccess, "notifyPendingUpdates", {}, {}, true); }

void QBDaemonProxy::removeRestartRequiredNotification() {
  invoke(kAccess, "removeRestartRequiredNotification", {}, {}, true);
}

bool QBDaemonProxy::isDeveloperMode() { return boolResult("isDeveloperMode"); }

// Elements that are not dictionaries are dropped without a log line: from a dictionary, a string
// and another dictionary, two are sent. If none remain, the call still goes out with an empty
// list.
void QBDaemonProxy::installPlugins(const plist::Array& requests) {
  std::vector<plist::Dictionary> dictionaries;
  for (const plist::Value& request : requests)
    if (const plist::Dictionary* dictionary = request.asDict()) dictionaries.push_back(*dictionary);
  invoke(kAccess, "installPlugins", [&](sdbus::Message& m) { ipc::writeDictionaries(m, dictionaries); }, {}, true);
}

bool QBDaemonProxy::didAutomaticallySignout() { return boolResult("didAutomaticallySignout"); }
bool QBDaemonProxy::systemRestartIsRequired() { return boolResult("systemRestartIsRequired"); }

// The counterpart of boolResult for methods without arguments that answer with a dictionary; empty
// stands for failure too.
plist::Dictionary QBDaemonProxy::dictionaryResult(const char* method) {
  plist::Dictionary out;
  if (!invoke(kAccess, method, {}, [&](sdbus::Message& m) { out = Client::readDictionary(m); }, false)) return {};
  return out;
}

// Drops the difference between no answer and an empty list; arrayResultIfAnswered keeps it.
plist::Array QBDaemonProxy::arrayResult(const char* method, const AgentCalls::Writer& write) {
  return arrayResultIfAnswered(method, write).value_or(plist::Array{});
}

// The reply is a variant and may hold something other than an array. That still counts as answered
// and gives an empty array; nullopt is left for calls that failed.
std::optional<plist::Array> QBDaemonProxy::arrayResultIfAnswered(const char* method, const AgentCalls::Writer& write) {
  plist::Array out;
  if (!invoke(kAccess, method, write,
              [&](sdbus::Message& m) {
                const plist::Value list = ipc::UserInfoCodec::readVariant(m);
                // The pointer refers into list, which ends with this lambda, so the elements are
                // copied out.
                if (const plist::Array* array = list.asArray()) out = *array;
              },
              false))
    return std::nullopt;
  return out;
}

plist::Array QBDaemonProxy::getProfilesListForPidUnitId(std::uint32_t pid, std::uint32_t unitId) {
  return getProfilesListForPidUnitIdIfAnswered(pid, unitId).value_or(plist::Array{});
}

// Lets a caller keep the profiles it already shows when the agent is silent, instead of taking the
// silence for an empty list.
std::optional<plist::Array> QBDaemonProxy::getProfilesListForPidUnitIdIfAnswered(std::uint32_t pid,
                                                                                std::uint32_t unitId) {
  return arrayResultIfAnswered("getProfilesListForPidUnitId", [&](sdbus::Message& m) { m << pid << unitId; });
}

// Waits for the agent's verdict; false covers both a refusal and a failed call. The name, bundle
// id and path are all strings, so a swapped pair would pass the type check.
bool QBDaemonProxy::addProfileForPidUnitIdWithNameWithBundleIdWithAppPath(std::uint32_t pid, std::uint32_t unitId,
                                                                          const std::string& name,
                                                                          const std::string& bundleId,
                                                                          const std::string& appPath) {
  bool out = false;
  if (!invoke(kAccess, "addProfileForPidUnitIdWithNameWithBundleIdWithAppPath",
              [&](sdbus::Message& m) { m << pid << unitId << name << bundleId << appPath; },
              [&](sdbus::Message& m) { m >> out; }, false))
    return false;
  return out;
}

// After a false result the profile may still have been removed, since the reply can be lost or
// late after the agent acted.
bool QBDaemonProxy::removeProfileForPidUnitIdWithAppPath(std::uint32_t pid, std::uint32_t unitId,
                                                         const std::string& appPath) {
  bool out = false;
  if (!invoke(kAccess, "removeProfileForPidUnitIdWithAppPath",
              [&](sdbus::Message& m) { m << pid << unitId << appPath; }, [&](sdbus::Message& m) { m >> out; },
              false))
    return false;
  return out;
}

// Has no reader but is not one-way: it blocks until the agent replies or the wait runs out, and
// then discards the reply. The other calls below with an empty reader and a final false do the
// same.
void QBDaemonProxy::toggleMuteMicrophoneNotification(bool show) {
  invoke(kAccess, "toggleMuteMicrophoneNotification", [&](sdbus::Message& m) { m << show; }, {}, false);
}

void QBDaemonProxy::enableLoggingWithOptions(bool on, std::uint32_t options) {
  invoke(kAccess, "enableLoggingWithOptions", [&](sdbus::Message& m) { m << on << options; }, {}, false);
}

// Sent as a double, so fractions of a second survive.
void QBDaemonProxy::collectLogsFromDate(double secondsSince1970) {
  invoke(kAccess, "collectLogsFromDate", [&](sdbus::Message& m) { m << secondsSince1970; }, {}, false);
}

void QBDaemonProxy::installPendingUpdates() { invoke(kAccess, "installPendingUpdates", {}, {}, false); }
void QBDaemonProxy::checkCorvMgrUpdates() { invoke(kAccess, "checkCorvMgrUpdates", {}, {}, false); }

void QBDaemonProxy::enableDeveloperMode(bool on) {
  invoke(kAccess, "enableDeveloperMode", [&](sdbus::Message& m) { m << on; }, {}, false);
}

// A failed call reads as a queue that is not empty, so a loop waiting for true needs a limit of
// its own.
bool QBDaemonProxy::IsRequestsQueueEmpty() { return boolResult("IsRequestsQueueEmpty"); }

// The empty writer means that no arguments are appended.
plist::Array QBDaemonProxy::getVelmoraDeviceInfoList() { return arrayResult("getVelmoraDeviceInfoList", {}); }

plist::Dictionary QBDaemonProxy::getHalvetDeviceInfoList() { return dictionaryResult("getHalvetDeviceInfoList"); }
plist::Dictionary QBDaemonProxy::getNewNonBrivelDeviceInfoList() {
  return dictionaryResult("getNewNonBrivelDeviceInfoList");
}

// The local's type has to match the reply: reading a 64-bit integer from a reply of another type
// throws, and invoke turns that into 0, the same value as for a silent agent.
std::int64_t QBDaemonProxy::activeCampaign() {
  std::int64_t out = 0;
  if (!invoke(ipc::DaemonAccessClient::kNewSoftwareInterface, "activeCampaign", {},
              [&](sdbus::Message& m) { m >> out; }, false))
    return 0;
  return out;
}

// The index is signed and the model id unsigned, giving the signature iu; changing either
// parameter's type changes the call on the wire.
std::optional<plist::Dictionary> QBDaemonProxy::getPluginInfoAtIndexWithModelId(std::int32_t index,
                                                                                std::uint32_t modelId) {
  std::optional<plist::Dictionary> out;
  if (!invoke(kAccess, "getPluginInfoAtIndexWithModelId", [&](sdbus::Message& m) { m << index << modelId; },
              [&](sdbus::Message& m) { out = Client::readOptionalDictionary(m); }, false))
    return std::nullopt;
  return out;
}

std::optional<plist::Dictionary> QBDaemonProxy::getPluginInfoForApplicationPath(const std::string& applicationPath) {
  std::optional<plist::Dictionary> out;
  if (!invoke(kAccess, "getPluginInfoForApplicationPath", [&](sdbus::Message& m) { m << applicationPath; },
              [&](sdbus::Message& m) { out = Client::readOptionalDictionary(m); }, false))
    return std::nullopt;
  return out;
}

// The answer is a number, passed on unchanged, and not a boolean. 0 also stands for a failed call.
std::int32_t QBDaemonProxy::isPluginInstalledForModelIdUnitIdMatchGUID(const std::string& pluginGUID,
                                                                     std::uint32_t modelId, std::uint32_t unitId,
                                                                     bool matchGUID) {
  std::int32_t out = 0;
  if (!invoke(kAccess, "isPluginInstalledForModelIdUnitIdMatchGUID",
              [&](sdbus::Message& m) { m << pluginGUID << modelId << unitId << matchGUID; },
              [&](sdbus::Message& m) { m >> out; }, false))
    return 0;
  return out;
}

// The model id leads here, while isPluginInstalledForModelIdUnitIdMatchGUID puts the plugin GUID
// first; the order belongs to each method and cannot be carried over.
std::optional<std::string> QBDaemonProxy::getManifestFilePathForModelIdManifestNamePluginGUID(
    std::uint32_t modelId, const std::string& manifestName, const std::string& pluginGUID) {
  std::optional<std::string> out;
  if (!invoke(kAccess, "getManifestFilePathForModelIdManifestNamePluginGUID",
              [&](sdbus::Message& m) { m << modelId << manifestName << pluginGUID; },
              [&](sdbus::Message& m) { out = Client::readOptionalString(m); }, false))
    return std::nullopt;
  return out;
}

std::optional<std::string> QBDaemonProxy::languagesFolderForPluginGUID(const std::string& pluginGUID) {
  std::optional<std::string> out;
  if (!invoke(kAccess, "languagesFolderForPluginGUID", [&](sdbus::Message& m) { m << pluginGUID; },
              [&](sdbus::Message& m) { out = Client::readOptionalString(m); }, false))
    return std::nullopt;
  return out;
}

// The GUID comes first and the model id second, although the method's name mentions only the
// latter.
void QBDaemonProxy::reloadPluginWithModelIdWithExecutablePath(const std::string& pluginGUID, std::uint32_t modelId,
                                                              const std::string& applicationPath) {
  invoke(kAccess, "reloadPluginWithModelIdWithExecutablePath",
         [&](sdbus::Message& m) { m << pluginGUID << modelId << applicationPath; }, {}, false);
}

// Here the numbers come first and the two strings last (uuss), the reverse of the reload call
// above.
void QBDaemonProxy::restorePluginAssignmentsToDefaultForModelIdUnitIdPluginApplicationPath(
    std::uint32_t modelId, std::uint32_t unitId, const std::string& pluginGUID, const std::string& applicationPath) {
  invoke(kAccess, "restorePluginAssignmentsToDefaultForModelIdUnitIdPluginApplicationPath",
         [&](sdbus::Message& m) { m << modelId << unitId << pluginGUID << applicationPath; }, {}, false);
}

std::optional<plist::Dictionary> QBDaemonProxy::defaultAssignmentDataForTask(std::int32_t taskId) {
  std::optional<plist::Dictionary> out;
  if (!invoke(kAccess, "defaultAssignmentDataForTask", [&](sdbus::Message& m) { m << taskId; },
              [&](sdbus::Message& m) { out = Client::readOptionalDictionary(m); }, false))
    return std::nullopt;
  return out;
}

// One-way: returning says nothing about whether an update was found, and a failure to send is only
// logged.
void QBDaemonProxy::checkPackageUpdateForDeviceIdForExtendedModelId(std::uint32_t pid, std::uint32_t extendedModelId) {
  invoke(kAccess, "checkPackageUpdateForDeviceIdForExtendedModelId",
         [&](sdbus::Message& m) { m << pid << extendedModelId; }, {}, true);
}

// Failure gives -1 and not 0, so that it cannot be mistaken for an index of 0.
std::int32_t QBDaemonProxy::getPairedHostIndexForPidUnitId(std::uint32_t pid, std::uint32_t unitId) {
  std::int32_t out = -1;
  if (!invoke(kAccess, "getPairedHostIndexForPidUnitId", [&](sdbus::Message& m) { m << pid << unitId; },
              [&](sdbus::Message& m) { m >> out; }, false))
    return -1;
  return out;
}

// The speed is written before the ids (iuu). The reply is an unsigned 16-bit number, and 0 stands
// for a failed call, so a caller has to check for it before using the result as a speed.
std::uint16_t QBDaemonProxy::convertedSpeedForModelIdUnitId(std::int32_t speed, std::uint32_t pid,
                                                            std::uint32_t unitId) {
  std::uint16_t out = 0;
  if (!invoke(kAccess, "convertedSpeedForModelIdUnitId", [&](sdbus::Message& m) { m << speed << pid << unitId; },
              [&](sdbus::Message& m) { m >> out; }, false))
    return 0;
  return out;
}

void QBDaemonProxy::checkAccessibility(std::int32_t occasion) {
  invoke(kAccess, "checkAccessibility", [&](sdbus::Message& m) { m << occasion; }, {}, true);
}

// Waits for the reply, so the caller is held until the agent answers or the time-out passes.
void QBDaemonProxy::downloadBrivelNewSoftwareInstaller() {
  invoke(ipc::DaemonAccessClient::kNewSoftwareInterface, "downloadBrivelNewSoftwareInstaller", {}, {}, false);
}

void QBDaemonProxy::sendBluetoothReportWithDictionary(const plist::Dictionary& report) {
  invoke(kAccess, "sendBluetoothReportWithDictionary", [&](sdbus::Message& m) { ipc::writeDictionary(m, report); }, {},
         true);
}

bool QBDaemonProxy::isUSBCableAttachedForDeviceWithUnitId(std::uint32_t pid, std::uint32_t unitId) {
  bool out = false;
  if (!invoke(kAccess, "isUSBCableAttachedForDeviceWithUnitId", [&](sdbus::Message& m) { m << pid << unitId; },
              [&](sdbus::Message& m) { m >> out; }, false))
    return false;
  return out;
}

// Three cases end as an empty string: the call failed, the agent answered without a path, or the
// path itself was empty.
std::string QBDaemonProxy::getPackagePathForDeviceIdForExtendedModelId(std::uint32_t pid,
                                                                       std::uint32_t extendedModelId) {
  std::optional<std::string> out;
  if (!invoke(kAccess, "getPackagePathForDeviceIdForExtendedModelId",
              [&](sdbus::Message& m) { m << pid << extendedModelId; },
              [&](sdbus::Message& m) { out = Client::readOptionalString(m); }, false))
    return {};
  return out.value_or("");
}

// Shared by the five text getters below, which differ only in the method name. nullopt means
// either that the agent has no text for this pid or that the call failed, so a caller needs a
// fallback in both cases.
std::optional<std::string> QBDaemonProxy::newSoftwareText(const char* method, std::uint32_t pid) {
  std::optional<std::string> out;
  if (!invoke(ipc::DaemonAccessClient::kNewSoftwareInterface, method, [&](sdbus::Message& m) { m << pid; },
              [&](sdbus::Message& m) { out = Client::readOptionalString(m); }, false))
    return std::nullopt;
  return out;
}

bool QBDaemonProxy::isCampaignDevice(std::uint32_t pid) {
  bool out = false;
  if (!invoke(ipc::DaemonAccessClient::kNewSoftwareInterface, "isCampaignDevice", [&](sdbus::Message& m) { m << pid; },
              [&](sdbus::Message& m) { m >> out; }, false))
    return false;
  return out;
}

// With a silent agent this and isNewSoftwareUninstalled both give false, so neither can be worked
// out by negating the other.
bool QBDaemonProxy::isNewSoftwareInstalled() { return boolResult("isNewSoftwareInstalled", ipc::DaemonAccessClient::kNewSoftwareInterface); }
bool QBDaemonProxy::isNewSoftwareUninstalled() { return boolResult("isNewSoftwareUninstalled", ipc::DaemonAccessClient::kNewSoftwareInterface); }
bool QBDaemonProxy::forceShowDialogAgain() { return boolResult("forceShowDialogAgain", ipc::DaemonAccessClient::kNewSoftwareInterface); }

std::optional<std::string> QBDaemonProxy::titleTextForDevice(std::uint32_t pid) {
  return newSoftwareText("titleTextForDevice", pid);
}
std::optional<std::string> QBDaemonProxy::infoTextForDevice(std::uint32_t pid) {
  return newSoftwareText("infoTextForDevice", pid);
}
std::optional<std::string> QBDaemonProxy::imagePathForDevice(std::uint32_t pid) {
  return newSoftwareText("imagePathForDevice", pid);
}
std::optional<std::string> QBDaemonProxy::cancelButtonTextForDevice(std::uint32_t pid) {
  return newSoftwareText("cancelButtonTextForDevice", pid);
}
std::optional<std::string> QBDaemonProxy::okButtonTextForDevice(std::uint32_t pid) {
  return newSoftwareText("okButtonTextForDevice", pid);
}

}  // namespace prefpane
