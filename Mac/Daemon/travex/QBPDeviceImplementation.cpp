/*
 * Carries events between one device object, the cross-computer facade and the stored device
 * settings. The constructor registers the observers and resolves the facade, postInit() joins the
 * adapter to it, and from then on joinedTravex() yields the facade for calls that name the
 * adapter. Connection changes go out through the adapter; discovery and host events come back, are
 * written to the settings where they must last, and are posted as notifications. Commands travel
 * the other way, read from the device settings during a setup pass. onDeviceRemoved() and the
 * destructor share the teardown, so its steps have to bear running twice.
 */
#include "Mac/Daemon/travex/QBPDeviceImplementation.h"

#include <atomic>
#include <cstdint>
#include <stdexcept>

#include "CrossPlatform/travex/lib/core_cpp/IoC.h"
#include "CrossPlatform/travex/src/ITravex.h"
#include "CrossPlatform/travex/src/Travex.h"
#include "CrossPlatform/travex/src/TravexIoC.h"
#include "CrossPlatform/vurov/Source/Feature1814ChangeHost.h"
#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Daemon/devices/QBDeviceAgentServices.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/features/QBFeatureImplementationFactory.h"
#include "Mac/Daemon/features/FeatureFromDravikDevice.h"
#include "Mac/Daemon/features/QB0005FeatureImplementation.h"
#include "Mac/Daemon/features/QB1814FeatureImplementation.h"
#include "Mac/Daemon/features/hosts/QB1815FeatureImplementation.h"
#include "Mac/Daemon/travex/TravexAgentKeys.h"
#include "Mac/Daemon/travex/TravexDeviceMac.h"
#include "Platform/ipc/NotificationCenter.h"

using namespace travex_keys;
using corvane::travex::DeviceInfo;
using corvane::travex::NO_CURRENT_HOST;
using corvane::travex::TravexDeviceConfiguration;

namespace {

constexpr const char* kTag = QBPDeviceImplementation::kClassName;
constexpr int kFeatureChangeHost = 0x1814;

std::atomic<int>& instanceCount() {
  static std::atomic<int> count{0};
  return count;
}

// The models that take part, and the one that does not on its USB cable.
constexpr std::uint32_t kModelNotOnUSB = 0xEB020;
constexpr std::uint32_t kSupportedModels[] = {0x6B015, 0x6B019, 0x6B01A, 0x6B01B, 0x6B01D,
                                              0x6B023, 0x6B025, 0x2B028, 0x2B02D, 0x2B030};

}  // namespace

// ---- support ----

bool QBPDeviceImplementation::disableTravexForAdmin(const QBSettingsManager& settings) {
  // Both conditions are needed: silent mode alone does not turn the feature off, nor does a
  // cleared feature switch without silent mode. With no general settings stored, the feature
  // counts as allowed.
  const auto general = settings.readGeneralSettings();
  if (!general) return false;
  return general->getBool(kGeneralSilentModeEnabled) && !general->getBool(kGeneralTravexEnabled);
}

bool QBPDeviceImplementation::isFeatureSupportedForDravikDevice(QBDravikDevice& device) {
  if (disableTravexForAdmin(device.settingsStore())) return false;
  if (!featureFromDravikDevice<vurov::IFeature1814ChangeHost>(device)) return false;
  auto changeHost = device.feature_by_id(kFeatureChangeHost);
  // A host-change feature that is present but hidden counts as missing, whatever the model.
  if (!changeHost || changeHost->sw_hidden()) return false;
  const std::uint32_t model = device.modelId();
  // This model is decided here and never reaches the list below: 0xEB020 is refused on USB and
  // accepted on any other bus, although kSupportedModels does not hold it.
  if (model == kModelNotOnUSB) {
    if (device.busType() == kQBBusUSB) {
      corv::trace(kTag, 1, "-- model 0x%08x does not support cross-computer control on USB", model);
      return false;
    }
    return true;
  }
  // The listed models are accepted on every bus, so 0x6B015 passes on USB too. A model that is not
  // listed is refused even when it has a usable host-change feature.
  for (std::uint32_t supported : kSupportedModels)
    if (model == supported) return true;
  return false;
}

int QBPDeviceImplementation::liveInstances() { return instanceCount().load(); }

