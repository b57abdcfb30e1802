/*
 * Holds the table of argument bounds by method and the checks that enforce them. boundsFor() finds
 * a method's row, and the check for an argument's kind then compares its size with the bound or
 * asks knownProduct_ about it. Dictionaries are walked by a DictionaryMeasure made for each one,
 * which adds up values and bytes as it goes. A check returns silently when the value fits and
 * throws ipc::ArgumentError when it does not.
 */
#include "Mac/Daemon/app/DaemonAccessBounds.h"

#include <algorithm>
#include <cstdio>

#include "Mac/Common/Settings/SettingsKeys.h"
#include "Platform/ipc/MethodServer.h"

namespace agent {
namespace {

using Kind = ArgumentBound::Kind;

// Names, request ids, plug-in GUIDs, bundle ids, settings keys and groups, e-mail addresses.
constexpr std::size_t kIdentifierBytes = 1024;
// Application, executable and backup paths (PATH_MAX).
constexpr std::size_t kPathBytes = 4096;
// Access tokens and the codes of a web sign-in.
constexpr std::size_t kTokenBytes = 16 * 1024;
// The enciphered password.
constexpr std::size_t kSecretBytes = 4096;
// Plug-ins of one installation request.
constexpr std::size_t kPluginsPerInstallation = 256;

// A device's or the global settings with every application profile: the largest default
// settings of a product hold about 2,100 values in 17 KB, nested 9 levels (11 inside a
// profile), so these leave room for over a hundred full profiles, within what the bus codec
// carries (ipc::kMaxUserInfoBytes with its overhead per value, kMaxUserInfoDepth).
constexpr DictionaryLimits kSettings{262144, 16, 64 * 1024, 1024 * 1024, 4 * 1024 * 1024};
// A plug-in's description or a Bluetooth report.
constexpr DictionaryLimits kRecord{4096, 8, 4096, 64 * 1024, 1024 * 1024};

// A number of any value: the row only says that an argument stands here. These constants come
// before kTable, which is built from them, since the objects of one file are initialised from top
// to bottom.
const ArgumentBound kAny{Kind::kNumber};
// The one number whose value is checked, by checkProductId(). Changing a row from kAny to this
// makes the method refuse ids the agent does not know.
const ArgumentBound kProduct{Kind::kProductId};
const ArgumentBound kName{Kind::kText, kIdentifierBytes};
const ArgumentBound kPath{Kind::kText, kPathBytes};
const ArgumentBound kToken{Kind::kText, kTokenBytes};
const ArgumentBound kSecret{Kind::kData, kSecretBytes};
// The zeros fill the byte and count bounds, which the check of a single dictionary does not read;
// its limits are all in the last member.
const ArgumentBound kSettingsDictionary{Kind::kDictionary, 0, 0, kSettings};
const ArgumentBound kReport{Kind::kDictionary, 0, 0, kRecord};
// The count bounds how many dictionaries the array holds, and kRecord bounds each of them on its
// own.
const ArgumentBound kPlugins{Kind::kDictionaries, 0, kPluginsPerInstallation, kRecord};

// Product ids bound where a write would keep settings for them. Ids that only look something
// up (settings reads, profiles, host indexes, the USB state, package folders, plug-ins,
// backups, notices) take any value: an unknown one answers what an absent device answers.
// Unit ids are any 32-bit value: devices give any, and the global settings ignore theirs.
const std::vector<MethodBounds> kTable = {
    {"getDeviceInfoList", {}},
    {"getVelmoraDeviceInfoList", {}},
    {"getHalvetDeviceInfoList", {}},
    {"getNewNonBrivelDeviceInfoList", {}},
    {"getDeviceInfoByPid", {kAny}},
    {"setDeviceSettingsUnitIdSettings", {kProduct, kAny, kSettingsDictionary}},
    {"getDeviceSettingsUnitId", {kAny, kAny}},
    {"getDefaultDeviceSettings", {kAny}},
    {"getDaemonVersion", {}},
    {"checkCorvMgrUpdates", {}},
    {"thereArePendingUpdates", {}},
    {"IsRequestsQueueEmpty", {}},
    {"notifyPendingUpdates", {}},
    {"installPendingUpdates", {}},
    {"systemRestartIsRequired", {}},
    {"getPackagePathForDeviceIdForExtendedModelId", {kAny, kAny}},
    {"getPackagePathForDeviceIdForExtendedModelIdCreateIfNeeded", {kAny, kAny, kAny}},
    {"checkPackageUpdateForDeviceIdForExtendedModelId", {kAny, kAny}},
    {"checkAmbrelPackageUpdate", {}},
    {"removeRestartRequiredNotification", {}},
    {"getProfilesListForPidUnitId", {kAny, kAny}},
    {"addProfileForPidUnitIdWithNameWithBundleIdWithAppPath", {kAny, kAny, kName, kName, kPath}},
    {"removeProfileForPidUnitIdWithAppPath", {kAny, kAny, kPath}},
    {"getDeviceSettingsUnitIdForAppPathForSettingsGroup", {kAny, kAny, kPath, kName}},
    {"setDeviceSettingsUnitIdSettingsForAppPathForSettingsGroup", {kProduct, kAny, kSettingsDictionary, kPath, kName}},
    {"setDeviceSettingsUnitIdSettingsForAppPathForSettingsGroupRefreshContext",
     {kProduct, kAny, kSettingsDictionary, kPath, kName, kAny}},
    {"getCurrentHostIndexForPidUnitId", {kAny, kAny}},
    {"getPairedHostIndexForPidUnitId", {kAny, kAny}},
    {"getManifestFilePathForModelIdManifestNamePluginGUID", {kAny, kName, kName}},
    {"languagesFolderForPluginGUID", {kName}},
    {"enableDeveloperMode", {kAny}},
    {"isDeveloperMode", {}},
    {"isUSBCableAttachedForDeviceWithUnitId", {kAny, kAny}},
    {"requestInstallPlugins", {}},
    {"installPlugins", {kPlugins}},
    {"enableLoggingWithOptions", {kAny, kAny}},
    {"collectLogsFromDate", {kAny}},
    {"defaultAssignmentDataForTask", {kAny}},
    {"getPluginInfoAtIndexWithModelId", {kAny, kAny}},
    {"getPluginInfoForApplicationPath", {kPath}},
    {"getPluginInfoForPluginGuid", {kName}},
    {"reloadPluginWithModelIdWithExecutablePath", {kName, kAny, kPath}},
    {"isPluginInstalledForModelIdUnitIdMatchGUID", {kName, kAny, kAny, kAny}},
    {"restorePluginAssignmentsToDefaultForModelIdUnitIdPluginApplicationPath", {kAny, kAny, kName, kPath}},
    {"SSOSignUpWithEmailPasswordFirstNameLastNameRequest", {kName, kSecret, kName, kName, kName}},
    {"SSOSignInWithEmailPasswordRequest", {kName, kSecret, kName}},
    {"SSOSignInWithWebSSOCodeVerifierChallangeRequest", {kToken, kToken, kToken, kName}},
    {"SSOSignInWithFacebookIdAccess", {kName, kName, kToken}},
    {"SSOSignInWithGoogleIdAccess", {kName, kName, kToken}},
    {"SSOGetInfo", {kName}},
    {"SSOForgotPasswordRequest", {kName, kName}},
    {"SSOSignOutManualAction", {kName, kAny}},
    {"SSOResend", {kName}},
    {"didAutomaticallySignout", {}},
    {"setAutomaticallySignout", {kAny}},
    {"SSOSettingsChangedForDeviceSerialResetRequest", {kAny, kAny, kAny, kName}},
    {"SSOListBackUps", {kName}},
    {"SSOStoreBackUpForDeviceSerialReasonRequest", {kAny, kAny, kAny, kName}},
    {"SSODeleteBackUpAtPathWithRequest", {kPath, kName}},
    {"SSORestoreBackUpForDeviceSerialPathRequest", {kAny, kAny, kPath, kName}},
    {"SSOSubscribeToEmailNotificationsRequest", {kAny, kName}},
    {"SSOEmailSubscriptionStatus", {kName}},
    {"SSOCachedAccountInfo", {}},
    {"SSOValidateLogin", {kName}},
    {"SSOIsUserLoggedIn", {}},
    {"SSORequestCancelOperation", {kName}},
    {"resetNotificationEntryForKey", {kName}},
    {"convertedSpeedForModelIdUnitId", {kAny, kAny, kAny}},
    {"toggleMuteMicrophoneNotification", {kAny}},
    {"checkAccessibility", {kAny}},
    {"showInputMonitoringPrompt", {}},
    {"sendBluetoothReportWithDictionary", {kReport}},
    {"activeCampaign", {}},
    {"isCampaignDevice", {kAny}},
    {"isNewSoftwareInstalled", {}},
    {"isNewSoftwareUninstalled", {}},
    {"showNewSoftwareCampaignOSNotification", {}},
    {"showNewSoftwareInstallOSNotification", {}},
    {"downloadNewSoftwareSettingsFile", {}},
    {"setupDaemonStartedCounter", {}},
    {"downloadBrivelNewSoftwareInstaller", {}},
    {"installBrivelNewSoftware", {}},
    {"downloadConfigDataFile", {}},
    {"titleTextForDevice", {kAny}},
    {"infoTextForDevice", {kAny}},
    {"imagePathForDevice", {kAny}},
    {"cancelButtonTextForDevice", {kAny}},
    {"okButtonTextForDevice", {kAny}},
    {"forceShowDialogAgain", {}},
};

// Callers pass the index from 0 and the message counts from 1. A name of 1025 bytes as first
// argument gives "argument 1: string bytes 1025, more than the 1024 allowed". The text holds sizes
// only, so the refused content does not reach it.
[[noreturn]] void refuse(std::size_t index, const char* what, std::size_t value, std::size_t limit) {
  char text[160];
  std::snprintf(text, sizeof text, "argument %zu: %s %zu, more than the %zu allowed", index + 1, what, value, limit);
  throw ipc::ArgumentError(text);
}

// Walks a dictionary once, refusing at the first value beyond a limit.
class DictionaryMeasure {
 public:
  // Values and bytes add up over the whole walk and are not reset, so a measure serves one
  // dictionary. It keeps the limits by reference and must not outlive them.
  DictionaryMeasure(std::size_t index, const DictionaryLimits& limits) : index_(index), limits_(limits) {}

