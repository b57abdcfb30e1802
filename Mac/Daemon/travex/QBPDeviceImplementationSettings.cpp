// The mouse's cross-computer configuration in its device settings: the defaults, the
// synchronisation with the facade, the status item's state and the keyboards of this
// computer.

#include <sstream>

#include "CrossPlatform/travex/src/Travex.h"
#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Common/Utils/NSDictionary+Additions.h"
#include "Mac/Common/Utils/NSJSONSerialization+CorvaneAdditions.h"
#include "Mac/Daemon/devices/LiveDeviceObjects.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/features/QB0005FeatureImplementation.h"
#include "Mac/Daemon/features/QB1814FeatureImplementation.h"
#include "Mac/Daemon/travex/QBPDeviceImplementation.h"

#include "CrossPlatform/travex/src/TravexKeyboardLink.h"
#include "Mac/Daemon/travex/QBPDeviceServices.h"
#include "Mac/Daemon/travex/TravexAgentKeys.h"
#include "Mac/Daemon/travex/TravexDeviceMac.h"

using namespace travex_keys;
using corvane::travex::DeviceInfo;
using corvane::travex::NO_CURRENT_HOST;
using corvane::travex::TravexDeviceConfiguration;

namespace {

constexpr const char* kTag = QBPDeviceImplementation::kClassName;
// Only the presence of this feature on a keyboard matters here: the keyboard scan skips devices
// without it and calls nothing on it.
constexpr int kFeatureHostsInfos = 0x1815;
// Compared both with a device's deviceType() and with "device_type" in the connection
// notifications. Because the value is 0, a notification without that key must read as -1, or it
// would pass for a keyboard.
constexpr int kKeyboardType = 0;

// The configuration as the device settings hold it; none when the text is no JSON object.
std::optional<plist::Dictionary> dictionaryFromConfiguration(const TravexDeviceConfiguration& configuration) {
  // The dictionary is made from the JSON text, so the keys read by hand in these methods, such as
  // "hostsinfos" and "global_settings", have to match the ones Serialize writes.
  auto value = CorvaneAdditions::JSONObjectWithString(configuration.Serialize());
  if (!value || !value->asDict()) return std::nullopt;
  return *value->asDict();
}

// The reverse of dictionaryFromConfiguration, again by way of JSON text. If the dictionary gives
// no text, Parse receives an empty one and the result is whatever it makes of that; the caller
// gets no separate sign of failure.
TravexDeviceConfiguration configurationFromDictionary(const plist::Dictionary& settings) {
  auto text = CorvaneAdditions::stringWithJSONObject(plist::Value(settings));
  return TravexDeviceConfiguration::Parse(text.value_or(std::string()));
}

// A missing "global_settings" section counts as disabled. The flag is read as an integer, so any
// value other than 0 means enabled.
bool globalEnabled(const plist::Dictionary& settings) {
  const plist::Dictionary* global = settings.getDict("global_settings");
  return global && global->getInteger("enabled") != 0;
}

}  // namespace

// Read from the global settings at each call. The defaults and UpdateHostInfos both take the id
// from here, so they name this computer alike.
std::string QBPDeviceImplementation::hostId() const {
  return device().settingsStore().accessGlobalSettings().getString(kGlobalHostId);
}

// The text goes into the configuration through DefaultDeviceConfiguration and UpdateHostInfos.
// Every bus type except Bluetooth gives the second name.
std::string QBPDeviceImplementation::busTypeAsString() const {
  return device().busType() == kQBBusBluetooth ? "Bluetooth" : "Tavrin";
}

// Gives -1 when the device has no host-change feature. Callers must test for a negative value
// before casting: the configuration side uses unsigned indexes and has NO_CURRENT_HOST for this
// case.
int QBPDeviceImplementation::hostChangeCurrentHost() const {
  auto* hosts = dynamic_cast<QB1814FeatureImplementation*>(
      device().getFeatureImplementationForFeatureID(QB1814FeatureImplementation::kFeatureID));
  return hosts ? hosts->currentHost() : -1;
}