// ---- life cycle ----

QBPDeviceImplementation::QBPDeviceImplementation(QBDravikDevice& device, std::shared_ptr<QBPDeviceServices> services)
    : device_(device),
      services_(std::move(services)),
      travexDevice_(std::make_unique<TravexDeviceMac>(this)),
      deviceNotifications_(device.deviceNotifications()) {
  // The argument has been moved from, so the member is tested. Throwing here, before the count is
  // raised and the observers are added, leaves nothing for the destructor to undo, which does not
  // run for an object whose constructor threw.
  if (!services_) throw std::invalid_argument("a cross-computer implementation needs its services");
  corv::trace(kTag, 2, "QBPDeviceImplementation::initWithDevice self = 0x%x, PID = 0x%08x, unitId = 0x%08x",
              static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(this)), device.modelId(), device.unitId());
  // The count is raised inside the trace's argument, and the destructor lowers it the same way.
  // Removing either trace alone would make liveInstances() drift.
  corv::trace(kTag, 3, "There are %d instances of QBPDeviceImplementation.", ++instanceCount());
  auto& center = deviceNotifications_;
  // The handlers hold the flag weakly, so it expires with this object and a handler called late
  // returns without touching `this`. A shared_ptr captured here would keep the flag alive and
  // defeat the test.
  const std::weak_ptr<bool> alive = alive_;
  observers_.push_back(center.addObserver(
      kDeviceConnectedNotification,
      [this, alive](const std::string&, QBDravikDevice* object, const plist::Dictionary& info) {
        if (alive.lock()) onDravikDeviceConnected(object, info);
      }));
  observers_.push_back(center.addObserver(
      kDeviceRemovedNotification,
      [this, alive](const std::string&, QBDravikDevice* object, const plist::Dictionary& info) {
        if (alive.lock()) onDravikDeviceRemoved(object, info);
      }));
  followDistributedNotifications();
  // The facade is taken at the making, not in postInit: the device object answers for its
  // model's defaults from before the implementations' postInit on, and a settings read in
  // between would merge defaults without the cross-computer keys and mark them merged.
  corvane::travex::IoC::EnsurePlatformRegistered();
  auto feature = ::corvane::IoC::Resolve<std::shared_ptr<corvane::travex::ITravex>>();
  // The cast gives null when the resolved facade is of another type. travex_ then stays null, and
  // postInit() leaves the feature inactive instead of failing.
  travex_ = std::dynamic_pointer_cast<corvane::travex::Travex>(feature);
}

// The services are checked when the maker is built, so a null pointer fails at composition and not
// later at the first device. The closure keeps its own reference, and all implementations it makes
// share those services.
DeviceObjectExtras::ImplementationMaker QBPDeviceImplementation::maker(std::shared_ptr<QBPDeviceServices> services) {
  if (!services) throw std::invalid_argument("the cross-computer implementations' maker needs their services");
  return [services = std::move(services)](FeatureDeviceServices& device, RunningActionTable&) {
    return std::make_shared<QBPDeviceImplementation>(device.deviceObject(), services);
  };
}

void QBPDeviceImplementation::followDistributedNotifications() {
  // Drops an earlier registration first, so following again cannot leave two handlers answering
  // one notification.
  daemonNotificationObserver_.reset();
  ipc::NotificationCenter* distributed = services().distributedNotifications();
  if (distributed) {
    // Delivery is asked for on the device's main loop, which keeps onDaemonNotification() on the
    // thread that the rest of this object uses.
    const ipc::ObserverId id =
        distributed->addObserver(kDaemonDeviceNotification, device().mainLoop(),
                                 [this](const ipc::Notification& n) { onDaemonNotification(n.userInfo); });
    // The pointer is null and only its deleter matters: a shared_ptr built with a deleter runs it
    // even for null, so reset() or destruction removes the observer. Such a pointer tests false,
    // so its truth value cannot tell whether an observer is registered.
    daemonNotificationObserver_ =
        std::shared_ptr<void>(nullptr, [distributed, id](void*) { distributed->removeObserver(id); });
  }
}