  // The outermost dictionary is at depth 1. For {a: [1, 2], b: "x"} the walk counts four values
  // (the array, its two numbers and the string) and three bytes (two keys and "x"), and reaches
  // depth 2 in the array.
  void dictionary(const plist::Dictionary& dictionary, int depth) {
    level(depth);
    for (const auto& entry : dictionary) {
      count();
      text("a key of", entry.key.size());
      value(entry.value, depth);
    }
  }

 private:
  // Called on entering a dictionary or an array, before its elements are looked at, so the limit
  // also bounds how deep the walk itself recurses.
  void level(int depth) {
    if (depth > limits_.depth)
      refuse(index_, "nesting depth", static_cast<std::size_t>(depth), static_cast<std::size_t>(limits_.depth));
  }
  void count() {
    // Counted before comparing: exactly the limit passes, and the first value after it ends the
    // walk without looking at the rest.
    if (++values_ > limits_.values) refuse(index_, "values", values_, limits_.values);
  }
  // Keys and strings share one limit for a single text and then go into the total. The size is
  // compared before it is added, so one huge text is refused as such and cannot overflow the sum.
  void text(const char* what, std::size_t bytes) {
    if (bytes > limits_.textBytes) refuse(index_, (std::string(what) + " bytes").c_str(), bytes, limits_.textBytes);
    total(bytes);
  }
  void total(std::size_t bytes) {
    totalBytes_ += bytes;
    if (totalBytes_ > limits_.totalBytes) refuse(index_, "bytes in all", totalBytes_, limits_.totalBytes);
  }
  // Numbers and other kinds not named here have been counted as values by the caller, but add no
  // bytes to the total.
  void value(const plist::Value& value, int depth) {
    if (const auto* nested = value.asDict()) {
      dictionary(*nested, depth + 1);
    } else if (const auto* array = value.asArray()) {
      // An array is a level of its own: a dictionary inside an array of the outermost dictionary
      // is at depth 3, with the array at 2. An empty array is held to the depth limit too.
      level(depth + 1);
      for (const auto& element : *array) {
        count();
        this->value(element, depth + 1);
      }
    } else if (const auto* string = value.asString()) {
      text("a string of", string->size());
    } else if (const auto* data = value.asData()) {
      // Data has its own limit for a single value, apart from that of texts, but shares the total
      // with keys and strings.
      if (data->size() > limits_.dataBytes) refuse(index_, "data bytes", data->size(), limits_.dataBytes);
      total(data->size());
    }
  }