// Without the feature the count falls back to a constant of the feature class, so callers get a
// number they can pass on without a test.
int QBPDeviceImplementation::hostChangeNumberOfHosts() const {
  auto* hosts = dynamic_cast<QB1814FeatureImplementation*>(
      device().getFeatureImplementationForFeatureID(QB1814FeatureImplementation::kFeatureID));
  return hosts ? hosts->nbHosts() : QB1814FeatureImplementation::kHostsWithoutFeature;
}

// Reads the settings store, unlike the member currentTravexSettings_, which holds the
// configuration last taken over by onConfigurationChanged. Synchronisation works by comparing the
// two, so they must not be used interchangeably.
std::optional<plist::Dictionary> QBPDeviceImplementation::currentTravexSettings() const {
  auto stored = device().settingsStore().settingsSnapshotByDevicePidUnitId(device().modelId(), device().unitId());
  const plist::Dictionary* settings = stored ? stored->getDict(kDaemonKeyTravexSettings) : nullptr;
  if (!settings) return std::nullopt;
  // Returns a copy, because the pointer leads into the snapshot, which ends with this method.
  return *settings;
}

// False both when the device has no stored settings and when the flag is absent or false. The
// defaults write the flag as false, so applying them does not count as a setup.
bool QBPDeviceImplementation::wasTravexAlreadySetup() const {
  auto stored = device().settingsStore().accessSettingsByDevicePidUnitId(device().modelId(), device().unitId());
  const bool setUp = stored && stored->getBool(kDaemonKeyTravexHasBeenSetup);
  corv::trace(kTag, 3, "-- travex is: %s", setUp ? "already set up" : "NOT already set up");
  return setUp;
}

// Builds the defaults and returns them without storing anything; the argument is not used. The
// result is empty when there is no facade or the configuration cannot become a dictionary, and
// callers have to handle that.
std::optional<plist::Dictionary> QBPDeviceImplementation::defaultFeatureSettings(const plist::Dictionary*) {
  corv::trace(kTag, 2, "QBPDeviceImplementation::defaultFeatureSettings - applying default settings for device: 0x%08x",
              device().modelId());
  if (!travex_) return std::nullopt;
  // The current host may be unknown (-1). A plain cast would turn that into 4294967295, so it is
  // replaced by NO_CURRENT_HOST explicitly.
  const int current = hostChangeCurrentHost();
  const TravexDeviceConfiguration configuration = travex_->DefaultDeviceConfiguration(
      DeviceInfo(device().productId(), device().unitId(), "", ""), busTypeAsString(), hostChangeNumberOfHosts(),
      current < 0 ? NO_CURRENT_HOST : static_cast<std::uint32_t>(current), hostId());
  auto settings = dictionaryFromConfiguration(configuration);
  if (!settings) return std::nullopt;
  // The configuration travels with the other travex keys at their idle values: no discovery, no
  // discovered hosts, no command and no parameters.
  return plist::Dictionary{{kDaemonKeyTravexSettings, *settings},
                           {kDaemonKeyTravexDiscovery, ""},
                           {kDaemonKeyTravexDiscoveredHostsCount, std::int64_t{0}},
                           {kDaemonKeyTravexCommand, std::int64_t{0}},
                           {kDaemonKeyTravexCommandParameters, plist::Dictionary{}},
                           {kDaemonKeyTravexHasBeenSetup, false}};
}

// Takes the stored settings first, then the defaults, and last an empty configuration, so the
// caller gets an object in each case. The object is a copy: changes to it last only if it is
// passed to onConfigurationChanged.
TravexDeviceConfiguration QBPDeviceImplementation::currentTravexDeviceConfiguration() {
  std::optional<plist::Dictionary> settings = currentTravexSettings();
  if (!settings) {
    corv::trace(kTag, 0,
                "[QBPDeviceImplementation currentTravexDeviceConfiguration] - No travex settings exist yet, and defaults "
                "have not been created!");
    corv::trace(kTag, 0, "-- Using default settings instead.");
    auto defaults = defaultFeatureSettings(nullptr);
    const plist::Dictionary* fromDefaults = defaults ? defaults->getDict(kDaemonKeyTravexSettings) : nullptr;
    if (!fromDefaults) return TravexDeviceConfiguration();
    settings = *fromDefaults;
  }
  return configurationFromDictionary(*settings);
}