QBPDeviceImplementation::~QBPDeviceImplementation() {
  corv::trace(kTag, 2, "QBPDeviceImplementation::dealloc");
  killSwitchDeviceTimer();
  // The list is empty here when onDeviceRemoved() has run, so no observer is removed twice.
  for (auto id : observers_) deviceNotifications_.removeObserver(id);
  daemonNotificationObserver_.reset();
  // The device object is being taken apart around this implementation: the facade drops
  // its peer by the device, without asking it for its identity.
  if (travex_) travexDevice_->Unsubscribe(travex_);
  deInit();
  corv::trace(kTag, 3, "There are %d instances of QBPDeviceImplementation.", --instanceCount());
  // The keyboard link goes before the adapter that was subscribed to it, and the reference to the
  // facade goes last.
  travexKeyboardLink_.reset();
  travexDevice_.reset();
  travex_.reset();
}

void QBPDeviceImplementation::postInit() {
  corv::trace(kTag, 2, "QBPDeviceImplementation::postInit self = 0x%x, PID = 0x%08x, unitId = 0x%08x (%s on %s)",
              static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(this)), device().modelId(), device().unitId(),
              device().deviceName().c_str(), device().busTypeString().c_str());
  corv::trace(kTag, 3, "-- initializing travex");
  if (!travex_) {
    corv::trace(kTag, 0, "-- the cross-computer facade is not the agent's: travex is inactive");
    return;
  }
  const std::string id = hostId();
  // The host id is set before the adapter joins, so the facade already has it when Subscribe()
  // runs. An empty id is not passed on, which leaves the facade's own value as it was.
  if (!id.empty()) travex_->SetHostId(id);
  // The result decides what joinedTravex() returns: if the facade does not take the adapter, later
  // setup passes and connections treat the feature as inactive although travex_ is set.
  travexJoined_ = travexDevice_->Subscribe(travex_);
}

void QBPDeviceImplementation::setupDevicePidDictContext(const plist::Dictionary& globalSettings,
                                                        const plist::Dictionary& deviceSettings, int) {
  corv::trace(kTag, 2, "QBPDeviceImplementation::setupDevice");
  corvane::travex::Travex* const travex = joinedTravex();
  // Returning here also skips the reset further down, so a command stored before the adapter has
  // joined is neither carried out nor cleared by this pass.
  if (!travex) {
    corv::trace(kTag, 3, "-- travex is inactive");
    return;
  }
  updateDeviceSettingsWithCurrentTravexSettings();
  const std::int64_t command = deviceSettings.getInteger(kDaemonKeyTravexCommand, kTravexCommandNone);
  const plist::Dictionary* parameters = deviceSettings.getDict(kDaemonKeyTravexCommandParameters);
  const plist::Dictionary noParameters;
  // The empty dictionary stands in for missing parameters, so the cases below can read their flags
  // without a null check. It is declared outside the `if` because the pointer is used until the
  // end of the switch.
  if (!parameters) parameters = &noParameters;
  switch (command) {
    case kTravexCommandStartDiscovery:
      corv::trace(kTag, 3, "-- User requested to start discovery");
      travex->StartDiscovery(travexDevice_.get(), 10000, parameters->getBool(kDaemonKeyTravexCommandParameterForce));
      break;
    case kTravexCommandStopDiscovery:
      corv::trace(kTag, 3, "-- User requested to stop discovery");
      travex->StopDiscovery(travexDevice_.get());
      break;
    case kTravexCommandReportConnections:
      travex->FireHostConnectedStateEvents(travexDevice_.get());
      break;
    case kTravexCommandDisconnectAll:
      travex->DisconnectFromAllHosts(travexDevice_.get());
      postStatusItemUpdate(device(), std::nullopt, "");
      break;
    case kTravexCommandSynchronizeSettings:
      travex->SynchronizeSettingsWhenConnected(
          travexDevice_.get(), parameters->getBool(kDaemonKeyTravexCommandSynchronizeSettingsWhenConnected));
      break;
    default:
      break;
  }
  // A command is a one-time request kept in lasting settings, so it is set back to 0 once handled;
  // otherwise the next setup pass would carry it out again. This includes values the switch
  // ignores: a stored 3 does nothing above and is still cleared, while 0 causes no write.
  if (command != kTravexCommandNone) {
    corv::trace(kTag, 3, "-- Resetting travex command now.");
    storeDeviceSettings(plist::Dictionary{{kDaemonKeyTravexCommand, std::int64_t{0}}});
  }
  // An empty dictionary says nothing about the menu bar icon, so no show or hide notification is
  // posted for it.
  if (!globalSettings.empty())
    deviceNotifications_.post(
        kStatusItemShowHideNotification, &device(),
        plist::Dictionary{{kStatusItemShowHideNotificationKey, globalSettings.getBool(kGlobalShowTravexIconOnMenuBar)}});
}