  std::size_t index_;
  const DictionaryLimits& limits_;
  std::size_t values_ = 0;
  std::size_t totalBytes_ = 0;
};

}  // namespace

DaemonAccessBounds::DaemonAccessBounds(ProductCheck knownProduct) : knownProduct_(std::move(knownProduct)) {}

const std::vector<MethodBounds>& DaemonAccessBounds::table() { return kTable; }

// Names must match exactly, case included, and the first matching row wins. Null means that the
// table has no such method, which the caller must handle. A row found stays valid while the
// program runs, as kTable is never changed; BoundedCall relies on this when it keeps a reference.
const MethodBounds* DaemonAccessBounds::boundsFor(std::string_view method) {
  const auto row = std::find_if(kTable.begin(), kTable.end(), [&](const MethodBounds& r) { return method == r.method; });
  return row == kTable.end() ? nullptr : &*row;
}

void DaemonAccessBounds::checkProductId(std::size_t index, std::uint32_t productId) const {
  // The global settings go under a key that is no product's id, so it is let through before the
  // product check is asked.
  if (productId == kDaemonGlobalSettingsKey) return;
  // With an empty product check, every id but the global key is refused.
  if (knownProduct_ && knownProduct_(productId)) return;
  char text[96];
  std::snprintf(text, sizeof text, "argument %zu: product id 0x%08x is not one the agent knows", index + 1, productId);
  throw ipc::ArgumentError(text);
}

void DaemonAccessBounds::checkText(std::size_t index, const ArgumentBound& bound, const std::string& text) {
  // Bytes are compared, not characters: an accented letter that takes two bytes in UTF-8 counts
  // twice. A text of exactly the bound passes, and so does an empty one.
  if (text.size() > bound.bytes) refuse(index, "string bytes", text.size(), bound.bytes);
}

void DaemonAccessBounds::checkData(std::size_t index, const ArgumentBound& bound, const plist::Data& data) {
  if (data.size() > bound.bytes) refuse(index, "data bytes", data.size(), bound.bytes);
}

void DaemonAccessBounds::checkDictionary(std::size_t index, const DictionaryLimits& limits,
                                         const plist::Dictionary& dictionary) {
  // The measure is made anew for each call, so no count carries over from another argument or
  // another element of an array.
  DictionaryMeasure(index, limits).dictionary(dictionary, 1);
}

void DaemonAccessBounds::checkDictionaries(std::size_t index, const ArgumentBound& bound,
                                           const plist::Array& dictionaries) {
  // The number of elements is checked before any of them is walked, so an array that is too long
  // costs no walk. The limits then hold for each dictionary apart, not for their sum: 256 plug-ins
  // may each come up to the limits of kRecord. A refusal names the array's argument, not the
  // element.
  if (dictionaries.size() > bound.count) refuse(index, "dictionaries", dictionaries.size(), bound.count);
  for (const auto& element : dictionaries)
    if (const auto* dictionary = element.asDict()) checkDictionary(index, bound.dictionary, *dictionary);
}

}  // namespace agent