// The single path in these methods by which a new configuration takes effect: it refreshes the
// cached copy, tells the keyboard link, stores and announces the settings, then updates the status
// item. It does not send to other computers; callers that want this call
// AttemptSendConfigToAllHosts afterwards. A null configuration is ignored.
void QBPDeviceImplementation::onConfigurationChanged(const TravexDeviceConfiguration* configuration) {
  if (!configuration) return;
  auto dict = dictionaryFromConfiguration(*configuration);
  // Leaving here keeps the cached copy, the link and the store on the previous configuration, so
  // none of them runs ahead of the others.
  if (!dict) {
    corv::trace(kTag, 0, "[QBPDeviceImplementation onConfigurationChanged] - the configuration cannot be stored");
    return;
  }
  corv::trace(kTag, 3, "[QBPDeviceImplementation onConfigurationChanged] - modelID = 0x%08x, unitID = 0x%08x",
              device().modelId(), device().unitId());
  corv::trace(kTag, 3, "-- storing current travex settings into previous travex settings");
  // Set before the store and the notification, so that a synchronisation that follows finds stored
  // and cached settings equal and does not take this change for a new one. updateTravexStatusItem
  // below also reads this member and would otherwise show the old state.
  currentTravexSettings_ = *dict;
  if (travexKeyboardLink_) travexKeyboardLink_->OnTravexConfigurationChange(*configuration);
  // Only the configuration key is passed on, so the same small dictionary serves as the stored
  // change and as the content of the notification.
  const plist::Dictionary changed{{kDaemonKeyTravexSettings, *dict}};
  storeDeviceSettings(changed);
  postDeviceNotification(kDeviceNotificationSettingsChanged, changed);
  updateTravexStatusItem();
  // Cloud discovery needs all three: a facade, a configuration that is enabled, and an initialised
  // host id. Nothing here turns discovery off when the configuration is disabled.
  if (travex_ && configuration->global_settings.enabled && travex_->IsHostIdInitialized())
    travex_->EnableCloudDiscovery();
}

// Compares the bridges host by host, by position and not by host id. A host without a "bridges"
// array equals one with an empty array, and a missing "hostsinfos" counts as no hosts. Two hosts
// against three is a mismatch before any bridge is read; the same hosts in another order match
// only if the bridges at each position are equal.
bool QBPDeviceImplementation::TravexDeviceConfigurationBridgesMatch(const plist::Dictionary& a,
                                                                     const plist::Dictionary& b) {
  const plist::Array* hostsA = a.getArray("hostsinfos");
  const plist::Array* hostsB = b.getArray("hostsinfos");
  const std::size_t countA = hostsA ? hostsA->size() : 0, countB = hostsB ? hostsB->size() : 0;
  if (countA != countB) return false;
  const plist::Array empty;
  for (std::size_t i = 0; i < countA; ++i) {
    const plist::Dictionary* hostA = (*hostsA)[i].asDict();
    const plist::Dictionary* hostB = (*hostsB)[i].asDict();
    const plist::Array* bridgesA = hostA ? hostA->getArray("bridges") : nullptr;
    const plist::Array* bridgesB = hostB ? hostB->getArray("bridges") : nullptr;
    if (!(plist::Value(bridgesA ? *bridgesA : empty) == plist::Value(bridgesB ? *bridgesB : empty))) return false;
  }
  return true;
}