void QBPDeviceImplementation::onConnected(bool settingsRetained) {
  corv::trace(kTag, 2, "QBPDeviceImplementation::onConnected(settingsRetained = %d) %s on %s", settingsRetained ? 1 : 0,
              device().deviceName().c_str(), device().busTypeString().c_str());
  // The time of the last arriving switch is used here only to trace the delay; it does not affect
  // the connection.
  if (lastTravexIn_)
    corv::trace("TravexDelay", 2, "Time from network packet to connect = %f",
                std::chrono::duration<double>(device().mainLoop().now() - *lastTravexIn_).count());
  killSwitchDeviceTimer();
  corvane::travex::Travex* const travex = joinedTravex();
  if (travex) {
    travex->DeviceConnect(travexDevice_.get());
    // The link outlasts a disconnection, so a reconnecting device goes on with the one it has and
    // is not subscribed a second time.
    if (!travexKeyboardLink_) createTravexKeyboardLink();
  }
  // When the device has not kept its settings, the cached values no longer describe it and must be
  // read afresh.
  if (!settingsRetained) {
    corv::trace(kTag, 3, "-- clearing properties cache.");
    resetCachedProperties();
  }
  // The connection is asked for again, so the adapter and the observers are told only if the
  // device object itself reports being connected at this point.
  if (travex && device().isConnected()) {
    travexDevice_->OnConnected();
    deviceNotifications_.post(kNotificationDeviceConnected, &device(),
                                                   plist::Dictionary{{kAnalyticsUnitId, device().unitId()}});
    corv::trace(kTag, 3, "-- device is connected to current host");
  }
  corv::trace(kTag, 3, "-- requiring settings synchronization");
  // Set on every path through this method, even with no facade or when the settings were retained.
  settingsSyncRequired_ = true;
}

void QBPDeviceImplementation::onDisconnected() {
  killSwitchDeviceTimer();
  updateDeviceSettingsWithCurrentTravexSettings();
  // The adapter is told of the disconnection but stays subscribed to the facade, so coming back
  // needs no new postInit().
  travexDevice_->OnDisconnected();
}

void QBPDeviceImplementation::onDeviceRemoved() {
  killSwitchDeviceTimer();
  for (auto id : observers_) deviceNotifications_.removeObserver(id);
  // Emptied so that the destructor does not remove the same ids again.
  observers_.clear();
  daemonNotificationObserver_.reset();
  updateDeviceSettingsWithCurrentTravexSettings();
  deviceNotifications_.post(
      kStatusItemRemovedNotification, &device(),
      plist::Dictionary{{kStatusItemReportingTravexDevice, static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(this))},
                        {kStatusItemReportingDravikDevice,
                         static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&device()))}});
  // Only a device off the USB bus leaves the facade here, and clearing travexJoined_ makes
  // joinedTravex() null from now on. A device on USB stays joined until the destructor.
  if (travex_ && device().busType() != kQBBusUSB) {
    travexDevice_->Unsubscribe(travex_);
    travexJoined_ = false;
  }
  if (travexKeyboardLink_) travexDevice_->UnsubscribeFromKeyboardLink(travexKeyboardLink_);
}

// ---- identity and what the adapter forwards ----

DeviceInfo QBPDeviceImplementation::deviceInfo() const {
  return DeviceInfo(device().modelId(), device().unitId(), device().deviceName(), device().fwVersionString());
}

std::uint32_t QBPDeviceImplementation::currentHostIndex() const {
  const int current = device().currentHostIndex();
  // Every negative index becomes NO_CURRENT_HOST. A plain cast would turn -2 into 4294967294,
  // which callers would take for a real host index.
  return current < 0 ? NO_CURRENT_HOST : static_cast<std::uint32_t>(current);
}