// Merges the stored settings, the mouse's present pairing, this computer's data and its keyboards
// into one configuration, and stores and sends it only if something differed. Without a joined
// facade nothing happens. Each update step stands in its own statement and sets `changed` itself;
// joined with ||, the later steps would be skipped once an earlier one had reported a change.
void QBPDeviceImplementation::updateDeviceSettingsWithCurrentTravexSettings() {
  corvane::travex::Travex* const travex = joinedTravex();
  if (!travex) return;
  // Done up front so that the status item is refreshed even when nothing has changed; after a
  // change, onConfigurationChanged refreshes it again.
  updateTravexStatusItem();
  std::optional<plist::Dictionary> settings = currentTravexSettings();
  if (!settings) {
    corv::trace(kTag, 0,
                "[QBPDeviceImplementation _updateDeviceSettingsWithCurrentTravexSettings - travexSettings are not yet "
                "set.");
    auto defaults = defaultFeatureSettings(nullptr);
    const plist::Dictionary* fromDefaults = defaults ? defaults->getDict(kDaemonKeyTravexSettings) : nullptr;
    // With neither stored settings nor defaults there is nothing to synchronise, but the tracking
    // is still brought in line with the cached settings.
    if (!fromDefaults) {
      updateMouseOriginationTracking();
      return;
    }
    settings = *fromDefaults;
  }
  corv::trace(kTag, 3,
              "[QBPDeviceImplementation _updateDeviceSettingsWithCurrentTravexSettings - travexSettings have already "
              "been set.");
  // Host entries and keyboards are filed under this index, so a negative value ends the
  // synchronisation before it is cast to unsigned.
  const int paired = device().pairedHostIndex();
  if (paired < 0) {
    corv::trace(kTag, 0, "-- could not retrieve paired host index for device: %s", device().description().c_str());
    return;
  }
  // A working copy. The steps below edit it, and it reaches the store only through
  // onConfigurationChanged.
  TravexDeviceConfiguration configuration = currentTravexDeviceConfiguration();
  const std::string bus = busTypeAsString();
  bool changed = false;
  // False as well when nothing is cached yet, so the first pass after launch counts as a change
  // even if the stored settings are the same as before.
  const bool equal = currentTravexSettings_ && currentTravexSettings_->isEqual(*settings);
  if (equal && !settingsSyncRequired_) {
    corv::trace(kTag, 3, "-- There are no changes to travex settings.");
  } else {
    if (!equal && !currentTravexSettings_) {
      corv::trace(kTag, 3,
                  "-- This is the first time this device is seen by the daemon after launch. Need travex setting "
                  "resync.");
    } else {
      // The cached settings can be dereferenced here: the branch above took the case where they
      // are missing, and `equal` is true only if they exist. A forced resync with equal settings
      // reports no change of bridges.
      if (!equal && !TravexDeviceConfigurationBridgesMatch(*currentTravexSettings_, *settings))
        services().bridgesChanged(device().modelId(), device().unitId());
      if (settingsSyncRequired_) {
        corv::trace(kTag, 3, "-- Settings resync required.");
        // The request is used up by this pass; left set, it would make each later pass store and
        // send again.
        settingsSyncRequired_ = false;
      } else {
        corv::trace(kTag, 3, "-- There are changes to travex settings. Will need to send these settings to other hosts.");
      }
    }
    changed = true;
    // Purely for the trace, and skipped on the first pass because there is no earlier copy to
    // compare with.
    if (currentTravexSettings_) {
      std::string description = plist::Value(DictionaryAdditions::differenceWithDictionaryVerbose(*settings, *currentTravexSettings_)).describe();
      std::string text;
      for (std::size_t i = 0; i < description.size(); ++i) {
        // The description holds line breaks as a backslash followed by n. That pair becomes a real
        // line break and any other backslash is dropped: the text a\nb is traced as the two lines
        // a and b, and \" becomes a plain quote.
        if (description[i] == '\\' && i + 1 < description.size() && description[i + 1] == 'n') {
          text.push_back('\n');
          ++i;
        } else if (description[i] != '\\') {
          text.push_back(description[i]);
        }
      }
      std::istringstream lines(text);
      for (std::string line; std::getline(lines, line);) corv::trace(kTag, 3, "%s", line.c_str());
    }
  }
  const std::uint32_t pairedIndex = static_cast<std::uint32_t>(paired);
  // The facade is told the index before the configuration is worked on. A true result counts as a
  // change, so a mouse that moved to another channel gets its configuration stored and sent even
  // with equal settings.
  if (travex->SetPairedHostIndex(travexDevice_.get(), pairedIndex)) {
    changed = true;
    corv::trace(kTag, 3, "-- Travex paired host index has been set");
  }
  // Refreshes the host entries with this computer's bus, index, id and system data in the working
  // copy.
  if (configuration.UpdateHostInfos(bus, hostChangeNumberOfHosts(), pairedIndex, hostId(), travex->currentHostOnly(),
                                    travex->SystemInfo(), travex->NowMilliseconds())) {
    changed = true;
    corv::trace(kTag, 3, "-- Travex host infos have been updated.");
  }
  if (travex->UpdateSwitchZones(travexDevice_.get(), configuration)) {
    changed = true;
    corv::trace(kTag, 3, "-- Travex switch zones have been updated.");
  }
  if (updateTravexKeyboardsCurrentHost(configuration, pairedIndex)) {
    corv::trace(kTag, 3, "-- Travex keyboards have been updated.");
    changed = true;
  }
  if (changed) {
    corv::trace(kTag, 3, "-- travex settings have changed (current host is %d).", paired);
    // Storing comes before sending, and the working copy now contains the results of all four
    // steps, so one store and one send cover them.
    onConfigurationChanged(&configuration);
    travex->AttemptSendConfigToAllHosts(travexDevice_.get());
  } else {
    corv::trace(kTag, 3, "-- travex settings have not been changed (current host is %d).", paired);
  }
  // Comes last because it reads the cached settings, which onConfigurationChanged may just have
  // replaced.
  updateMouseOriginationTracking();
}

// Follows the cached settings, not the stored ones; without a cached configuration tracking is
// switched off.
void QBPDeviceImplementation::updateMouseOriginationTracking() {
  const bool enabled = currentTravexSettings_ && globalEnabled(*currentTravexSettings_);
  corv::trace(kTag, 3, enabled ? "Travex is enabled - setting up mouse origination tracking if needed"
                               : "Travex is disabled - cancelling mouse origination tracking if needed");
  device().setEnableMouseOriginationTracking(enabled);
}

// Works out one state from the cached host list and posts it. Hosts with status 1 are counted as
// paired, and each of them except this computer is checked for a connection. With this computer at
// index 0 and a configured, unreachable host at index 1, the count is 2 and the state is a
// connection issue, provided travex is enabled.
void QBPDeviceImplementation::updateTravexStatusItem() {
  if (!travex_) return;
  corv::trace(kTag, 3, "[QBPDeviceImplementation _updateTravexStatusItem] - device %s", device().description().c_str());
  int paired = 0;
  bool connectionIssue = false;
  std::string disconnectedHostName;
  const plist::Array* hosts = currentTravexSettings_ ? currentTravexSettings_->getArray("hostsinfos") : nullptr;
  const std::uint32_t ownIndex = pairedHostIndex();
  for (std::size_t i = 0; hosts && i < hosts->size(); ++i) {
    const plist::Dictionary* host = (*hosts)[i].asDict();
    if (!host || host->getInteger("status") != 1) continue;
    corv::trace(kTag, 3, "-- There is one travex paired host so far");
    ++paired;
    // An entry without "host_index" gets NO_CURRENT_HOST in place of a number that could pass for
    // a real channel.
    const std::uint32_t index = static_cast<std::uint32_t>(host->getInteger("host_index", NO_CURRENT_HOST));
    const std::string name = host->getString("host_name");
    corvane::travex::Travex* const joined = joinedTravex();
    // This computer needs no connection to itself, so its own index is accepted before the facade
    // is asked. Without a joined facade every other paired host counts as not connected.
    if (index == ownIndex || (joined && joined->IsConnectedToHost(travexDevice_.get(), host->getString("host_id"))))
      continue;
    disconnectedHostName = name;
    corv::trace(kTag, 3, "-- Host %s is not currently connected.", name.c_str());
    // Only a host that still takes part can raise a connection issue; one that was removed from
    // the configuration may stay unreachable.
    if (host->getBool("configured")) {
      corv::trace(kTag, 3, "-- Host %s is participating in travex at the present time.", name.c_str());
      connectionIssue = true;
    } else {
      corv::trace(kTag, 3, "-- Host %s has been removed from the travex configuration. It does not", name.c_str());
      corv::trace(kTag, 3, "-- matter whether we can connect to this host or not, as it does not");
      corv::trace(kTag, 3, "-- participate in travex at the present time");
    }
  }
  unsigned state = kTravexStateNone;
  // One paired host leaves nothing to switch to, so the state stays at none.
  if (paired < 2) {
    corv::trace(kTag, 3, "-- There is %d paired host in the travex configuration", paired);
    corv::trace(kTag, 3, "-- Still not showing the menu bar status icon.");
  } else {
    corv::trace(kTag, 3, "-- There are %d paired hosts in the travex configuration", paired);
    // The cached settings exist here, since a count of 2 can only come from their host list. The
    // order of the tests sets the priority: disabled hides a connection issue, and a connection
    // issue hides whether the mouse is active here.
    if (!globalEnabled(*currentTravexSettings_)) {
      state = kTravexStateDisabled;
      corv::trace(kTag, 3, "-- Travex is currently disabled");
    } else if (connectionIssue) {
      state = kTravexStateConnectionIssue;
      corv::trace(kTag, 3, "-- Travex is enabled but there is some connection issue");
    } else if (device().isConnected()) {
      state = kTravexStateEnabledActive;
      corv::trace(kTag, 3, "-- Travex is enabled and current host is active");
    } else {
      state = kTravexStateEnabledInactive;
      corv::trace(kTag, 3, "-- Travex is enabled and current host is inactive");
    }
  }
  postStatusItemUpdate(device(), state, disconnectedHostName);
}