std::uint32_t QBPDeviceImplementation::pairedHostIndex() const {
  const int paired = device().pairedHostIndex();
  return paired < 0 ? NO_CURRENT_HOST : static_cast<std::uint32_t>(paired);
}

std::string QBPDeviceImplementation::readCryptoIdentifier() const { return device().cryptoIdentifier(); }

void QBPDeviceImplementation::onPointerMovementY(int, int) { device().onMouseActivity(); }

void QBPDeviceImplementation::onHostSwitchMagnetChangeDestinEnable(int origin, int destination, bool enable) {
  // Before the first connection there is no link, and the change is dropped.
  if (travexKeyboardLink_) travexKeyboardLink_->OnHostSwitchMagnetChange(origin, destination, enable);
}

bool QBPDeviceImplementation::deviceHasHidActivity() {
  if (!travex_) {
    corv::trace(kTag, 3, "[QBPDeviceImplementation deviceHasHidActivity] - travex is inactive.");
    return false;
  }
  const std::uint32_t paired = pairedHostIndex();
  if (paired == NO_CURRENT_HOST) {
    corv::trace(kTag, 3, "[QBPDeviceImplementation deviceHasHidActivity] - paired host is absent.");
    return false;
  }
  if (currentTravexSettings_) {
    const plist::Array* hosts = currentTravexSettings_->getArray("hostsinfos");
    // The paired index is checked against the array's size: with two records, index 2 gives null.
    // A missing array, record or flag does not block switching; only a nonzero flag in the paired
    // host's own record does.
    const plist::Value* host = hosts ? (paired < hosts->size() ? &(*hosts)[paired] : nullptr) : nullptr;
    const plist::Dictionary* record = host ? host->asDict() : nullptr;
    if (record && record->getInteger("disable_travex_multiple_monitor") != 0) {
      corv::trace(kTag, 3,
                  "[QBPDeviceImplementation deviceHasHidActivity] - Travex is disabled for this host. We cannot travex "
                  "out of this host.");
      return false;
    }
  }
  return device().deviceHasHIDActivity();
}

// ---- discovery and hosts ----

void QBPDeviceImplementation::OnAutoDiscoveryStarted(const DeviceInfo*) {
  // The zero counts overwrite those left in the settings by an earlier discovery.
  onDiscoveryStateChangedWithHowManyHostsWithTotalHosts(kDiscoveryRunning, 0, 0);
}

void QBPDeviceImplementation::OnAutoDiscoveryUpdateHowManyHostsTotalHosts(const DeviceInfo*, int found, int total) {
  onDiscoveryStateChangedWithHowManyHostsWithTotalHosts(kDiscoveryProgress, found, total);
}

void QBPDeviceImplementation::OnAutoDiscoveryStoppedTimedOutHowManyHostsTotalHosts(const DeviceInfo* device,
                                                                                   bool timedOut, int found,
                                                                                   int total) {
  // A null device is accepted and traced with zero ids; the state change below does not depend on
  // it.
  corv::trace(kTag, 3,
              "[QBPDeviceImplementation OnAutoDiscoveryStopped: %s withHowManyHostsFound: %d PID = 0x%08x, unitID = "
              "0x%08x]",
              timedOut ? "YES" : "NO", found, device ? device->deviceId : 0u, device ? device->unitId : 0u);
  onDiscoveryStateChangedWithHowManyHostsWithTotalHosts(timedOut ? kDiscoveryTimedOut : kDiscoveryDone, found, total);
}

void QBPDeviceImplementation::onDiscoveryStateChangedWithHowManyHostsWithTotalHosts(const std::string& state,
                                                                                    int found, int total) {
  corv::trace(kTag, 3, "[QBPDeviceImplementation _onDiscoveryStateChanged] state: %s", state.c_str());
  const plist::Dictionary changed{{kDaemonKeyTravexDiscovery, state},
                                  {kDaemonKeyTravexDiscoveredHostsCount, found},
                                  {kDaemonKeyTravexTotalHostsCount, total}};
  // Stored before it is posted, because discoveryState() reads the settings and
  // onHostAddedIDHostName() relies on it to know whether a discovery is under way.
  storeDeviceSettings(changed);
  corv::trace(kTag, 3, "[QBPDeviceImplementation _onDiscoveryStateChanged] posting notification: %s",
              plist::Value(changed).describe().c_str());
  postDeviceNotification(kDeviceNotificationSettingsChanged, changed);
}

std::string QBPDeviceImplementation::discoveryState() const {
  auto stored = device().settingsStore().settingsSnapshotByDevicePidUnitId(device().modelId(), device().unitId());
  return stored ? stored->getString(kDaemonKeyTravexDiscovery) : std::string();
}

void QBPDeviceImplementation::onHostConnectedHostIndex(const std::string& hostId, std::uint32_t hostIndex) {
  corv::trace(kTag, 3, "[QBPDeviceImplementation onHostConnected: %s hostIndex: %u]", hostId.c_str(), hostIndex);
  postDeviceNotification(kDeviceNotificationHostConnection,
                         {{"hostId", hostId}, {"hostIndex", hostIndex}, {"hostConnected", true}});
  updateTravexStatusItem();
}

void QBPDeviceImplementation::onHostDisconnectedHostIndex(const std::string& hostId, std::uint32_t hostIndex) {
  corv::trace(kTag, 3, "[QBPDeviceImplementation onHostDisconnected: %s hostIndex: %u]", hostId.c_str(), hostIndex);
  // The same notification type serves both directions; only the hostConnected flag tells a loss
  // from an arrival.
  postDeviceNotification(kDeviceNotificationHostConnection,
                         {{"hostId", hostId}, {"hostIndex", hostIndex}, {"hostConnected", false}});
  updateTravexStatusItem();
}

void QBPDeviceImplementation::onHostAddedIDHostName(const std::string& hostId, const std::string& hostName) {
  corv::trace(kTag, 3, "[QBPDeviceImplementation onHostAdded: %s]", hostId.c_str());
  auto stored = device().settingsStore().settingsSnapshotByDevicePidUnitId(device().modelId(), device().unitId());
  // Written once: later hosts find the flag set and cause neither another write nor another
  // settings notification. This comes before the discovery test, so a first host found during
  // discovery is recorded as well.
  if (!stored || !stored->getBool(kDaemonKeyTravexHasBeenSetup)) {
    corv::trace(kTag, 3, "-- remembering that travex has been set up");
    const plist::Dictionary setUp{{kDaemonKeyTravexHasBeenSetup, true}};
    device().updateDeviceSettings(setUp);
    postDeviceNotification(kDeviceNotificationSettingsChanged, setUp);
  }
  const std::string state = discoveryState();
  // Hosts found during a discovery raise neither the notice nor the host-added notification. One
  // added in any other state, including when none is stored, raises both.
  if (state == kDiscoveryProgress || state == kDiscoveryRunning) {
    corv::trace(kTag, 3, "-- We are in discovery mode. Not showing host connected notification.");
    return;
  }
  showHostAddedNotice(hostName);
  postDeviceNotification(kDeviceNotificationHostAdded, {{"hostId", hostId}, {"hostName", hostName}});
}

// ---- settings window, status item, notices ----

void QBPDeviceImplementation::postDeviceNotification(int type, const plist::Dictionary& data) {
  device().agentServices().postDaemonNotificationPidUnitIdExtendedModelIdData(
      type, device().modelId(), device().unitId(), device().extendedModelId(), data);
}

void QBPDeviceImplementation::storeDeviceSettings(const plist::Dictionary& settings) {
  // Settings are keyed by model and unit id together, so two mice of the same model keep separate
  // records.
  device().settingsStore().updateSettingsByDevicePidUnitIdPreferences(device().modelId(), device().unitId(),
                                                                          settings);
}

void QBPDeviceImplementation::postStatusItemUpdate(QBDravikDevice& reporting, std::optional<unsigned> state,
                                                   const std::string& disconnectedHostName) {
  // The two addresses travel as plain integers and keep neither object alive, so a receiver may
  // hold on to them only as identities.
  plist::Dictionary info{
      {kStatusItemReportingTravexDevice, static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(this))},
      {kStatusItemReportingDravikDevice, static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&reporting))},
      {kStatusItemDisconnectedHostName, disconnectedHostName}};
  // Without a state the key is left out altogether, which differs from sending kTravexStateNone, a
  // present value of 0.
  if (state) info.set(kStatusItemTravexState, *state);
  deviceNotifications_.post(kStatusItemUpdateNotification, &reporting, info);
}