// Adds this computer's keyboards to the given configuration under the mouse's host index; true if
// at least one call changed it. It never removes a keyboard, which is left to
// onDravikDeviceRemoved, and the caller has to store the result.
bool QBPDeviceImplementation::updateTravexKeyboardsCurrentHost(TravexDeviceConfiguration& configuration,
                                                               std::uint32_t hostIndex) {
  if (!travex_) return false;
  corv::trace(kTag, 3, "[QBPDeviceImplementation updateTravexKeyboards] - for host: %d", static_cast<int>(hostIndex));
  bool updated = false;
  for (const auto& candidate : device_.liveObjects().all()) {
    auto* type = dynamic_cast<QB0005FeatureImplementation*>(
        candidate->getFeatureImplementationForFeatureID(QB0005FeatureImplementation::kFeatureID));
    if (!type || type->deviceType() != kKeyboardType) continue;
    corv::trace(kTag, 3, "-- device PID: 0x%08x (%s) is a keyboard", candidate->modelId(),
                candidate->deviceName().c_str());
    if (!candidate->getFeatureImplementationForFeatureID(kFeatureHostsInfos)) continue;
    corv::trace(kTag, 3, "-- this device supports feature 0x1815 (hostsInfo)");
    // The keyboard's own channel, which may differ from the mouse's. With the mouse on 0 and the
    // keyboard on 2, the keyboard is added under host 0 with channel 2. A negative channel is
    // unknown and the keyboard is skipped.
    const int keyboardPaired = candidate->pairedHostIndex();
    if (keyboardPaired < 0) continue;
    corv::trace(kTag, 3, "-- this keyboard is currently paired to our host on channel: %d", keyboardPaired);
    if (configuration.AddKeyboard(hostIndex, DeviceInfo(candidate->modelId(), candidate->unitId(), "", ""),
                                  keyboardPaired))
      updated = true;
  }
  corv::trace(kTag, 3, "-- travex configuration was %s", updated ? "updated" : "not updated");
  return updated;
}

bool QBPDeviceImplementation::removeTravexKeyboardCurrentHostKeyboardPidKeyboardUnitId(
    TravexDeviceConfiguration& configuration, std::uint32_t hostIndex, std::uint32_t pid, std::uint32_t unitId) {
  return configuration.RemoveKeyboard(hostIndex, DeviceInfo(pid, unitId, "", ""));
}

// Reacts to keyboards only. The synchronisation runs first, so that a changed configuration has
// reached the keyboard link before the link hears of the keyboard.
void QBPDeviceImplementation::onDravikDeviceConnected(QBDravikDevice*, const plist::Dictionary& userInfo) {
  const std::int64_t type = userInfo.getInteger("device_type", -1);
  corv::trace(kTag, 3, "[QBPDeviceImplementation onDravikDeviceConnected] from device PID: 0x%08x type = %d",
              static_cast<unsigned>(userInfo.getInteger("device_id")), static_cast<int>(type));
  if (type != kKeyboardType) return;
  updateDeviceSettingsWithCurrentTravexSettings();
  const plist::Value* hostIndex = userInfo.get("host_index");
  // A missing or unreadable index becomes -1, and the link is then not told, since the cast below
  // would make it a huge channel number.
  const std::int64_t index = hostIndex ? hostIndex->readInteger().value_or(-1) : -1;
  if (hostIndex && travexKeyboardLink_ && index != -1)
    travexKeyboardLink_->OnKeyboardConnect(static_cast<std::uint32_t>(userInfo.getInteger("device_id")),
                                           static_cast<std::uint32_t>(userInfo.getInteger("unit_id")),
                                           static_cast<std::int32_t>(index));
}

// The link starts from the cached configuration, or from an empty one if none has been taken over
// yet, and gets later ones from onConfigurationChanged. Each call makes a new link and subscribes
// it to the device and, if present, to the facade.
void QBPDeviceImplementation::createTravexKeyboardLink() {
  const int current = hostChangeCurrentHost();
  travexKeyboardLink_ = std::make_shared<corvane::travex::TravexKeyboardLink>(
      currentTravexSettings_ ? configurationFromDictionary(*currentTravexSettings_) : TravexDeviceConfiguration(),
      device().modelId(), device().unitId(), current < 0 ? NO_CURRENT_HOST : static_cast<std::uint32_t>(current));
  travexDevice_->SubscribeToKeyboardLink(travexKeyboardLink_);
  // The magnet's changes go to the other computers through the facade; nothing takes the
  // facade off again (the link goes with the mouse's connection).
  if (travex_) travex_->SubscribeToKeyboardLink(travexKeyboardLink_);
}

// Takes a removed keyboard out of this computer's entry, but only once travex has been set up. The
// entry is found through the mouse's paired index, so without that index nothing is changed.
void QBPDeviceImplementation::onDravikDeviceRemoved(QBDravikDevice*, const plist::Dictionary& userInfo) {
  const std::int64_t type = userInfo.getInteger("device_type", -1);
  const auto pid = static_cast<std::uint32_t>(userInfo.getInteger("device_id"));
  corv::trace(kTag, 3, "[QBPDeviceImplementation onDravikDeviceRemoved] from device PID: 0x%08x type = %d", pid,
              static_cast<int>(type));
  if (!wasTravexAlreadySetup() || type != kKeyboardType) return;
  const int paired = device().pairedHostIndex();
  if (paired < 0) {
    corv::trace(kTag, 0, "-- could not retrieve paired host index for device: %s", device().description().c_str());
    return;
  }
  TravexDeviceConfiguration configuration = currentTravexDeviceConfiguration();
  // The edit is made on a copy. If the keyboard was not in it, nothing is stored or sent.
  if (removeTravexKeyboardCurrentHostKeyboardPidKeyboardUnitId(
          configuration, static_cast<std::uint32_t>(paired), pid,
          static_cast<std::uint32_t>(userInfo.getInteger("unit_id")))) {
    corv::trace(kTag, 3, "-- travex settings have changed (current host is %d).", paired);
    onConfigurationChanged(&configuration);
    // The facade is needed only for sending; the change has already been stored without it.
    if (corvane::travex::Travex* const travex = joinedTravex())
      travex->AttemptSendConfigToAllHosts(travexDevice_.get());
  } else {
    corv::trace(kTag, 3, "-- travex settings have not been changed (current host is %d).", paired);
  }
}
